// The room order's worker side: availability, registration's dig direction, the build timer,
// zoning and ground of dug cells, and the clearing of its cell marks.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "BuildOrderFixture.h"
#include "Src/Request/Build/RoomBuildRequest.h"
#include "Support/EconomyStock.h"

using namespace Gnar;

namespace
{
// 15 x 15 rock with an open block at columns x0..x1 of rows y0..y1.
std::string BlockGrid(int x0, int x1, int y0, int y1)
{
    std::string text;
    for (int y = 0; y < 15; ++y)
    {
        for (int x = 0; x < 15; ++x)
            text += (x >= x0 && x <= x1 && y >= y0 && y <= y1) ? '.' : '#';
        text += "\n";
    }
    return text;
}

template <typename T> Common::TArray<T> ListOf(std::initializer_list<T> items)
{
    Common::TArray<T> list;
    for (const T& item : items)
        list.Add(item);
    return list;
}

class RoomWorkerTest : public BuildTest::CBuildOrderTest
{
protected:
    void SetUp() override
    {
        CBuildOrderTest::SetUp();
        AddPrefab(RoomTest::kTestRoomInfos, "kitchen.room", 4);
        TestSupport::SetStock(m_orders.m_economy, ItemMaterial, 1000);
    }
    std::unique_ptr<CRoomBuildRequest> Committed(int32_t x, int32_t y, bool instant = false)
    {
        auto request = std::make_unique<CRoomBuildRequest>(&World(), kDungeon, true);
        EXPECT_TRUE(request->Commit(kDungeon, At(x, y), true, instant, false));
        return request;
    }
};
} // namespace

// The room (7, 6) has its room cells at x 6..8 of rows 6 and 7; open ground to its left.
TEST_F(RoomWorkerTest, RegistrationTakesTheDirectionFromAnOpenCellTwoFromAWall)
{
    struct SCase
    {
        int x0; // first open column; the block ends at column 5, next to the room
        int dx, dy;
    };
    // A block five wide has a cell two from its walls next to (5, 6); a one-wide corridor has
    // none, so the direction stays unset and the walk is not started.
    const SCase cases[] = {{1, 1, 0}, {5, 0, 0}};
    for (const SCase& c : cases)
    {
        SetGrid(BlockGrid(c.x0, 5, 3, 10));
        auto request = Committed(7, 6);
        request->RegisterWorker(7);
        EXPECT_EQ(request->GetDirectionX(), c.dx) << c.x0;
        EXPECT_EQ(request->GetDirectionY(), c.dy) << c.x0;
        if (c.dx != 0)
        {
            EXPECT_EQ(request->GetCurrentCell(), At(6, 6));
            EXPECT_EQ(request->GetStartCell(), At(6, 6));
            EXPECT_EQ(request->GetEndCell(), At(7, 6));
        }
        else
        {
            EXPECT_EQ(request->GetCurrentCell(), nullptr);
            EXPECT_EQ(request->GetStartCell(), At(7, 6));
            EXPECT_EQ(request->GetEndCell(), nullptr);
        }
    }
}

TEST_F(RoomWorkerTest, AvailableWhileIdleAndTouchingOpenGround)
{
    struct SCase
    {
        const char* name;
        int x1;    // last open column of the block
        int state; // 0 idle, 1 has a worker, 2 done, 3 waits for a bomb, 4 temporarily off
        bool available;
    };
    const SCase cases[] = {
        {"touching", 5, 0, true}, {"apart", 3, 0, false}, {"worker", 5, 1, false},
        {"done", 5, 2, false},    {"bomb", 5, 3, false},  {"off", 5, 4, false},
    };
    for (const SCase& c : cases)
    {
        SetGrid(BlockGrid(1, c.x1, 3, 10));
        auto request = Committed(7, 6);
        if (c.state == 1)
            request->SetWorker(3);
        if (c.state == 2)
            request->SetDone(true);
        if (c.state == 3)
            request->SetWaitingForBomb(true);
        if (c.state == 4)
            request->SetTempUnavailable(true);
        EXPECT_EQ(request->IsAvailable(uint16_t(0)), c.available) << c.name;
        EXPECT_EQ(request->IsTempUnavailable(), !c.available) << c.name;
    }
}

