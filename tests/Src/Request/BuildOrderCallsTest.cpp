// The build orders' script calls: their answers for unknown workers, dungeons and orders, worker
// registration and release, the cells handed to a worker, holding orders back, adding a room
// from a script, and a worker-driven build from the order to the finished room.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Common/Crc32.h"
#include "RoomBuildFixture.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Room.h"
#include "Src/Request/Build/BuildOrderCalls.h"
#include "Src/Request/Build/HallBuildRequest.h"
#include "Src/Request/Build/RoomBuildRequest.h"
#include "Support/EconomyStock.h"
#include "Support/LogCapture.h"

using namespace Gnar;

namespace
{
// 15 x 15 rock with open ground on row 1 (x 1..13): a room on (7, 6) has a closed gateway
// whose vestibule runs from (7, 5) up to (7, 2).
std::string OpenRowGrid()
{
    std::string text;
    for (int y = 0; y < 15; ++y)
        text += (y == 1 ? "#" + std::string(13, '.') + "#" : std::string(15, '#')) + "\n";
    return text;
}

// An order whose next cells are given by the test.
class CListedOrder : public CBuildRequest
{
public:
    // The id comes from the test and not from TakeRequestId, so the dungeon's id counter does not
    // move. Dungeon 1 is the fixture's kDungeon.
    CListedOrder(CActorSession* session, int32_t id) : CBuildRequest(session)
    {
        SetDungeon(1);
        SetRequestId(id);
    }
    // Gives both results at once: the cells go into the list and m_iAnswer is the return value.
    // Null pointers are passed on as they are, which is how a test can list a null cell.
    int32_t GetNextCellsToDig(uint16_t, CellList& cells) override
    {
        for (CNavCell* cell : m_cells)
            cells.Add(cell);
        return m_iAnswer;
    }

    std::vector<CNavCell*> m_cells;
    // With no cells listed, a negative answer makes the script call return an empty list, so a new
    // order hands out nothing until a test fills it.
    int32_t m_iAnswer = -1;
};

// Copies the list into a vector so that gtest can compare it with a braced list and print both
// sides on a failure.
std::vector<int32_t> Values(const CBuildOrderCalls::IndexList& list)
{
    return std::vector<int32_t>(list.begin(), list.end());
}

// DriveWorkers plays the whole build and calls Build for the last step; both fill an SBuilt, which
// ExpectBuilt then checks. ExpectBuilt therefore only makes sense after DriveWorkers on the same
// SBuilt.
class BuildOrderCallsTest : public BuildTest::CRoomBuildTest
{
protected:
    // The sheet is looked up by its full name, while the script call takes the bare "kitchen".
    CDataSheet_Room* Sheet() { return GetSheet<CDataSheet_Room>(&m_manager, "kitchen.room"); }
    // Cells are numbered row by row: on a grid 15 wide, (7, 6) is 7 + 6 * 15 = 97. The cell is
    // dereferenced unchecked, so x and y must lie on the grid.
    int32_t Index(int32_t x, int32_t y) { return Grid().GetCellIndex(*At(x, y)); }
    // Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value. A
    // failed spawn gives 0, the id that stands for no character, so the test goes on and fails at
    // its own checks.
    uint16_t Worker(int32_t x = 2, int32_t y = 6)
    {
        CActorCharacter* worker =
            World().SpawnCharacter(kDungeon, Index(x, y), "Imp.character", kDungeon, 0, 0);
        EXPECT_NE(worker, nullptr);
        return worker ? worker->GetId() : 0;
    }
    // The reference is taken before the pointer is moved away. It stays valid afterwards because
    // the order itself does not move on the heap and the dungeon side owns it until TearDown.
    CListedOrder& Listed(int32_t id)
    {
        auto order = std::make_unique<CListedOrder>(&World(), id);
        CListedOrder& listed = *order;
        m_orders.AddRequest(std::move(order));
        return listed;
    }
    // Row 2 of the counters holds the floor count first and the count of rooms built second. Both
    // add up over a test, so a test with several builds has to compare against a value read
    // before.
    int32_t FloorEvents() { return m_counters.GetRow(2)[0]->m_iValue; }
    int32_t RoomEvents() { return m_counters.GetRow(2)[1]->m_iValue; }

