// A world started on a level: the level registers a room prefab for every room sheet with a
// prefab file and an element prefab for every trap sheet with a model, before the dungeons load.
#include <gtest/gtest.h>

#include <string>

#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonFixture.h"
#include "Src/Database/Sheets/DataSheet_Room.h"
#include "Src/Database/Sheets/DataSheet_Trap.h"
#include "Src/Level/LevelNodeElement.h"
#include "Src/Level/LevelNodeRoom.h"

using namespace Gnar;

namespace
{
class SessionLevelTest : public DungeonTest::CDungeonLevelTest
{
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
} // namespace
