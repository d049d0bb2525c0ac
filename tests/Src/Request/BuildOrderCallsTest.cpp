// The build orders' script calls: their answers for unknown workers, dungeons and orders, worker
// registration and release, the cells handed to a worker, holding orders back, adding a room
// from a script, and a worker-driven build from the order to the finished room.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RoomBuildFixture.h"
#include "Common/Crc32.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/GameEventCounters.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Room.h"
#include "Src/Request/Build/BuildOrderCalls.h"
#include "Src/Request/Build/HallBuildRequest.h"
#include "Src/Request/Build/RoomBuildRequest.h"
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
    CListedOrder(CActorSession* session, int32_t id) : CBuildRequest(session)
    {
        SetDungeon(1);
        SetRequestId(id);
    }
    int32_t GetNextCellsToDig(uint16_t, CellList& cells) override
    {
        for (CNavCell* cell : m_cells)
            cells.Add(cell);
        return m_iAnswer;
    }

    std::vector<CNavCell*> m_cells;
    int32_t m_iAnswer = -1;
};

std::vector<int32_t> Values(const CBuildOrderCalls::IndexList& list)
{
    return std::vector<int32_t>(list.begin(), list.end());
}

class BuildOrderCallsTest : public BuildTest::CRoomBuildTest
{
protected:
    CDataSheet_Room* Sheet() { return GetSheet<CDataSheet_Room>(&m_manager, "kitchen.room"); }
    int32_t Index(int32_t x, int32_t y) { return Grid().GetCellIndex(*At(x, y)); }
    uint16_t Worker(int32_t x = 2, int32_t y = 6)
    {
        CActorCharacter* worker = World().SpawnCharacter(kDungeon, Index(x, y), "Imp.character", 0, 0, 0);
        EXPECT_NE(worker, nullptr);
        return worker ? worker->GetId() : 0;
    }
    CListedOrder& Listed(int32_t id)
    {
        auto order = std::make_unique<CListedOrder>(&World(), id);
        CListedOrder& listed = *order;
        m_orders.AddRequest(std::move(order));
        return listed;
    }
    int32_t FloorEvents() { return m_counters.GetRow(2)[0].m_iTotal; }
    int32_t RoomEvents() { return m_counters.GetRow(2)[1].m_iTotal; }
};
} // namespace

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
        EXPECT_EQ(calls.GetRequestStartCell(c.worker, c.requestId), 0);
        EXPECT_EQ(calls.GetRequestEndCell(c.worker, c.requestId), 0);
        calls.UnregisterWorker(c.worker);
    }
    EXPECT_EQ(request.GetWorker(), 0);
    EXPECT_EQ(request.GetDirectionX(), 0);
    EXPECT_FALSE(request.IsTempUnavailable());
}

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
        EXPECT_FALSE(log.Contains("Build room"));
    }
    EXPECT_FALSE(request.IsDone());
    EXPECT_FALSE(request.IsTempUnavailable());
    EXPECT_FALSE(request.IsWaitingForBomb());
    EXPECT_FLOAT_EQ(request.GetLastGameTime(), 0.0f);
    EXPECT_EQ(RoomTiles(), 0);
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
    EXPECT_EQ(calls.GetRequestStartCell(first, id), Index(6, 6));
    EXPECT_EQ(calls.GetRequestEndCell(first, id), Index(7, 6));
    EXPECT_FALSE(calls.RegisterWorker(second, id));
    EXPECT_EQ(request.GetWorker(), first);
    EXPECT_FALSE(calls.RegisterWorker(first, id));
    EXPECT_EQ(request.GetWorker(), first);
}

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
    EXPECT_EQ(b.GetWorker(), other);
    EXPECT_TRUE(b.IsTempUnavailable());
    EXPECT_EQ(b.GetDigPath().Count(), 1);
}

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
        size_t nullCells;
    };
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
        m_asserts.Clear();
        order.m_cells = c.cells;
        order.m_iAnswer = c.answer;
        EXPECT_EQ(Values(calls.GetNextCellToDig(worker, 5)), c.expected);
        const std::vector<std::string> messages = m_asserts.Messages();
        EXPECT_EQ(messages, std::vector<std::string>(c.nullCells, "Retrieved cell is NULL"));
    }
}

TEST_F(BuildOrderCallsTest, OrdersAreHeldBackByDungeonIndex)
{
    SetGrid(LeftBlockGrid());
    // Characters 1 and 2 live in dungeon 1: the dungeon index 2 still means dungeon 2.
    const uint16_t one = Worker();
    const uint16_t two = Worker(3, 6);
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

    // Every order of a player dungeon, only for 1 to the player count.
    const int32_t players = World().GetPlayerCount();
    ASSERT_GE(players, 1);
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
    EXPECT_EQ(FloorEvents(), 0);
    EXPECT_EQ(RoomEvents(), 0);

    // Not instant: 0, a paid order with its id and build timer, its vestibule ordered first.
    SetGrid(OpenRowGrid());
    const int32_t next = m_orders.m_iNextId;
    EXPECT_EQ(calls.AddRoomBuildRequest("kitchen", kDungeon, Index(7, 6), 0, false), 0);
    EXPECT_EQ(m_orders.m_economy.GetMaterial(), material - Sheet()->Price);
    ASSERT_EQ(m_orders.m_aRequests.Count(), 2);
    auto* hall = dynamic_cast<CHallBuildRequest*>(m_orders.m_aRequests[0]);
    auto* order = dynamic_cast<CRoomBuildRequest*>(m_orders.m_aRequests[1]);
    ASSERT_NE(hall, nullptr);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->GetRequestId(), next);
    EXPECT_EQ(hall->GetParentRequestId(), next);
    EXPECT_EQ(order->GetOriginCell(), At(7, 6));
    EXPECT_EQ(order->GetAngle(), 0);
    EXPECT_NE(order->GetGhost(), nullptr);
    EXPECT_TRUE(At(6, 6)->HasFlags(BuildRoomValidated));
    EXPECT_NE(m_orders.m_crafter.FindOrderByRequest(next), nullptr);
}