    // What a worker-driven build did.
    struct SBuilt
    {
        // 0 means not built yet; both loops of DriveWorkers stop as soon as it is set.
        uint16_t m_id = 0;
        int32_t m_requestId = 0;
        // Not owned. It can still be read after the build because the fake dungeon only notes a
        // removal and keeps the order itself.
        CRoomBuildRequest* m_pRoom = nullptr;
        int m_roomDigs = 0;
        int m_hallDigs = 0;
        int32_t m_floorEvents = 0; // counted by the build itself
        std::vector<std::string> m_log;
        std::vector<float> m_events;
    };
    // A script orders the room on (7, 6) of the grid (orders: the room's, and its vestibule's
    // for a closed gateway); then, round by round, the dungeon's script opens the held-back
    // orders and the workers' scripts take each available order, dig what it hands out, count
    // the room's build time down as the game time passes and build the room once its walk
    // reached the origin.
    void DriveWorkers(const std::string& grid, int32_t orders, SBuilt& built)
    {
        SetGrid(grid);
        // The clock has already moved before the order exists, so the later check that the first
        // count answers the full time also shows that earlier time is not charged to the build.
        World().Step(500.0f);
        CBuildOrderCalls calls(World());
        ASSERT_EQ(calls.AddRoomBuildRequest("kitchen", kDungeon, Index(7, 6), 0, false), 0);
        ASSERT_EQ(m_orders.m_aRequests.Count(), orders);
        // The room's order is the last one in the list, since a vestibule's order is put before
        // it: index 0 with one order, index 1 with two. The cast to a reference throws if another
        // kind of order stands there.
        auto& room = dynamic_cast<CRoomBuildRequest&>(*m_orders.m_aRequests[orders - 1]);
        built.m_pRoom = &room;
        built.m_requestId = room.GetRequestId();
        // Workers and orders are paired by index, so two workers cover at most two orders. With a
        // single order the second worker stays idle. They start on open ground: row 6 beside the
        // room, or row 1 of the open-row grid.
        const std::vector<uint16_t> workers = {Worker(3, orders == 1 ? 6 : 1),
                                               Worker(4, orders == 1 ? 6 : 1)};
        const float full = room.GetRemainingBuildTime();
        ASSERT_GT(full, 3.0f);
        float left = full;
        // The 60 rounds are only an upper bound. A build that gets stuck ends the loop with m_id
        // still 0 and fails in ExpectBuilt instead of hanging the test.
        for (int round = 0; round < 60 && built.m_id == 0; ++round)
        {
            // An order found unavailable stays held back until the dungeon's script opens it.
            calls.SetAllTempUnavailable(kDungeon, false);
            for (int32_t i = 0; i < m_orders.m_aRequests.Count() && built.m_id == 0; ++i)
            {
                CBuildRequest& order = *m_orders.m_aRequests[i];
                const bool isRoom = &order == &room;
                const uint16_t worker = workers[size_t(i)];
                const int32_t id = order.GetRequestId();
                // An order is taken once, when it is free, unfinished and open to this worker. In
                // later rounds it has its worker, so this block is skipped and the digging goes on
                // below.
                if (order.GetWorker() == 0 && !order.IsDone() && order.IsAvailable(worker))
                {
                    ASSERT_TRUE(calls.RegisterWorker(worker, id));
                    if (isRoom)
                    {
                        // The first count only tells the crafter the order is under way.
                        float first = 0.0f;
                        EXPECT_EQ(CrafterProgress([&] { first = calls.UpdateBuildTime(kDungeon, id); }),
                                  std::vector<float>{1.0f});
                        EXPECT_FLOAT_EQ(first, full);
                        // The crafter's entry is found by the order's request id, the link between
                        // the two sides. The first count must have marked it as in progress.
                        const CActorCrafter::SCraftOrder* craft = m_orders.m_crafter.FindOrderByRequest(id);
                        ASSERT_NE(craft, nullptr);
                        EXPECT_TRUE(craft->m_bInProgress);
                    }
                }
                // Skips an order that could not be taken in this round as well as one that is
                // finished.
                if (order.GetWorker() != worker || order.IsDone())
                    continue;
                // Asking for the next cell can itself finish the order. That is why IsDone is
                // tested again right after the call and before the list is required to hold
                // something: a finished order has nothing more to dig, and its worker is released.
                const CBuildOrderCalls::IndexList cells = calls.GetNextCellToDig(worker, id);
                if (order.IsDone())
                {
                    calls.UnregisterWorker(worker);
                    continue;
                }
                ASSERT_FALSE(cells.IsEmpty()) << round;
                // The room is ready to be built when the list holds exactly one cell and that is
                // the end of the walk, here the origin (7, 6) with index 97. Any other list means
                // there is still something to dig.
                if (isRoom && cells.Count() == 1 && cells[0] == calls.GetRequestEndCell(worker, id))
                {
                    Build(calls, built);
                    break;
                }
                // The last cell handed out is the one the dig has to open. It is noted before Dig
                // and checked to be navigable after it.
                const int32_t target = cells[cells.Count() - 1];
                // A room's dig finds nothing; a hall's, the sample dig list's entry or nothing.
                const CBuildOrderCalls::IndexList drop = calls.Dig(worker, id);
                if (isRoom)
                    EXPECT_TRUE(drop.IsEmpty());
                else
                    EXPECT_TRUE(drop.IsEmpty() || drop.Count() == 2) << drop.Count();
                ++(isRoom ? built.m_roomDigs : built.m_hallDigs);
                EXPECT_TRUE(Grid().GetCell(target)->IsNavigable()) << round;
                // Only the room's order has a build time to count down; the rest of the loop is
                // not for halls.
                if (!isRoom)
                    continue;
                // Time has to pass between two digs, or the count could not be strictly lower than
                // the one before. From the second count on, the crafter sends no further progress
                // notice.
                World().Step(1000.0f);
                float now = 0.0f;
                EXPECT_TRUE(CrafterProgress([&] { now = calls.UpdateBuildTime(kDungeon, id); }).empty());
                EXPECT_LT(now, left) << round;
                left = now;
            }
        }
    }
    // The flags of the crafter's progress notices during a call.
    std::vector<float> CrafterProgress(const std::function<void()>& call)
    {
        std::vector<float> flags;
        World().SetTrace(
            [&flags](const char* what, float value)
            {
                if (std::string(what) == "Crafter::SendCraftTimer")
                    flags.push_back(value);
            });
        call();
        World().SetTrace(nullptr);
        return flags;
    }
    void Build(CBuildOrderCalls& calls, SBuilt& built)
    {
        // The floor counter is a running total, so the build's own share is the difference between
        // the values after and before.
        const int32_t floorBefore = FloorEvents();
        World().SetTrace(
            [&built](const char* what, float value)
            {
                if (std::string(what) == "RecordGameEvent")
                    built.m_events.push_back(value);
            });
        // Created directly before the call, so the captured lines are those of BuildRoom alone.
        // They are copied out while the capture still exists.
        Common::CLogCapture log;
        built.m_id = calls.BuildRoom(kDungeon, built.m_requestId);
        World().SetTrace(nullptr);
        built.m_log = log.Lines();
        built.m_floorEvents = FloorEvents() - floorBefore;
    }
    void ExpectBuilt(const SBuilt& built)
    {
        // These two are ASSERTs because the lines below use the id and the pointer; going on
        // without them would crash and not just fail.
        ASSERT_NE(built.m_id, 0);
        ASSERT_NE(built.m_pRoom, nullptr);
        EXPECT_EQ(built.m_id, built.m_pRoom->GetRoomId());
        const std::vector<std::string> expected = {"Build room ordered", "Entering PostBuildRoom",
                                                   "PostBuildRoom ok", "Build room done"};
        EXPECT_EQ(built.m_log, expected);
        // The floor event, then the room built under its name's checksum.
        EXPECT_EQ(built.m_events, (std::vector<float>{12.0f, 13.0f}));
        // Ten floor cells (five room cells, five exit cells): a third of them counts.
        EXPECT_EQ(RoomTiles(), 10);
        // Whole-number division: ten floor cells count as 3.
        EXPECT_EQ(built.m_floorEvents, 10 / 3);
        ASSERT_EQ(m_counters.GetRow(2)[1]->m_aKeys.Count(), 1);
        // The key is made from the full sheet name, with its extension, and the checksum starts
        // from 0xFFFFFFFF. A key made from "kitchen" would not match.
        EXPECT_EQ(m_counters.GetRow(2)[1]->m_aKeys[0], Common::Crc32String("kitchen.room", 0xFFFFFFFFu));
        EXPECT_EQ(RoomEvents(), 1);
        EXPECT_TRUE(built.m_pRoom->IsDone());
        EXPECT_EQ(m_orders.m_crafter.FindOrderByRequest(built.m_requestId), nullptr);
        // The footprint is three cells wide and two deep, but (7, 7) is not one of the five room
        // cells, so it is left out here.
        for (const auto& [x, y] : {std::pair{6, 6}, {7, 6}, {8, 6}, {6, 7}, {8, 7}})
        {
            EXPECT_TRUE(At(x, y)->IsNavigable()) << x << "," << y;
            // The room's id is also the number of its zone. The cell stores it signed, hence the
            // cast.
            EXPECT_EQ(At(x, y)->m_iZone, int16_t(built.m_id)) << x << "," << y;
        }
        const CActorRoom* actor = World().GetDungeon(kDungeon)->GetRoom(built.m_id);
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(actor->GetSheetName(), "kitchen.room");
        EXPECT_EQ(actor->GetRoomType(), 4);
    }
};
} // namespace