TEST_F(RoomWorkerTest, AStartedWalkStaysAvailableWithoutOpenNeighbours)
{
    SetGrid(BlockGrid(1, 5, 3, 10));
    auto request = Committed(7, 6);
    request->RegisterWorker(7);
    ASSERT_NE(request->GetCurrentCell(), nullptr);
    for (int y = 3; y <= 10; ++y)
        At(5, y)->m_uFlags = uint16_t(At(5, y)->m_uFlags & ~Navigable);
    EXPECT_TRUE(request->IsAvailable(uint16_t(0)));
    // The walk at its end cell hands the end cell's index with no cells.
    request->SetCurrentCell(request->GetEndCell());
    CBuildRequest::CellList cells;
    EXPECT_EQ(request->GetNextCellsToDig(7, cells), Grid().GetCellIndex(*At(7, 6)));
    EXPECT_EQ(cells.Count(), 0);
}

TEST_F(RoomWorkerTest, TheFirstBuildTimeUpdateOnlyNotifies)
{
    SetGrid(BlockGrid(1, 5, 3, 10));
    auto request = Committed(7, 6);
    const float full = request->GetRemainingBuildTime();
    ASSERT_GT(full, 3.0f);
    World().Step(500.0f);
    const float t1 = World().GetGameTime();
    ASSERT_GT(t1, 0.0f);
    EXPECT_FLOAT_EQ(request->UpdateBuildTime(), full);
    const CCraft* order = m_orders.m_crafter.FindRoomBuild(request->GetRequestId());
    ASSERT_NE(order, nullptr);
    EXPECT_TRUE(order->m_iExtraB == 1) << "the build has started";
    World().Step(1500.0f);
    const float t2 = World().GetGameTime();
    EXPECT_NEAR(request->UpdateBuildTime(), full - (t2 - t1), 1e-4f);
    EXPECT_FLOAT_EQ(request->GetLastGameTime(), t2);
    // A worker registering again (direction already chosen) restarts with a notice only.
    request->RegisterWorker(7);
    request->RegisterWorker(7);
    EXPECT_FLOAT_EQ(request->GetLastGameTime(), 0.0f);
    const float left = request->GetRemainingBuildTime();
    World().Step(1000.0f);
    EXPECT_FLOAT_EQ(request->UpdateBuildTime(), left);
}

TEST_F(RoomWorkerTest, DugCellsJoinOneNewZoneAndBecomeFloor)
{
    SetGrid(BlockGrid(1, 5, 3, 10));
    auto request = Committed(7, 6);
    ASSERT_EQ(request->GetRoomId(), CRoomBuildRequest::kNoRoomId);
    const int32_t zones = Grid().GetZoneCount();
    CBuildRequest::CellList first = ListOf<CNavCell*>({At(6, 6)});
    request->AssignZone(first, false);
    const uint16_t id = request->GetRoomId();
    ASSERT_NE(id, CRoomBuildRequest::kNoRoomId);
    EXPECT_EQ(Grid().GetZoneCount(), zones + 1);
    CBuildRequest::CellList next = ListOf<CNavCell*>({At(8, 6), At(6, 7)});
    request->AssignZone(next, true);
    EXPECT_EQ(request->GetRoomId(), id);
    EXPECT_EQ(Grid().GetZoneCount(), zones + 1);
    for (CNavCell* cell : {At(6, 6), At(8, 6), At(6, 7)})
        EXPECT_EQ(cell->m_iZone, int16_t(id));
    EXPECT_NE(At(8, 7)->m_iZone, int16_t(id));

    // The ground opens the dug cells, not the room's wall (7, 7).
    Gfx::CGround& ground = *World().GetDungeon(kDungeon)->GetGround();
    const Gfx::CGround::SBuildRecord record{300.0f, 600.0f, &ground, &Grid()};
    const CBuildRequest::IndexList dug =
        ListOf<int32_t>({Grid().GetCellIndex(*At(6, 6)), Grid().GetCellIndex(*At(7, 7))});
    CBuildRequest::IndexList changed;
    request->UpdateGround(record, dug, changed);
    ASSERT_EQ(changed.Count(), 1);
    EXPECT_EQ(changed[0], Grid().GetCellIndex(*At(6, 6)));
    EXPECT_TRUE(At(6, 6)->IsNavigable());
    EXPECT_EQ(At(6, 6)->m_uTileType, Gfx::CGround::kFloorTile);
    EXPECT_FALSE(At(7, 7)->IsNavigable());
}

