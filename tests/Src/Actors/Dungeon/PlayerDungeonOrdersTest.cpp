// The player dungeon's orders and workers: build and transport jobs for the nearest idle worker
// (once a step, whatever the skill scripts do), dead workers, finished orders, cancelled builds,
// repairs, sacrifices, package payments, the gateway cell and the set-up of its helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Common/Serialization/SerialTestSupport.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Actors/Dungeon/DungeonScripts.h"
#include "Src/Actors/Dungeon/DungeonSpells.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Database/Sheets/DataSheet_Achievement.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Request/Build/BuildRequest.h"
#include "Src/Request/Repair/RepairRequest.h"
#include "Src/Request/Transport/TransportRequest.h"
#include "Src/Session/SessionFixture.h"
#include "Support/EconomyStock.h"
#include "Support/TestRoom.h"
#include "lauxlib.h"

using namespace Gnar;
using SessionTest::CSessionTest;
using Names = std::vector<std::string>;

namespace
{
// A build order with a start cell of the test's choosing that counts its undo calls.
class CTestBuildRequest : public CBuildRequest
{
public:
    // The constructor sets only what the job search reads from an order; handing it to the dungeon
    // is left to Build. The undo counter is borrowed from the test, so it must outlive the order's
    // cancelling, and null means that nobody counts.
    CTestBuildRequest(CActorSession& session, int8_t dungeon, int32_t id, CNavCell* start,
                      int* undone = nullptr)
        : CBuildRequest(&session), m_pUndone(undone)
    {
        SetDungeon(dungeon);
        SetRequestId(id);
        SetStartCellField(start);
    }
    uint32_t GetClassId() const override { return 0x7E57u; }
    void ClearAllMarks() override
    {
        if (m_pUndone)
            ++*m_pUndone;
    }
    // The order refuses these workers, as a hall refuses one that cannot reach it.
    bool IsAvailable(uint16_t worker) override
    {
        // The base class decides first, so the test's list can only take workers away. An order
        // that is done or held back stays closed even to a worker that is not listed here.
        return CBuildRequest::IsAvailable(worker) &&
               std::find(m_kRefused.begin(), m_kRefused.end(), worker) == m_kRefused.end();
    }
    // Ids of the workers this order turns away. They are filled in after the order is listed, so
    // this must be done before AssignWorkerJobs runs.
    std::vector<uint16_t> m_kRefused;

private:
    int* m_pUndone;
};

// Everything here plays on dungeon 1 of a fresh world. The helpers place workers, orders and rooms
// by cell, mostly in row 0, so that a distance is simply the difference of two x values. What the
// dungeon tells its workers is read back from the host's script log.
class PlayerDungeonOrdersTest : public CSessionTest
{
protected:
    void SetUp() override { InitWorld(); }
    CActorPlayerDungeon& Local() { return *World().GetPlayerDungeon(1); }
    // The plain ground of a world without a level loader is 20 cells a side.
    CNavCell* Cell(int32_t x, int32_t y = 0) { return Local().GetGrid()->GetCellAt(x, y); }
    // Cells are numbered row by row: with a width of 20, cell (4, 2) has index 2 * 20 + 4 = 44.
    int32_t Index(int32_t x, int32_t y = 0) { return x + y * Local().GetGrid()->GetWidth(); }
    // An idle worker standing in a cell of row y; the script log forgets its creation (its move
    // and AI coroutines).
    CActorCharacter* Worker(int32_t x, int32_t y = 0)
    {
        // The character is spawned first and then listed by hand, since a test that wants a busy
        // worker spawns one without listing it. Clearing the log also drops whatever was recorded
        // before, so call this ahead of the action under test.
        CActorCharacter* worker = World().SpawnCharacter(1, Index(x, y), "Imp.character", 1, 0, 0);
        Local().AddAvailableWorker(worker);
        m_host.m_kScripts.clear();
        return worker;
    }
    // The dungeon receives the bare pointer and the tests do not delete it. The returned pointer
    // is for setting flags on the order while it is still listed.
    CTestBuildRequest* Build(int32_t id, int32_t x, int* undone = nullptr)
    {
        auto* request = new CTestBuildRequest(World(), 1, id, Cell(x), undone);
        Local().AddBuildRequest(request);
        return request;
    }
    std::string Call(const char* skill, const CActorCharacter* worker, int32_t id)
    {
        // Builds the log line of a skill call, worker first and order second: worker 5 sent to
        // build order 2 gives "Script:SkillBuild(5,2)".
        return std::string("Script:") + skill + "(" + std::to_string(worker->GetId()) + "," +
               std::to_string(id) + ")";
    }
    CActorRoom* AddRoom(uint16_t id, int32_t type, int32_t x, bool active = true,
                        std::initializer_list<TestSupport::SInterest> interests = {})
    {
        // The room is placed at the position of cell x in row 0, so it can be compared with the
        // workers in the same way as a build order.
        const Common::FixedVector3 position = Local().GetGrid()->GetCellPosition(*Cell(x));
        CActorRoom* room = TestSupport::MakeTestRoomAt(World(), 1, "kitchen.room", type, position, interests);
        // The active flag is set before the dungeon learns of the room, so the room is listed in
        // the state the test asked for.
        room->SetActive(active);
        Local().AddRoom(room, id);
        // Its coroutine's start is not what these tests look at.
        if (!m_host.m_kScripts.empty() && m_host.m_kScripts.back().rfind("Script:KitchenRoom(", 0) == 0)
            m_host.m_kScripts.pop_back();
        return room;
    }
};

TEST_F(PlayerDungeonOrdersTest, SetUpMakesTheHelpersAndTheAchievementRows)
{
    const CActorPlayerDungeon& dungeon = Local();
    ASSERT_NE(dungeon.GetCrafter(), nullptr);
    EXPECT_EQ(dungeon.GetCrafter()->GetDungeon(), 1);
    ASSERT_NE(dungeon.GetSpells(), nullptr);
    EXPECT_EQ(dungeon.GetSpells()->GetDungeon(), 1);
    EXPECT_NE(dungeon.GetScenario(), nullptr);
    EXPECT_EQ(dungeon.GetEconomy().GetDungeonIndex(), 1);
    // Ids start at 1. The repair test below relies on this when it expects its first accepted
    // order to be number 1.
    EXPECT_EQ(dungeon.GetNextRequestId(), 1);
    // Addresses are compared here: the general dungeon interface must hand out the same rows as
    // the player dungeon, not a copy.
    EXPECT_EQ(World().GetDungeon(1)->GetAchievements(), &Local().GetAchievementRows());
    // One record per achievement of the clan's list, row by row.
    for (int32_t row = 0; row < CDungeonAchievements::kClasses; ++row)
        EXPECT_EQ(Local().GetAchievementRows().GetRow(row).Count(), 1) << row;
    EXPECT_EQ(Local().GetAchievementRows().GetRow(1)[0]->m_pAchievement->Type, 7);
    EXPECT_EQ(Local().GetAchievementRows().GetRow(1)[0]->m_pAchievement->Param, 5);
    EXPECT_TRUE(Local().GetAchievementRows().GetRow(1)[0]->m_pAchievement->Distinct);

    // Deleting the rooms takes the helpers and the achievement records with them. The dungeon
    // object itself lives on, so its getters can still be asked, but helper pointers fetched
    // earlier must not be used after this.
    Local().DeleteRooms();
    EXPECT_EQ(Local().GetCrafter(), nullptr);
    EXPECT_EQ(Local().GetSpells(), nullptr);
    EXPECT_EQ(Local().GetScenario(), nullptr);
    EXPECT_EQ(Local().GetAchievementRows().GetRow(0).Count(), 0);
}

TEST_F(PlayerDungeonOrdersTest, OneIdleWorkerGoesToTheNearerBuildAndOnATieToTheEarlier)
{
    // Start cells of orders 1 and 2, and the id expected to win. The worker stands in cell 0, so
    // {9, 3} compares distances 9 and 3 and order 2 wins, while {5, 5} is a tie that the order
    // listed first wins.
    const struct
    {
        int32_t first;
        int32_t second;
        int32_t chosen;
    } cases[] = {{9, 3, 2}, {3, 9, 1}, {5, 5, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.first) + " " + std::to_string(c.second));
        // Clears the orders of the previous pass. On the first pass neither id exists, so
        // cancelling an unknown order has to be harmless.
        Local().CancelBuildRequest(1);
        Local().CancelBuildRequest(2);
        CActorCharacter* worker = Worker(0);
        Build(1, c.first);
        Build(2, c.second);
        m_host.m_kScripts.clear();
        // The recording script leaves the worker idle: it still gets one job this step.
        Local().AssignWorkerJobs();
        EXPECT_EQ(m_host.m_kScripts, Names{Call("SkillBuild", worker, c.chosen)});
        // The worker must go before the next pass; otherwise two workers would be idle and both
        // orders would be given out.
        Local().RemoveAvailableWorker(worker->GetId());
    }
}