// The good worker and order are asked first, which proves that the defaults below come from the
// missing worker or order and not from a broken set-up.
TEST_F(BuildOrderCallsTest, WorkerCallsAnswerTheirDefaultsWithoutTheWorkerOrTheOrder)
{
    CRoomBuildRequest& request = Ordered();
    const int32_t id = request.GetRequestId();
    const uint16_t worker = Worker();
    CBuildOrderCalls calls(World());
    // The worker's own order answers.
    EXPECT_TRUE(calls.IsValidRequest(worker, id));
    EXPECT_EQ(calls.GetRequestStartCell(worker, id), Index(7, 6));

    struct SCase
    {
        const char* name;
        uint16_t worker;
        int32_t requestId;
    };
    const SCase cases[] = {
        {"no such character", uint16_t(worker + 40), id},
        {"no character id", 0, id},
        {"no such order", worker, id + 7},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(calls.IsValidRequest(c.worker, c.requestId));
        EXPECT_FALSE(calls.RegisterWorker(c.worker, c.requestId));
        EXPECT_TRUE(calls.GetNextCellToDig(c.worker, c.requestId).IsEmpty());
        EXPECT_TRUE(calls.Dig(c.worker, c.requestId).IsEmpty());
        // 0 is also the index of cell (0, 0), so a script cannot tell a missing order from this
        // answer alone; IsValidRequest is the call that can.
        EXPECT_EQ(calls.GetRequestStartCell(c.worker, c.requestId), 0);
        EXPECT_EQ(calls.GetRequestEndCell(c.worker, c.requestId), 0);
        // Returns nothing, so its effect can only be seen in the order's state after the loop.
        calls.UnregisterWorker(c.worker);
    }
    EXPECT_EQ(request.GetWorker(), 0);
    // Registration is what picks a direction, so 0 shows that none of the refused calls got as far
    // as the order's own registration.
    EXPECT_EQ(request.GetDirectionX(), 0);
    EXPECT_FALSE(request.IsTempUnavailable());
}

