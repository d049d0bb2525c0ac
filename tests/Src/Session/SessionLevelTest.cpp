// A world started on a level: the level registers a room prefab for every room sheet with a
// prefab file and an element prefab for every trap sheet with a model, before the dungeons load.
#include <gtest/gtest.h>

#include <string>

#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonFixture.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Database/Sheets/DataSheet_Room.h"
#include "Src/Database/Sheets/DataSheet_Trap.h"
#include "Src/Level/LevelNodeElement.h"
#include "Src/Level/LevelNodeRoom.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Request/Build/RoomBuildRequest.h"
#include "Support/EconomyStock.h"

using namespace Gnar;

namespace
{
class SessionLevelTest : public DungeonTest::CDungeonLevelTest
{
protected:
    // Every player dungeon of the running world can pay for any room; each room the level
    // registers then has some cell and angle its check admits in each of them.
    void ExpectEveryRoomPlaceableInEveryPlayerDungeon()
    {
        for (int8_t dungeon = 1; dungeon <= World().GetPlayerCount(); ++dungeon)
            TestSupport::SetStock(World().GetPlayerDungeon(dungeon)->GetEconomy(), ItemMaterial, 1000);
        ASSERT_GE(m_level.GetRoomPrefabs().Count(), 8);
        for (int32_t room = 0; room < m_level.GetRoomPrefabs().Count(); ++room)
            for (int8_t dungeon = 1; dungeon <= World().GetPlayerCount(); ++dungeon)
            {
                // A gateway stands where the central zone's level puts it: no player builds one.
                if (m_level.GetRoomPrefabs().GetAt(room)->GetRoomType() == CActorRoom::kTypeGateway)
                    continue;
                const CNavMap& grid = *World().GetDungeon(dungeon)->GetGrid();
                int32_t found = 0;
                for (const int32_t angle : {0, 90, 180, 270})
                {
                    const CRoomBuildRequest order(&World(), dungeon, angle, room);
                    for (int32_t cell = 0; cell < grid.GetCellCount(); ++cell)
                        found += order.CheckPlacement(dungeon, &grid.GetCells()[cell]) ? 1 : 0;
                }
                EXPECT_GT(found, 0) << m_level.GetRoomPrefabs().GetAt(room)->GetRegistrationName()
                                    << " in dungeon " << int(dungeon);
            }
        EXPECT_EQ(m_asserts.Count(), 0u);
    }
};

TEST_F(SessionLevelTest, StartingAWorldRegistersTheLevelsPrefabsInSheetOrder)
{
    ASSERT_EQ(m_level.GetRoomPrefabs().Count(), 0);
    InitWorld();
    Common::TArray<CDataSheet_Room*> rooms;
    m_manager.CollectRoomSheets(rooms);
    int32_t index = 0;
    for (const CDataSheet_Room* sheet : rooms)
    {
        if (!sheet || sheet->PrefabFile.IsNull() || !*sheet->PrefabFile.Get())
            continue;
        EXPECT_EQ(m_level.FindRoomIndex(sheet->GetName()), index) << sheet->GetName();
        const CLevelNodeRoom* prefab = m_level.GetRoomPrefabs().GetAt(index);
        ASSERT_NE(prefab, nullptr);
        EXPECT_EQ(prefab->GetRoomType(), sheet->RoomType);
        ++index;
    }
    EXPECT_GE(index, 1);
    EXPECT_EQ(m_level.GetRoomPrefabs().Count(), index);
    EXPECT_GE(m_level.FindRoomIndex("kitchen.room"), 0);

    Common::TArray<CDataSheet_Trap*> traps;
    m_manager.CollectTrapSheets(traps);
    for (const CDataSheet_Trap* sheet : traps)
    {
        if (sheet && !sheet->ModelFile.IsNull() && *sheet->ModelFile.Get())
        {
            EXPECT_NE(m_level.FindElementPrefab(sheet->GetName()), nullptr) << sheet->GetName();
        }
    }
    // The dungeons still stand on their levels.
    EXPECT_NE(World().GetPlayerDungeon(1)->GetGround(), nullptr);
}
// The sample dungeons have room for every sample room: each room the level registers has a
// placement, at some angle, that its own check admits in each player dungeon of the sample
// scenario.
TEST_F(SessionLevelTest, EverySampleRoomHasAPlacementInEverySampleDungeon)
{
    InitWorld();
    ASSERT_GE(World().GetPlayerCount(), 2);
    ExpectEveryRoomPlaceableInEveryPlayerDungeon();
}

// The same in the four dungeons of the four-player sample scenario, its two levels of its own
// included.
TEST_F(SessionLevelTest, EverySampleRoomHasAPlacementInEachOfTheFourDungeons)
{
    m_host.m_iMembers = 4;
    for (int slot = 2; slot < 4; ++slot)
    {
        m_host.m_kSetups[size_t(slot)].m_iMemberId = 11 * (slot + 1);
        m_host.m_kSetups[size_t(slot)].m_uTeam = uint8_t(slot + 1);
        m_host.m_kSetups[size_t(slot)].m_uTeamColour = uint8_t(slot);
    }
    const auto* scenario = GetSheet<CDataSheet_Scenario>(&m_manager, "FourDungeons.scenario");
    ASSERT_NE(scenario, nullptr);
    ASSERT_TRUE(World().Init(scenario, 1, false));
    ASSERT_EQ(World().GetPlayerCount(), 4);
    ExpectEveryRoomPlaceableInEveryPlayerDungeon();
}
} // namespace