// The pairs are ranked over all workers and orders together. East in cell 12 is 2 cells from order
// 1, the shortest distance of all, so that job is given first. Of what is left, west is 3 cells
// from order 2. Order 3 then waits, because no idle worker remains.
TEST_F(PlayerDungeonOrdersTest, EachRoundTakesTheNearestPairOfTheRest)
{
    CActorCharacter* west = Worker(0);
    CActorCharacter* east = Worker(12);
    Build(1, 10);
    Build(2, 3);
    Build(3, 18);
    Local().AssignWorkerJobs();
    EXPECT_EQ(m_host.m_kScripts, (Names{Call("SkillBuild", east, 1), Call("SkillBuild", west, 2)}));
}

// Workers stand in cells 0, 6 and 12 of row 0; each order names the workers it refuses. An order
// refused by its nearest worker goes to the nearest one it takes, and no order idles while a
// worker it takes is idle.
TEST_F(PlayerDungeonOrdersTest, AnOrderRefusedByItsNearestWorkerGoesToTheNextItTakes)
{
    struct SOrder
    {
        int32_t x;
        std::vector<int> refused; // indexes of the workers 0, 6 and 12
    };
    // The last case shows the ranking with refusals. Order 1 in cell 0 takes only the worker in
    // cell 12, at distance 12. Order 2 in cell 5 takes the worker in cell 0 at distance 5, and
    // order 3 in cell 12 takes the one in cell 6 at distance 6. Sorted by distance, the jobs come
    // out as orders 2, 3 and 1.
    const struct
    {
        const char* what;
        std::vector<SOrder> orders;
        // (order id, worker index) in the order the jobs are given.
        std::vector<std::pair<int32_t, int>> jobs;
    } cases[] = {
        {"the nearest refuses", {{1, {0}}}, {{1, 1}}},
        {"the two nearest refuse", {{1, {0, 1}}}, {{1, 2}}},
        {"everyone refuses", {{1, {0, 1, 2}}}, {}},
        {"the refused worker serves the nearer order first", {{1, {0}}, {2, {}}}, {{2, 0}, {1, 1}}},
        // The second order takes only the first worker, which the nearer pair took: it waits.
        {"an order whose only worker was taken waits", {{5, {1}}, {7, {1, 2}}}, {{1, 0}}},
        {"three orders share three workers", {{0, {0, 1}}, {5, {1}}, {12, {2}}}, {{2, 0}, {3, 1}, {1, 2}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (int32_t id = 1; id <= 3; ++id)
            Local().CancelBuildRequest(id);
        // The ids are copied first, because removing a worker changes the very list that would be
        // walked.
        for (const uint16_t id : std::vector<uint16_t>(Local().GetAvailableWorkers().begin(),
                                                       Local().GetAvailableWorkers().end()))
            Local().RemoveAvailableWorker(id);
        // The braces are evaluated from left to right, so the array index matches the worker
        // numbers used in the table.
        const CActorCharacter* workers[] = {Worker(0), Worker(6), Worker(12)};
        for (size_t i = 0; i < c.orders.size(); ++i)
        {
            // Ids follow the table's order from 1 on, which is what the job pairs refer to.
            CTestBuildRequest* order = Build(int32_t(i) + 1, c.orders[i].x);
            for (const int refused : c.orders[i].refused)
                order->m_kRefused.push_back(workers[refused]->GetId());
        }
        m_host.m_kScripts.clear();
        Local().AssignWorkerJobs();
        Names expected;
        for (const auto& [order, worker] : c.jobs)
            expected.push_back(Call("SkillBuild", workers[worker], order));
        EXPECT_EQ(m_host.m_kScripts, expected);
    }
}

// Four orders lie one cell from the worker, each closed for a different reason: set aside for now,
// waiting for a bomb, already held by a worker, done. The job goes to order 5, 15 cells away, so a
// closed order must drop out before distances are compared.
TEST_F(PlayerDungeonOrdersTest, OrdersThatTakeNoWorkerAreSkipped)
{
    CActorCharacter* worker = Worker(0);
    Build(1, 1)->SetTempUnavailable(true);
    Build(2, 1)->SetWaitingForBomb(true);
    Build(3, 1)->SetWorker(99);
    Build(4, 1)->SetDone(true);
    Build(5, 15);
    Local().AssignWorkerJobs();
    EXPECT_EQ(m_host.m_kScripts, Names{Call("SkillBuild", worker, 5)});
}

TEST_F(PlayerDungeonOrdersTest, DeadWorkerIsUnlistedAndNeverChosen)
{
    CActorCharacter* dead = Worker(1);
    CActorCharacter* alive = Worker(18);
    // Destroying the character does not go through RemoveAvailableWorker. Its id is still in the
    // dungeon's list until the next job round looks it up and finds nobody.
    World().DestroyCharacter(dead);
    // An order that takes nobody still unlists the dead.
    Build(1, 1)->SetTempUnavailable(true);
    Local().AssignWorkerJobs();
    EXPECT_EQ(Local().GetAvailableWorkers().Count(), 1);
    EXPECT_TRUE(m_host.m_kScripts.empty());
    // The dead worker stood in this order's own cell, at distance 0, and the living one is 17
    // cells away. Had the dead one stayed listed, it would have been the nearest.
    Build(2, 1);
    Local().AssignWorkerJobs();
    EXPECT_EQ(m_host.m_kScripts, Names{Call("SkillBuild", alive, 2)});
    // A worker given an action is no longer available.
    EXPECT_EQ(Local().GetAvailableWorkers().Count(), 0);
}

TEST_F(PlayerDungeonOrdersTest, FinishedOrdersLeaveAtTheNextStep)
{
    Build(1, 1)->SetDone(true);
    Build(2, 2);
    Build(3, 3)->SetDone(true);
    // These two orders are for rooms 4 and 5 of dungeon 1. The rooms are added before the orders,
    // since an order for an unknown room would be dropped at once instead of being listed.
    auto* repairDone = new CRepairRequest(&World(), 1, 4);
    auto* repairOpen = new CRepairRequest(&World(), 1, 5);
    repairDone->SetFinished(true);
    AddRoom(4, 1, 4);
    AddRoom(5, 1, 5);
    // One worker for each repair order: a worker given an action is no longer available.
    Worker(0);
    Worker(1);
    Local().AddRepairRequest(repairDone);
    // The flag is set again after adding, so the step finds the order finished whatever handing it
    // to a worker did to it.
    repairDone->SetFinished(true);
    Local().AddRepairRequest(repairOpen);
    // Which transport orders outlive a step. In state 3 both rows go, with or without a worker. In
    // state 2 the order stays while worker 7 holds it and goes when it has none. The rows in
    // states 0 and 1 stay.
    const struct
    {
        int32_t state;
        uint16_t worker;
        bool stays;
    } transports[] = {{2, 7, true}, {2, 0, false}, {3, 7, false}, {3, 0, false}, {1, 0, true}, {0, 7, true}};
    for (uint16_t i = 0; i < 6; ++i)
    {
        auto* request = new CTransportRequest(&World());
        request->SetId(10 + i);
        request->SetState(transports[i].state);
        request->SetWorker(transports[i].worker);
        // All six get the same life, so the rows differ in nothing but state and worker.
        request->SetLife(10.0f);
        Local().AddTransportRequest(request);
    }
    Local().Step(50.0f);
    ASSERT_EQ(Local().GetBuildRequests().Count(), 1);
    EXPECT_EQ(Local().GetBuildRequests()[0]->GetRequestId(), 2);
    ASSERT_EQ(Local().GetRepairRequests().Count(), 1);
    EXPECT_EQ(Local().GetRepairRequests()[0], repairOpen);
    for (uint16_t i = 0; i < 6; ++i)
        EXPECT_EQ(Local().GetTransportRequest(10 + i) != nullptr, transports[i].stays) << i;
    // Destroying by id takes effect at once, without waiting for a step, and leaves the other
    // orders listed.
    Local().DestroyTransportRequest(10);
    EXPECT_EQ(Local().GetTransportRequest(10), nullptr);
    EXPECT_NE(Local().GetTransportRequest(14), nullptr);
}

TEST_F(PlayerDungeonOrdersTest, CancelledBuildStopsItsWorkerAndUndoesItselfWithItsHalls)
{
    int undone = 0;
    // This worker is spawned but not listed as available, since it is meant to be in the middle of
    // a job.
    CActorCharacter* worker = World().SpawnCharacter(1, 0, "Imp.character", 1, 0, 0);
    CLuaParamsInts params;
    params.SetNumParams(1);
    params.SetParam(0, worker->GetId());
    // Gives the worker a running build skill, so that the cancelling below has an action to stop.
    // The log is cleared afterwards to leave only what the cancelling starts.
    worker->AddThread("SkillBuild", params, false);
    m_host.m_kScripts.clear();
    // Order 4 is the one to be cancelled and order 6 names it as its parent. Order 5 is unrelated,
    // and order 7 belongs to a worker id that no character has.
    Build(4, 1, &undone)->SetWorker(worker->GetId());
    Build(5, 2, &undone);
    Build(6, 3, &undone)->SetParentRequestId(4);
    Build(7, 4, &undone)->SetWorker(999);
    Local().CancelBuildRequest(4);
    ASSERT_EQ(Local().GetBuildRequests().Count(), 2);
    // Order 4 and its child 6 were each undone once, while 5 and 7 were not touched. The four
    // orders share one counter, so an undo too many would show here as well.
    EXPECT_EQ(undone, 2);
    EXPECT_EQ(Local().GetBuildRequest(4), nullptr);
    EXPECT_EQ(Local().GetBuildRequest(6), nullptr);
    EXPECT_NE(Local().GetBuildRequest(5), nullptr);
    const std::string id = std::to_string(worker->GetId());
    EXPECT_EQ(worker->GetAction(), nullptr);
    // The sequence matters: the build skill is cancelled first, then the movement, and then
    // movement is started afresh so that the worker is not left without it.
    EXPECT_EQ(m_host.m_kScripts, (std::vector<std::string>{"Script:SkillBuildCancel(" + id + ")",
                                                           "Script:SkillMoveAlwaysCancel(" + id + ")",
                                                           "Script:SkillMoveAlways(" + id + ")"}));
    // A worker that is gone is left alone.
    Local().CancelBuildRequest(7);
    EXPECT_EQ(undone, 3);
    EXPECT_EQ(Local().GetBuildRequests().Count(), 1);
}

TEST_F(PlayerDungeonOrdersTest, RepairGoesToTheNearestWorkerOrIsDropped)
{
    CActorRoom* room = AddRoom(21, 3, 10);
    // Nobody idle: the order goes at once, nothing is told.
    Local().AddRepairRequest(new CRepairRequest(&World(), 1, 21));
    EXPECT_EQ(Local().GetRepairRequests().Count(), 0);
    EXPECT_FALSE(room->IsUnderRepair());
    EXPECT_TRUE(m_host.m_kScripts.empty());

    Worker(0);
    // The room is in cell 10, so this worker is 1 cell away and the one in cell 0 is 10 away.
    CActorCharacter* near = Worker(9);
    auto* request = new CRepairRequest(&World(), 1, 21);
    // Unlike a build order, a repair is handed out inside the call that adds it; no job round is
    // run here.
    Local().AddRepairRequest(request);
    EXPECT_TRUE(room->IsUnderRepair());
    // The dungeon gives the id itself. The order dropped above did not use one up, so this one
    // gets 1 and the next will get 2.
    EXPECT_EQ(request->GetId(), 1);
    EXPECT_EQ(Local().GetNextRequestId(), 2);
    EXPECT_EQ(Local().GetRepairRequest(1), request);
    EXPECT_EQ(m_host.m_kScripts,
              (Names{Call("SkillRepairRoom", near, 1), "Script:DeliverNoticeRepairOrdered(1,21)"}));

    // A room id that names no room.
    m_host.m_kScripts.clear();
    // The worker in cell 0 is still free, so it is the missing room that turns this order away.
    // The repair accepted earlier stays listed, which is why the count remains 1. A dropped
    // order's pointer must not be used again.
    Local().AddRepairRequest(new CRepairRequest(&World(), 1, 77));
    EXPECT_EQ(Local().GetRepairRequests().Count(), 1);
    EXPECT_TRUE(m_host.m_kScripts.empty());
    EXPECT_TRUE(m_log.Contains("Repair order for room 77 of dungeon 1 dropped"));
}

TEST_F(PlayerDungeonOrdersTest, SacrificeGoesToTheWorkerNearestAnActiveSacrificeRoom)
{
    // Neither this call, made with no worker and no room, nor the one below, made with workers but
    // no room, may start anything.
    Local().SendWorkerToSacrifice(1, 2);
    CActorCharacter* west = Worker(0);
    CActorCharacter* east = Worker(19);
    Local().SendWorkerToSacrifice(1, 2);
    EXPECT_TRUE(m_host.m_kScripts.empty());
    // Rooms 30 and 31 are lures beside the east worker: the first is a sacrifice room but
    // inactive, the second active but of another type. Only room 32 in cell 4 counts, at distance
    // 4 from west and 15 from east.
    AddRoom(30, CActorRoom::kTypeSacrifice, 18, false);
    AddRoom(31, 3, 17);
    AddRoom(32, CActorRoom::kTypeSacrifice, 4);
    // The two arguments reach the script as unsigned 16-bit values: 70000 becomes 70000 - 65536 =
    // 4464, and -1 becomes 65535.
    Local().SendWorkerToSacrifice(70000, -1);
    EXPECT_EQ(m_host.m_kScripts,
              Names{"Script:SacrificeWork(" + std::to_string(west->GetId()) + ",32,4464,65535)"});
    (void)east;
}

TEST_F(PlayerDungeonOrdersTest, PackagePaymentTakesTheTiersPriceInTechPoints)
{
    // The sample prices: 100, 250 and 500 tech points for tiers 1 to 3, tier 0 free; tier 3
    // less the CheaperTechUnlock card.
    const struct
    {
        int32_t tier;
        int32_t points;
        int32_t cheaper;
        bool paid;
        // Points left after the attempt. With a card of 80, tier 3 costs 500 - 80 = 420, so 420
        // points are just enough and 419 are refused and kept. Tier 2 with the same card still
        // takes the full 250: a reduced price would leave 80 instead of 0.
        int32_t left;
    } cases[] = {{3, 500, 0, true, 0},     {3, 499, 0, false, 499}, {3, 420, 80, true, 0},
                 {3, 419, 80, false, 419}, {2, 250, 80, true, 0},   {2, 249, 0, false, 249},
                 {1, 130, 0, true, 30},    {0, 5, 0, true, 5},      {0, 0, 0, true, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.tier) + " " + std::to_string(c.points));
        m_log.Clear();
        CDungeonEconomy& economy = Local().GetEconomy();
        // The economy takes a change and not a total, so the difference to the present balance
        // brings it to exactly the case's points, whatever the previous case left.
        economy.AlterTechPoints(c.points - economy.GetTechPoints(), false);
        // Set on every pass, also to 0, so that a card from an earlier case does not lower a later
        // price.
        economy.SetCardModifier(CheaperTechUnlock, c.cheaper);
        const int32_t gold = economy.GetGold();
        EXPECT_EQ(Local().PayPackage(c.tier), c.paid);
        EXPECT_EQ(economy.GetTechPoints(), c.left);
        EXPECT_EQ(economy.GetGold(), gold) << "the gold is not touched";
        EXPECT_EQ(m_log.Contains("Package could not be unlocked (not enough money :( )"), !c.paid);
    }
}

TEST_F(PlayerDungeonOrdersTest, GatewayCellIsTheGatewayRoomsFirstActivationPoint)
{
    // Without a gateway room the answer is 0. That is also the index of the first cell, so the two
    // cannot be told apart by the number alone.
    EXPECT_EQ(Local().GetGatewayCell(0), 0);
    AddRoom(8, 3, 5);
    Local().SetGatewayRoom(8);
    EXPECT_EQ(Local().GetGatewayCell(0), 0) << "a room without activation points";
    // The work point comes first in the list and has to be passed over. Of the two activation
    // points, cells 44 and 46, the earlier one is the answer.
    AddRoom(
        9, 3, 5, true,
        {{InterestWork, Index(3, 2)}, {InterestActivation, Index(4, 2)}, {InterestActivation, Index(6, 2)}});
    Local().SetGatewayRoom(9);
    // Whatever the target: a player dungeon has its one gateway.
    EXPECT_EQ(Local().GetGatewayCell(0), Index(4, 2));
    EXPECT_EQ(Local().GetGatewayCell(2), Index(4, 2));
    // No room has id 10. The lookup must fall back to 0 and not keep the cell of the former
    // gateway.
    Local().SetGatewayRoom(10);
    EXPECT_EQ(Local().GetGatewayCell(0), 0);
}

// The script's transport order answers that it is available through this function.
CTransportRequest* g_pWanting = nullptr;
// A function registered with Lua gets nothing but the Lua state, so the order it speaks for is
// passed through the global pointer. It returns no values to the script; the answer is the flag
// set on the order. While the pointer is null, a call does nothing.
int WantWorker(lua_State*)
{
    if (g_pWanting)
        g_pWanting->SetAvailable(true);
    return 0;
}

TEST_F(PlayerDungeonOrdersTest, TransportOrderThatIsAvailableGetsTheWorkerNearestItsItemOnce)
{
    DungeonTest::CDungeonScripts scripts(m_folder.DataPath(""));
    // Registered before the coroutine starts, so the name exists by the time the script can call
    // it.
    lua_register(scripts.Lua().GetState(), "WantWorker", WantWorker);
    CActorCharacter* west = Worker(0);
    Worker(19);
    auto* request = new CTransportRequest(&World());
    request->Create(1, Index(2), 0);
    request->SetId(12);
    // The watching script runs in the order's own coroutine, which is how the dungeon can put its
    // question to this one order.
    ASSERT_TRUE(scripts.Lua().StartCoroutine("TransportWatch", nullptr, request->GetCoroutine()));
    Local().AddTransportRequest(request);
    auto* carried = new CTransportRequest(&World());
    carried->Create(1, Index(2), 0);
    carried->SetId(13);
    carried->SetWorker(west->GetId());
    // The carried order starts out marked as available, left over as if from an earlier step. If
    // the mark were not cleared, the last check of this test would fail.
    carried->SetAvailable(true);
    Local().AddTransportRequest(carried);
    g_pWanting = request;
    Local().AssignWorkerJobs();
    // Reset right after the round, so that the global does not keep pointing at an order of a
    // world that ends with this test.
    g_pWanting = nullptr;
    // Asked once, at once, with (IsAvailable, dungeon); the skill leaves the worker idle and the
    // order without one, yet the step moves on. A carried order is not asked, and no order keeps
    // its last step's answer.
    EXPECT_EQ(scripts.Recorded(), "TransportWatch 0 1");
    // The item lies in cell 2, which is 2 cells from west and 17 from the other worker.
    EXPECT_EQ(m_host.m_kScripts, Names{Call("SkillTransport", west, 12)});
    EXPECT_FALSE(carried->IsAvailable());
}
} // namespace