// Each case has one wrong part, either the order id or the dungeon index. The checks after the
// loop show that no case reached the real order.
TEST_F(BuildOrderCallsTest, DungeonCallsAnswerTheirDefaultsWithoutTheOrder)
{
    CRoomBuildRequest& request = Ordered();
    const int32_t id = request.GetRequestId();
    CBuildOrderCalls calls(World());
    EXPECT_EQ(calls.GetRoomTypeByRequestId(kDungeon, id), 4);

    struct SCase
    {
        const char* name;
        int8_t dungeon;
        int32_t requestId;
    };
    const SCase cases[] = {
        {"no such order", kDungeon, id + 7},
        {"the central zone", 0, id},
        {"no such dungeon", 9, id},
        {"a negative index", -1, id},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Common::CLogCapture log;
        EXPECT_EQ(calls.GetRoomTypeByRequestId(c.dungeon, c.requestId), 0);
        EXPECT_FLOAT_EQ(calls.UpdateBuildTime(c.dungeon, c.requestId), 0.0f);
        EXPECT_EQ(calls.BuildRoom(c.dungeon, c.requestId), 0);
        calls.SetRequestTempUnavailable(c.dungeon, c.requestId, true);
        calls.SetRequestWaitBomb(c.dungeon, c.requestId);
        // A build that starts logs "Build room ordered" first. No such line means the call gave up
        // before doing any work.
        EXPECT_FALSE(log.Contains("Build room"));
    }
    EXPECT_FALSE(request.IsDone());
    EXPECT_FALSE(request.IsTempUnavailable());
    EXPECT_FALSE(request.IsWaitingForBomb());
    // Still 0 because no count reached the order; the first real count would have noted the game
    // time.
    EXPECT_FLOAT_EQ(request.GetLastGameTime(), 0.0f);
    EXPECT_EQ(RoomTiles(), 0);
    // The crafter's entry goes away with a finished build, so finding it shows that the order is
    // still waiting.
    EXPECT_NE(m_orders.m_crafter.FindOrderByRequest(id), nullptr);
}

TEST_F(BuildOrderCallsTest, AnOrderTakesOneWorkerAndRegistrationPicksItsDirection)
{
    CRoomBuildRequest& request = Ordered();
    const int32_t id = request.GetRequestId();
    const uint16_t first = Worker();
    const uint16_t second = Worker(3, 6);
    CBuildOrderCalls calls(World());
    EXPECT_EQ(calls.GetRequestEndCell(first, id), 0); // no end before a worker starts the walk
    ASSERT_TRUE(calls.RegisterWorker(first, id));
    EXPECT_EQ(request.GetWorker(), first);
    // The order's own registration ran: the walk from the open side ends on the origin.
    EXPECT_EQ(request.GetDirectionX(), 1);
    // Before registration the start cell is the origin (7, 6). Registration moves it to (6, 6) on
    // the open side, so the walk runs from x 6 to x 7, which is the direction 1 checked above.
    EXPECT_EQ(calls.GetRequestStartCell(first, id), Index(6, 6));
    EXPECT_EQ(calls.GetRequestEndCell(first, id), Index(7, 6));
    EXPECT_FALSE(calls.RegisterWorker(second, id));
    EXPECT_EQ(request.GetWorker(), first);
    // A taken order refuses even the worker it already has, so a script must not read false as
    // "somebody else is on it".
    EXPECT_FALSE(calls.RegisterWorker(first, id));
    EXPECT_EQ(request.GetWorker(), first);
}