// The cells a room order's dig opens are marked dug for a second of simulation steps: the
// dungeon's step counts the marks down, 50 ms a step, the same on every peer.
TEST_F(RoomWorkerTest, DugCellsStayMarkedForTwentySteps)
{
    SetGrid(BlockGrid(1, 5, 3, 10));
    auto request = Committed(7, 6);
    Gfx::CGround& ground = *World().GetDungeon(kDungeon)->GetGround();
    const Gfx::CGround::SBuildRecord record{300.0f, 600.0f, &ground, &Grid()};
    CBuildRequest::IndexList changed;
    request->UpdateGround(record, ListOf<int32_t>({Grid().GetCellIndex(*At(6, 6))}), changed);
    ASSERT_EQ(changed.Count(), 1);
    CActorDungeon& dungeon = *World().GetDungeon(kDungeon);
    for (int step = 1; step <= 19; ++step)
    {
        dungeon.Step(50.0f);
        ASSERT_TRUE(At(6, 6)->HasFlags(Digged)) << "step " << step;
    }
    // A frame of the dungeon leaves the marks alone.
    dungeon.Update(5000.0f);
    EXPECT_TRUE(At(6, 6)->HasFlags(Digged));
    dungeon.Step(50.0f);
    EXPECT_FALSE(At(6, 6)->HasFlags(Digged));
    EXPECT_EQ(Grid().GetDugMarks().Count(), 0);
}

TEST_F(RoomWorkerTest, MarksAreClearedOnTheRoomsZoneUnlessASaveLoads)
{
    for (const bool loading : {false, true})
    {
        SetGrid(BlockGrid(1, 5, 3, 10));
        auto request = Committed(7, 6);
        CBuildRequest::CellList zoned = ListOf<CNavCell*>({At(6, 6), At(8, 6)});
        request->AssignZone(zoned, false);
        m_host.m_bLoadingSave = loading;
        request.reset();
        m_host.m_bLoadingSave = false;
        EXPECT_EQ(At(6, 6)->HasFlags(BuildRoomValidated), loading);
        EXPECT_EQ(At(8, 6)->HasFlags(BuildRoomValidated), loading);
        // Not in the room's zone: kept.
        EXPECT_TRUE(At(6, 7)->HasFlags(BuildRoomValidated));
        EXPECT_TRUE(At(7, 7)->HasFlags(Wall));
    }
}

TEST_F(RoomWorkerTest, ClearAllMarksTakesWallsAndMarksOfEveryFootprintCell)
{
    for (const bool loading : {false, true})
    {
        SetGrid(BlockGrid(1, 5, 3, 10));
        auto request = Committed(7, 6);
        At(8, 7)->m_uFlags = uint16_t(At(8, 7)->m_uFlags | ExitRoomCellEnable | ExitRoomCellValue2);
        m_host.m_bLoadingSave = loading;
        request->ClearAllMarks();
        m_host.m_bLoadingSave = false;
        EXPECT_EQ(At(7, 7)->HasFlags(Wall), loading);
        EXPECT_EQ(At(6, 6)->HasFlags(BuildRoomValidated), loading);
        EXPECT_EQ(At(8, 7)->HasFlags(ExitRoomCellMask), loading);
        EXPECT_EQ(At(8, 7)->HasFlags(BuildRoomValidated), loading);
        // Cells off the footprint keep theirs: the exit line beyond the gateway.
        EXPECT_TRUE(At(7, 2)->HasFlags(ExitRoomCellEnable));
    }
}
