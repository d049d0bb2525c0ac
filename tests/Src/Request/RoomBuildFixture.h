// A fixture for building ordered rooms: the build-order fixture with the test room registered as
// "kitchen.room" (room type 4), Material to pay for it, the dungeon's counters of the floor
// (2, 12) and room-built (2, 13) game events, and a paid order of it beside open ground.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "BuildOrderFixture.h"
#include "Src/Actors/Dungeon/AchievementRowsFixture.h"
#include "Src/Request/Build/RoomBuildRequest.h"
#include "Support/EconomyStock.h"

namespace BuildTest
{
class CRoomBuildTest : public CBuildOrderTest
{
protected:
    // 15 x 15 rock, open at x 1..5 of rows 3..10, left of the room on (7, 6).
    static std::string LeftBlockGrid()
    {
        std::string text;
        for (int y = 0; y < 15; ++y)
        {
            for (int x = 0; x < 15; ++x)
                text += (x >= 1 && x <= 5 && y >= 3 && y <= 10) ? '.' : '#';
            text += "\n";
        }
        return text;
    }

    void SetUp() override
    {
        CBuildOrderTest::SetUp();
        AddPrefab(RoomTest::kTestRoomInfos, "kitchen.room", 4);
        TestSupport::SetStock(m_orders.m_economy, Gnar::ItemMaterial, 1000);
        m_counters.Add(2, 12, 0, 100000, false);
        m_counters.Add(2, 13, 0, 100000, true);
        m_counters.Attach(World(), kDungeon);
    }
    // A paid room order on (7, 6) of the left-block grid, in the dungeon's request list.
    Gnar::CRoomBuildRequest& Ordered()
    {
        SetGrid(LeftBlockGrid());
        auto request = std::make_unique<Gnar::CRoomBuildRequest>(&World(), kDungeon, true);
        EXPECT_TRUE(request->Commit(kDungeon, At(7, 6), true, false, false));
        Gnar::CRoomBuildRequest& ordered = *request;
        m_orders.AddRequest(std::move(request));
        return ordered;
    }
    // The cells that got the room's floor tile.
    int32_t RoomTiles()
    {
        int32_t count = 0;
        for (int32_t i = 0; i < Grid().GetWidth() * Grid().GetHeight(); ++i)
            count += Grid().GetCell(i)->m_uTileType == Gnar::Gfx::CGround::kRoomTile ? 1 : 0;
        return count;
    }

    DungeonTest::CTestAchievements m_counters;
};
} // namespace BuildTest