// The call is given a worker and no order, so it has to find the orders by the worker they name.
// Two orders name this worker, one names another, and one waits for a bomb.
TEST_F(BuildOrderCallsTest, UnregisteringReleasesEveryOrderNamingTheWorker)
{
    SetGrid(LeftBlockGrid());
    const uint16_t worker = Worker();
    const uint16_t other = Worker(3, 6);
    CListedOrder& a = Listed(5);
    CListedOrder& b = Listed(6);
    CListedOrder& c = Listed(7);
    CListedOrder& bomb = Listed(8);
    a.SetWorker(worker);
    b.SetWorker(other);
    c.SetWorker(worker);
    bomb.SetWorker(worker);
    bomb.SetWaitingForBomb(true);
    // Every order starts out held back and with one cell in its dig path. Otherwise the resets
    // checked below would pass without anything having been reset.
    for (CListedOrder* order : {&a, &b, &c, &bomb})
    {
        order->SetTempUnavailable(true);
        order->GetDigPath().Add(At(2, 6));
    }
    CBuildOrderCalls(World()).UnregisterWorker(worker);
    // Released orders are open again with their dig restarted; an order waiting for a bomb
    // lets its worker go but stays held back.
    for (CListedOrder* order : {&a, &c})
    {
        EXPECT_EQ(order->GetWorker(), 0) << order->GetRequestId();
        EXPECT_FALSE(order->IsTempUnavailable()) << order->GetRequestId();
        EXPECT_TRUE(order->GetDigPath().IsEmpty()) << order->GetRequestId();
    }
    EXPECT_EQ(bomb.GetWorker(), 0);
    EXPECT_TRUE(bomb.IsTempUnavailable());
    // The other worker's order must keep all three: its worker, its hold and its dug cell.
    EXPECT_EQ(b.GetWorker(), other);
    EXPECT_TRUE(b.IsTempUnavailable());
    EXPECT_EQ(b.GetDigPath().Count(), 1);
}

// Listed cells win over the returned answer, and the answer counts only when nothing was listed
// and it is not negative. The order has no registered worker here; the call answers for any known
// worker.
TEST_F(BuildOrderCallsTest, TheNextCellsAreTheListedOnesOrTheAnswer)
{
    SetGrid(LeftBlockGrid());
    const uint16_t worker = Worker();
    CListedOrder& order = Listed(5);
    struct SCase
    {
        const char* name;
        std::vector<CNavCell*> cells;
        int32_t answer;
        std::vector<int32_t> expected;
        // How many null cells the call should complain about, one assert message for each.
        size_t nullCells;
    };
    // In "only null cells" something was listed, so the answer 40 is not used and the list stays
    // empty. Answers 0 and -1 mark the border: 0 is a cell index, -1 means no cell.
    const std::vector<SCase> cases = {
        {"listed", {At(5, 6), At(6, 6)}, 40, {Index(5, 6), Index(6, 6)}, 0},
        {"a null cell is skipped", {At(5, 6), nullptr, At(6, 6)}, -1, {Index(5, 6), Index(6, 6)}, 1},
        {"only null cells", {nullptr}, 40, {}, 1},
        {"none listed: the answer", {}, 40, {40}, 0},
        {"none listed: answer 0", {}, 0, {0}, 0},
        {"none listed, negative answer", {}, -1, {}, 0},
    };
    CBuildOrderCalls calls(World());
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Messages pile up otherwise, and a case would be charged with those of the one before.
        m_asserts.Clear();
        order.m_cells = c.cells;
        order.m_iAnswer = c.answer;
        EXPECT_EQ(Values(calls.GetNextCellToDig(worker, 5)), c.expected);
        const std::vector<std::string> messages = m_asserts.Messages();
        // Builds a vector with nullCells copies of the message, so 0 expects no message at all.
        EXPECT_EQ(messages, std::vector<std::string>(c.nullCells, "Retrieved cell is NULL"));
    }
}

