// Building a committed room order: the workers' build call, the room's marks, zone, floor and
// actor, the completion's cells, the game events and log lines, and a build during a save load.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Common/Crc32.h"
#include "RoomBuildFixture.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Request/Build/BuildOrderCalls.h"
#include "Src/Request/Build/RoomBuildRequest.h"
#include "Support/LogCapture.h"

using namespace Gnar;

namespace
{
class RoomBuildTest : public BuildTest::CRoomBuildTest
{
};
} // namespace

TEST_F(RoomBuildTest, TheBuildCallBuildsTheRoomAndCompletesIt)
{
    CRoomBuildRequest& request = Ordered();
    const int32_t requestId = request.GetRequestId();
    ASSERT_NE(m_orders.m_crafter.FindRoomBuild(requestId), nullptr);
    const int32_t zones = Grid().GetZoneCount();
    Common::CLogCapture log;
    const uint16_t id = CBuildOrderCalls(World()).BuildRoom(kDungeon, requestId);
    ASSERT_NE(id, 0);
    ASSERT_NE(id, CRoomBuildRequest::kNoRoomId);
    EXPECT_EQ(request.GetRoomId(), id);
    EXPECT_EQ(Grid().GetZoneCount(), zones + 1);
    const std::vector<std::string> expected = {"Build room ordered", "Entering PostBuildRoom",
                                               "PostBuildRoom ok", "Build room done"};
    EXPECT_EQ(log.Lines(), expected);
    EXPECT_TRUE(request.IsDone());
    // The build timer of the player dungeon's order is gone.
    EXPECT_EQ(m_orders.m_crafter.FindRoomBuild(requestId), nullptr);

    // The floor: the five room cells and the five exit cells get the room tile; one event of
    // a third of them, and one of the room under its name's checksum.
    EXPECT_EQ(RoomTiles(), 10);
    EXPECT_EQ(m_counters.GetRow(2)[0]->m_iValue, 3);
    ASSERT_EQ(m_counters.GetRow(2)[1]->m_aKeys.Count(), 1);
    EXPECT_EQ(m_counters.GetRow(2)[1]->m_aKeys[0], Common::Crc32String("kitchen.room", 0xFFFFFFFFu));
    EXPECT_EQ(m_counters.GetRow(2)[1]->m_iValue, 1);

    // Cells opening after the build are open and in the room's zone; the wall stays shut; the
    // door row is not zoned.
    for (const auto& [x, y] : {std::pair{6, 6}, {7, 6}, {8, 6}, {6, 7}, {8, 7}})
    {
        EXPECT_TRUE(At(x, y)->IsNavigable()) << x << "," << y;
        EXPECT_EQ(At(x, y)->m_iZone, int16_t(id)) << x << "," << y;
    }
    EXPECT_TRUE(At(7, 7)->HasFlags(Wall));
    EXPECT_FALSE(At(7, 7)->IsNavigable());
    EXPECT_NE(At(7, 7)->m_iZone, int16_t(id));
    EXPECT_NE(At(7, 5)->m_iZone, int16_t(id));
    // Wall distances were recomputed around the opened room: (7, 6), in the rock before, is
    // now open next to the door row.
    EXPECT_EQ(At(7, 6)->m_uWallDistance, 1);
    EXPECT_EQ(World().GetDungeon(kDungeon)->GetGround()->GetDirtyChunkCount(), 0);

    // The room actor of the prefab, under the room id, activated.
    const CActorRoom* room = World().GetDungeon(kDungeon)->GetRoom(id);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->GetSheetName(), "kitchen.room");
    EXPECT_EQ(room->GetRoomType(), 4);
    const std::vector<std::string> activated = m_host.Names("Room::Activate");
    EXPECT_EQ(activated.size(), 1u);
}

TEST_F(RoomBuildTest, AnUnknownRequestBuildsNothing)
{
    CRoomBuildRequest& request = Ordered();
    Common::CLogCapture log;
    EXPECT_EQ(CBuildOrderCalls(World()).BuildRoom(kDungeon, request.GetRequestId() + 7), 0);
    EXPECT_FALSE(log.Contains("Build room"));
    EXPECT_FALSE(request.IsDone());
    EXPECT_EQ(RoomTiles(), 0);
    EXPECT_NE(m_orders.m_crafter.FindRoomBuild(request.GetRequestId()), nullptr);
}

TEST_F(RoomBuildTest, WhileASaveLoadsTheOriginsZoneIsReusedAndNoActorMade)
{
    CRoomBuildRequest& request = Ordered();
    const int16_t zone = Grid().AddZone();
    At(7, 6)->m_iZone = zone;
    const int32_t zones = Grid().GetZoneCount();
    m_host.m_bLoadingSave = true;
    const uint16_t id = request.BuildRoom(false, nullptr);
    m_host.m_bLoadingSave = false;
    EXPECT_EQ(id, uint16_t(zone));
    EXPECT_EQ(Grid().GetZoneCount(), zones);
    EXPECT_EQ(World().GetDungeon(kDungeon)->GetRoom(id), nullptr);
    EXPECT_TRUE(request.IsDone());
    // Without the event flag no game event is counted.
    EXPECT_EQ(m_counters.GetRow(2)[0]->m_iValue, 0);
    EXPECT_EQ(m_counters.GetRow(2)[1]->m_iValue, 0);
}

TEST_F(RoomBuildTest, ACellLackingGroundJoinsTheFloorOnceDugAndTiled)
{
    struct SCase
    {
        bool tiled;
        bool dug;
        int32_t floor;
    };
    // The room's wall (7, 7) had no ground at commit.
    const SCase cases[] = {{true, true, 11}, {true, false, 10}, {false, true, 10}};
    for (const SCase& c : cases)
    {
        SetGrid(LeftBlockGrid());
        At(7, 7)->m_uTileType = 255;
        auto request = std::make_unique<CRoomBuildRequest>(&World(), kDungeon, true);
        ASSERT_TRUE(request->Commit(kDungeon, At(7, 6), false, true, false));
        ASSERT_EQ(request->GetCellsLackingGround().Count(), 1);
        if (c.tiled)
            At(7, 7)->m_uTileType = Gfx::CGround::kFloorTile;
        if (c.dug)
            Grid().MarkDigged(7, 7);
        request->BuildRoom(false, nullptr);
        EXPECT_EQ(RoomTiles(), c.floor) << c.tiled << c.dug;
        EXPECT_EQ(At(7, 7)->m_uTileType == Gfx::CGround::kRoomTile, c.floor == 11) << c.tiled << c.dug;
    }
}

TEST_F(RoomBuildTest, APrefabWithoutANameIsBuiltWithoutAnActor)
{
    AddPrefab(RoomTest::kTestRoomInfos, "", 4);
    SetGrid(LeftBlockGrid());
    CRoomBuildRequest request(&World(), kDungeon, true);
    request.SwitchToRoomIndex(1);
    ASSERT_NE(request.GetPrefab(), nullptr);
    ASSERT_TRUE(request.Commit(kDungeon, At(7, 6), false, true, false));
    const uint16_t id = request.BuildRoom(true, nullptr);
    EXPECT_EQ(World().GetDungeon(kDungeon)->GetRoom(id), nullptr);
    EXPECT_TRUE(At(6, 6)->IsNavigable());
    EXPECT_EQ(At(6, 6)->m_iZone, int16_t(id));
    EXPECT_EQ(m_counters.GetRow(2)[1]->m_aKeys.Count(), 1);
    EXPECT_EQ(m_counters.GetRow(2)[1]->m_aKeys[0], Common::Crc32String("", 0xFFFFFFFFu));
}