namespace
{
TEST_F(PlayerDungeonOrdersTest, ARepairWorkerThatLetsGoHandsTheOrderOnOrEndsIt)
{
    struct Case
    {
        const char* what;
        int8_t dungeon;
        int16_t room;
        bool otherWorker;
        bool finished;
        bool handedOn;
    };
    CActorRoom* room = AddRoom(21, 3, 10, false);
    // Handing on needs a player dungeon, an existing room and a free worker. If the dungeon is a
    // player's but the room or the worker is missing, the order ends. For dungeons 0 and 3 it is
    // neither handed on nor finished; it merely loses its worker.
    for (const Case& c : {Case{"another worker is free", 1, 21, true, false, true},
                          Case{"nobody is free", 1, 21, false, true, false},
                          Case{"the room is gone", 1, 77, true, true, false},
                          Case{"no room at all", 1, -1, true, true, false},
                          Case{"the central zone", 0, 21, true, false, false},
                          Case{"past the players", 3, 21, true, false, false}})
    {
        SCOPED_TRACE(c.what);
        while (Local().GetAvailableWorkers().Count() > 0)
            Local().RemoveAvailableWorker(Local().GetAvailableWorkers()[0]);
        m_host.m_kScripts.clear();
        CActorCharacter* free = c.otherWorker ? Worker(12) : nullptr;
        // The order lives on the stack and is not added to the dungeon's list, so nothing but
        // UnregisterWorker can hand it out here.
        CRepairRequest request(&World(), c.dungeon, c.room);
        request.SetId(8);
        request.SetWorker(99);
        request.UnregisterWorker();
        EXPECT_EQ(request.GetWorker(), 0);
        EXPECT_EQ(request.IsFinished(), c.finished);
        // The free worker is null in the case without one. Call reads its id, so it may be reached
        // only for a case that is handed on.
        const Names handed = c.handedOn ? Names{Call("SkillRepairRoom", free, 8)} : Names{};
        EXPECT_EQ(m_host.m_kScripts, handed);
        EXPECT_FALSE(room->IsActive()) << "nothing repaired";
    }
}

TEST_F(PlayerDungeonOrdersTest, ARepairNobodyCanTakeOnIsDeletedAtTheNextStepAndTheRoomStaysDown)
{
    CActorRoom* room = AddRoom(21, 3, 10, false);
    CActorCharacter* worker = Worker(9);
    auto* request = new CRepairRequest(&World(), 1, 21);
    Local().AddRepairRequest(request);
    EXPECT_EQ(m_host.m_kScripts.front(), Call("SkillRepairRoom", worker, request->GetId()));
    // The skill call is only recorded here, so the test enters the worker in the order itself.
    request->SetWorker(worker->GetId());
    EXPECT_EQ(request->GetRoom(), room);
    request->UnregisterWorker();
    ASSERT_TRUE(request->IsFinished()) << "the only worker is busy with it";
    // Finishing only marks the order. It remains listed, and the pointer valid, until the step
    // below removes it.
    EXPECT_EQ(Local().GetRepairRequests().Count(), 1);
    Local().Step(50.0f);
    EXPECT_EQ(Local().GetRepairRequests().Count(), 0);
    EXPECT_FALSE(room->IsActive());
}

TEST_F(PlayerDungeonOrdersTest, ARepairRecordOfADungeonThatIsNoPlayerDungeonIsRefused)
{
    for (const int8_t dungeon : {int8_t(0), int8_t(3), int8_t(-1), int8_t(1), int8_t(2)})
    {
        SCOPED_TRACE(int(dungeon));
        CRepairRequest written(nullptr, dungeon, 21);
        written.SetId(4);
        written.SetWorker(6);
        const SerialTest::Bytes bytes = SerialTest::WriteBytes(written);
        // Each pair is a value and its width in bytes: a leading 0, the id in four, the worker in
        // two, the dungeon in one and the room in two, 10 bytes in all. Dungeon -1 is written as
        // 255.
        EXPECT_EQ(bytes, SerialTest::Stream({{0, 1}, {4, 4}, {6, 2}, {uint8_t(dungeon), 1}, {21, 2}}));
        // The stream works directly on memory it is given, so the bytes are copied into a writable
        // buffer that lives as long as the stream.
        std::string copy(bytes.begin(), bytes.end());
        ZorRenderer::IOSTreamExistingMemory stream(copy.data(), uint32_t(copy.size()), false, true);
        ZorRenderer::SerializationManager manager;
        manager.SetOwner(&World());
        CRepairRequest read;
        // The expected answer is taken from the world's own player count, so the listed dungeon
        // numbers hold for a world of any size.
        const bool player = dungeon >= 1 && dungeon <= World().GetPlayerCount();
        // The record reads alone; its dungeon is checked once the world holds every dungeon.
        EXPECT_EQ(manager.SerializeRoot(read, &stream) && read.OnWorldRead(manager, World()), player);
        if (player)
            EXPECT_EQ(read.GetRoomId(), 21);
    }
}
} // namespace