TEST_F(BuildOrderCallsTest, OrdersAreHeldBackByDungeonIndex)
{
    SetGrid(LeftBlockGrid());
    // Characters 1 and 2 live in dungeon 1: the dungeon index 2 still means dungeon 2.
    const uint16_t one = Worker();
    const uint16_t two = Worker(3, 6);
    // The ids must be exactly these. If the call took its index for a character id, 2 would lead
    // to the second worker and through it to dungeon 1, and the order would be held back by
    // mistake.
    ASSERT_EQ(one, 1);
    ASSERT_EQ(two, 2);
    CListedOrder& a = Listed(5);
    CListedOrder& b = Listed(6);
    CBuildOrderCalls calls(World());
    calls.SetRequestTempUnavailable(2, 5, true);
    calls.SetRequestWaitBomb(2, 5);
    EXPECT_FALSE(a.IsTempUnavailable());
    EXPECT_FALSE(a.IsWaitingForBomb());
    calls.SetRequestTempUnavailable(kDungeon, 5, true);
    EXPECT_TRUE(a.IsTempUnavailable());
    EXPECT_FALSE(b.IsTempUnavailable());
    calls.SetRequestTempUnavailable(kDungeon, 5, false);
    EXPECT_FALSE(a.IsTempUnavailable());
    calls.SetRequestWaitBomb(kDungeon, 6);
    EXPECT_TRUE(b.IsWaitingForBomb());
    EXPECT_FALSE(a.IsWaitingForBomb());

    // Every order of a player dungeon, only for 1 to the player count: even when another
    // index finds orders, they are left alone.
    const int32_t players = World().GetPlayerCount();
    ASSERT_GE(players, 1);
    // This finder answers with the same orders for every index. With one that finds nothing for
    // other dungeons, the checks below would pass even without a range check; now only the range
    // check can protect the orders.
    SetBuildOrderDungeonFinder([this](CActorSession*, int8_t) { return &m_orders; });
    // The values lie just outside the range 1 to the player count on both sides, plus a negative
    // one.
    for (const int32_t dungeon : {0, players + 1, -1})
    {
        calls.SetAllTempUnavailable(int8_t(dungeon), true);
        EXPECT_FALSE(a.IsTempUnavailable()) << dungeon;
        EXPECT_FALSE(b.IsTempUnavailable()) << dungeon;
    }
    calls.SetAllTempUnavailable(kDungeon, true);
    EXPECT_TRUE(a.IsTempUnavailable());
    EXPECT_TRUE(b.IsTempUnavailable());
    calls.SetAllTempUnavailable(kDungeon, false);
    EXPECT_FALSE(a.IsTempUnavailable());
    EXPECT_FALSE(b.IsTempUnavailable());
    // Nothing here clears a wait for a bomb.
    EXPECT_TRUE(b.IsWaitingForBomb());
}

TEST_F(BuildOrderCallsTest, AScriptAddsAFinishedRoomOrAPaidOrder)
{
    CBuildOrderCalls calls(World());
    ASSERT_NE(Sheet(), nullptr);
    const int32_t material = m_orders.m_economy.GetMaterial();

    // Instant: the room and its vestibule are built, nothing is paid and no order is left.
    SetGrid(OpenRowGrid());
    const uint16_t room = calls.AddRoomBuildRequest("kitchen", kDungeon, Index(7, 6), 0, true);
    // Two values mean that there is no room: 0 as the call's answer and kNoRoomId as the order's
    // own mark. The id must be neither.
    ASSERT_NE(room, 0);
    ASSERT_NE(room, CRoomBuildRequest::kNoRoomId);
    ASSERT_NE(World().GetDungeon(kDungeon)->GetRoom(room), nullptr);
    EXPECT_EQ(World().GetDungeon(kDungeon)->GetRoom(room)->GetSheetName(), "kitchen.room");
    EXPECT_TRUE(m_orders.m_aRequests.IsEmpty());
    EXPECT_EQ(m_orders.m_economy.GetMaterial(), material);
    EXPECT_TRUE(m_orders.m_crafter.GetOrders().IsEmpty());
    EXPECT_TRUE(At(7, 3)->IsNavigable()); // the vestibule
    EXPECT_TRUE(At(6, 6)->IsNavigable());
    EXPECT_EQ(At(6, 6)->m_iZone, int16_t(room));
    // A room added at once by a script is not counted as built by the player's workers: both
    // counters stay at 0.
    EXPECT_EQ(FloorEvents(), 0);
    EXPECT_EQ(RoomEvents(), 0);

    // Not instant: 0, a paid order with its id and build timer, its vestibule ordered first.
    SetGrid(OpenRowGrid());
    const int32_t next = m_orders.m_iNextId;
    EXPECT_EQ(calls.AddRoomBuildRequest("kitchen", kDungeon, Index(7, 6), 0, false), 0);
    // Two orders are made but only the sheet's price is taken, so the vestibule costs nothing
    // extra.
    EXPECT_EQ(m_orders.m_economy.GetMaterial(), material - Sheet()->Price);
    ASSERT_EQ(m_orders.m_aRequests.Count(), 2);
    auto* hall = dynamic_cast<CHallBuildRequest*>(m_orders.m_aRequests[0]);
    auto* order = dynamic_cast<CRoomBuildRequest*>(m_orders.m_aRequests[1]);
    ASSERT_NE(hall, nullptr);
    ASSERT_NE(order, nullptr);
    // The room has the next free id although it stands second in the list. The vestibule refers to
    // it by that id, as its parent.
    EXPECT_EQ(order->GetRequestId(), next);
    EXPECT_EQ(hall->GetParentRequestId(), next);
    EXPECT_EQ(order->GetOriginCell(), At(7, 6));
    EXPECT_EQ(order->GetAngle(), 0);
    EXPECT_NE(order->GetGhost(), nullptr);
    EXPECT_TRUE(At(6, 6)->HasFlags(BuildRoomValidated));
    EXPECT_NE(m_orders.m_crafter.FindOrderByRequest(next), nullptr);
}

TEST_F(BuildOrderCallsTest, AWorkerDigsBesideOpenGroundAndBuildsTheRoom)
{
    SBuilt built;
    DriveWorkers(LeftBlockGrid(), 1, built);
    ExpectBuilt(built);
    // The walk from (6, 6) dug the room's cells up to the origin before the build.
    EXPECT_GT(built.m_roomDigs, 0);
}

TEST_F(BuildOrderCallsTest, WorkersDigTheVestibuleOfAClosedGatewayThenBuildTheRoom)
{
    SBuilt built;
    // Two orders: the hall at index 0 with the first worker and the room at index 1 with the
    // second.
    DriveWorkers(OpenRowGrid(), 2, built);
    ExpectBuilt(built);
    EXPECT_GT(built.m_hallDigs, 0);
    // The vestibule is the four cells between the open row 1 and the room's gateway.
    for (int32_t y = 2; y <= 5; ++y)
        EXPECT_TRUE(At(7, y)->IsNavigable()) << y;
}

TEST_F(BuildOrderCallsTest, AScriptRoomThatCannotBeOrderedMakesNothing)
{
    ASSERT_NE(Sheet(), nullptr);
    const int32_t price = Sheet()->Price;
    struct SCase
    {
        const char* name;
        std::string room;
        int32_t cell;
        int32_t angle;
        bool instant;
        int32_t material;
        // Null when no assert is expected. Only whether it is set is compared; the text searched
        // for is written out in the check.
        const char* assert;
    };
    // Written as a sum because the cases are set up before the first grid is laid. It is cell (7,
    // 6), index 97; valid indices run from 0 to 224, so -1 and 15 * 15 = 225 are the first ones
    // outside.
    const int32_t origin = 7 + 6 * 15;
    const SCase cases[] = {
        {"an unknown room", "parlour", origin, 0, false, 1000, nullptr},
        {"an unknown room, instant", "parlour", origin, 0, true, 1000, nullptr},
        {"a name longer than any room's", std::string(300, 'k'), origin, 0, true, 1000, nullptr},
        {"a cell before the grid", "kitchen", -1, 0, true, 1000, "index out of range"},
        {"a cell past the grid", "kitchen", 15 * 15, 0, false, 1000, "index out of range"},
        {"too little Material", "kitchen", origin, 0, false, price - 1, nullptr},
        {"no quarter turn", "kitchen", origin, 45, false, 1000, nullptr},
    };
    CBuildOrderCalls calls(World());
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new grid and a new stock for each case, so nothing left by one case can hide or cause
        // a failure in the next.
        SetGrid(OpenRowGrid());
        TestSupport::SetStock(m_orders.m_economy, ItemMaterial, c.material);
        m_asserts.Clear();
        const int32_t zones = Grid().GetZoneCount();
        EXPECT_EQ(calls.AddRoomBuildRequest(c.room.c_str(), kDungeon, c.cell, c.angle, c.instant), 0);
        EXPECT_EQ(m_asserts.Contains("index out of range"), c.assert != nullptr);
        EXPECT_TRUE(m_orders.m_aRequests.IsEmpty());
        EXPECT_EQ(m_orders.m_economy.GetMaterial(), c.material);
        EXPECT_TRUE(m_orders.m_crafter.GetOrders().IsEmpty());
        // Ids start at 1, so this shows that no refused order has used one up.
        EXPECT_EQ(m_orders.m_iNextId, 1);
        EXPECT_EQ(Grid().GetZoneCount(), zones);
        // Adds up the marked cells over the whole grid, to show that a refused order leaves no
        // marks behind.
        int32_t marked = 0;
        for (int32_t i = 0; i < Grid().GetCellCount(); ++i)
            marked += Grid().GetCell(i)->HasFlags(BuildMask | Wall | ExitRoomCellEnable) ? 1 : 0;
        EXPECT_EQ(marked, 0);
    }
    EXPECT_EQ(RoomEvents(), 0);
}

TEST_F(BuildOrderCallsTest, AWorkerBuildWhileASaveLoadsReusesTheOriginsZoneAndMakesNoRoom)
{
    CRoomBuildRequest& request = Ordered();
    const int16_t zone = Grid().AddZone();
    // Stands for the zone that a loaded grid already has at the origin. The build must take over
    // this zone and return its number, without adding another one.
    At(7, 6)->m_iZone = zone;
    const int32_t zones = Grid().GetZoneCount();
    m_host.m_bLoadingSave = true;
    Common::CLogCapture log;
    const uint16_t id = CBuildOrderCalls(World()).BuildRoom(kDungeon, request.GetRequestId());
    // Lowered right after the call so that the loading state covers the build alone.
    m_host.m_bLoadingSave = false;
    EXPECT_EQ(id, uint16_t(zone));
    EXPECT_EQ(Grid().GetZoneCount(), zones);
    EXPECT_EQ(World().GetDungeon(kDungeon)->GetRoom(id), nullptr);
    EXPECT_TRUE(request.IsDone());
    EXPECT_TRUE(log.Contains("Build room done"));
    // The game-event hub counts nothing while a save loads.
    EXPECT_EQ(FloorEvents(), 0);
    EXPECT_EQ(RoomEvents(), 0);
}

// A cell becomes floor when it is in the footprint, belongs to the room's zone and is navigable.
// Each case breaks one of these: no zone, a zoned cell at (3, 3) outside the footprint, or a
// closed cell at (8, 6).
TEST_F(BuildOrderCallsTest, WithoutFloorCellsTheOpenFootprintCellsOfTheRoomsZoneAreBuilt)
{
    // On open ground the commit lists no room cell: the floor is found in the footprint.
    std::string open;
    for (int y = 0; y < 15; ++y)
        open += std::string(15, '.') + "\n";
    struct SCase
    {
        const char* name;
        std::vector<std::pair<int, int>> zoned; // joined to the room's zone before the build
        std::vector<std::pair<int, int>> closed;
        std::vector<std::pair<int, int>> floor;
    };
    const std::vector<SCase> cases = {
        {"no zoned cell", {}, {}, {}},
        {"three zoned, one outside the room", {{6, 6}, {8, 6}, {6, 7}, {3, 3}}, {}, {{6, 6}, {8, 6}, {6, 7}}},
        {"the whole footprint",
         {{6, 6}, {7, 6}, {8, 6}, {6, 7}, {7, 7}, {8, 7}},
         {},
         {{6, 6}, {7, 6}, {8, 6}, {6, 7}, {7, 7}, {8, 7}}},
        {"a closed zoned cell", {{6, 6}, {8, 6}, {6, 7}}, {{8, 6}}, {{6, 6}, {6, 7}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetGrid(open);
        // The counter runs on from case to case, so each one is measured from its own start.
        const int32_t before = FloorEvents();
        CRoomBuildRequest request(&World(), kDungeon, true);
        ASSERT_TRUE(request.Commit(kDungeon, At(7, 6), false, true, false));
        // The case for the fallback only exists while both lists are empty, so the test stops here
        // if the commit found cells.
        ASSERT_TRUE(request.GetRoomCells().IsEmpty());
        ASSERT_TRUE(request.GetCellsLackingGround().IsEmpty());
        CBuildRequest::CellList zoned;
        for (const auto& [x, y] : c.zoned)
            zoned.Add(At(x, y));
        if (!zoned.IsEmpty())
            request.AssignZone(zoned, false);
        // Closed after the zone was assigned, so the cell keeps its zone and is left out only
        // because it cannot be walked on. The cast is needed because ~ widens the flags to int.
        for (const auto& [x, y] : c.closed)
            At(x, y)->m_uFlags = uint16_t(At(x, y)->m_uFlags & ~Navigable);
        request.BuildRoom(true, nullptr);
        EXPECT_EQ(RoomTiles(), int32_t(c.floor.size()));
        for (const auto& [x, y] : c.floor)
            EXPECT_EQ(At(x, y)->m_uTileType, Gfx::CGround::kRoomTile) << x << "," << y;
        // Divided by three and rounded down: 0, 3, 6 and 2 floor cells count as 0, 1, 2 and 0.
        EXPECT_EQ(FloorEvents() - before, int32_t(c.floor.size()) / 3);
    }
}
