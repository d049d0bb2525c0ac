// The dungeon base: its level loaded with the player's style, the ground and grid it takes
// over, its own octree, its rooms by id and its props, and elements created in it by number.
#include <gtest/gtest.h>

#include <cmath>

#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonFixture.h"
#include "Src/Actors/Dungeon/DungeonProps.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Database/Sheets/DataSheet_DungeonInfo.h"
#include "Src/Gfx/TexturedGround.h"
#include "Src/Level/ElementPlacement.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Level/LevelNodeElement.h"
#include "Src/Navigation/NavMap.h"
#include "Support/TempFolder.h"

using namespace Gnar;

namespace
{
class ActorDungeonTest : public DungeonTest::CDungeonLevelTest
{
protected:
    CActorRoom* NewRoom(int32_t type)
    {
        return new CActorRoom(World(), 1, "room", type, {0.0f, 0.0f, 0.0f, 1.0f}, {});
    }
};

TEST_F(ActorDungeonTest, PlayerDungeonsLoadTheirLevelWithTheirStyleAndTakeItsGroundOver)
{
    m_host.m_kSetups[0].m_uStyle = 1;
    m_host.m_kSetups[1].m_uStyle = 0;
    m_pSession->Init(Scenario(), 1, false);
    struct Case
    {
        int32_t index;
        const char* file;
        int32_t style;
        float x;
        float degrees;
    };
    for (const Case& c : {Case{1, "levels/dungeon_west.xml", 1, -6000.0f, 90.0f},
                          Case{2, "levels/dungeon_east.xml", 0, 6000.0f, 270.0f}})
    {
        const CActorDungeon* dungeon = World().GetDungeon(c.index);
        ASSERT_NE(dungeon, nullptr);
        const CLevelNodeDungeon* node = dungeon->GetLevelNode();
        ASSERT_NE(node, nullptr) << c.file;
        EXPECT_STREQ(node->GetName(), c.file);
        EXPECT_STREQ(node->GetFileName(), c.file);
        EXPECT_EQ(node->GetType(), CLevelNodeDungeon::kType);
        EXPECT_GT(node->GetChildren().Count(), 0) << "the level's nodes hang under the dungeon's node";
        EXPECT_EQ(node->GetGround(), nullptr) << "the dungeon took the ground over";
        const Gfx::CGround* ground = dungeon->GetGround();
        ASSERT_NE(ground, nullptr);
        ASSERT_TRUE(ground->IsTextured());
        EXPECT_EQ(static_cast<const Gfx::CTexturedGround*>(ground)->GetAppliedSet(), c.style)
            << "the style is the level's clan";
        ASSERT_NE(dungeon->GetGrid(), nullptr);
        EXPECT_GT(dungeon->GetGrid()->GetCellCount(), 0);
        EXPECT_EQ(ground->GetTranslation().x, c.x);
        EXPECT_EQ(dungeon->GetRotationDegrees(), static_cast<int32_t>(c.degrees));
        const Common::Vector3 turned = ground->GetRotation().RotateVector({1.0f, 0.0f, 0.0f});
        const float radians = c.degrees * 3.14159265f / 180.0f;
        EXPECT_NEAR(turned.x, std::cos(radians), 1e-5f);
        EXPECT_NEAR(turned.y, std::sin(radians), 1e-5f);

        // Its own octree, centred 6400 units along both axes of the dungeon and 7400 up.
        ASSERT_NE(dungeon->GetOctreeIndex(), 0);
        EXPECT_EQ(ground->GetOctreeIndex(), dungeon->GetOctreeIndex());
        const Gfx::CWorld::SOctree* octree = m_host.m_world.GetOctree(dungeon->GetOctreeIndex());
        ASSERT_NE(octree, nullptr);
        EXPECT_EQ(octree->m_fSize, 8192.0f);
        EXPECT_EQ(octree->m_iDepth, 4);
        const Common::Vector3 centre = ground->GetRotation().RotateVector({6400.0f, 6400.0f, 0.0f});
        EXPECT_NEAR(Common::FixedVector3::ToWorld(octree->m_centre.x), c.x + centre.x, 0.01f);
        EXPECT_NEAR(Common::FixedVector3::ToWorld(octree->m_centre.y), centre.y, 0.01f);
        EXPECT_NEAR(Common::FixedVector3::ToWorld(octree->m_centre.z), 7400.0f, 0.01f);
    }
    EXPECT_EQ(World().GetDungeon(0)->GetOctreeIndex(), 0) << "the central zone keeps the shared octree";
}

TEST_F(ActorDungeonTest, ADungeonWithoutSheetOrGroundFailsItsSetUp)
{
    InitWorld();
    CActorPlayerDungeon dungeon(World());
    EXPECT_FALSE(dungeon.CActorDungeon::Init(3, nullptr, 0));
    CDataSheet_DungeonInfo info;
    const char missing[] = "levels/missing.xml";
    info.LevelFile.Assign(missing, sizeof(missing) - 1);
    EXPECT_FALSE(dungeon.CActorDungeon::Init(3, &info, 0));
    EXPECT_EQ(dungeon.GetGround(), nullptr);
    EXPECT_TRUE(m_log.Contains("Dungeon 3: the level levels/missing.xml gave no ground"));
}

TEST_F(ActorDungeonTest, RoomsAreKeptByIdAndFoundByType)
{
    InitWorld();
    CActorDungeon& dungeon = *World().GetDungeon(1);
    dungeon.AddRoom(NewRoom(CActorRoom::kTypeSacrifice), 9);
    dungeon.AddRoom(NewRoom(4), 3);
    dungeon.AddRoom(NewRoom(CActorRoom::kTypeSacrifice), 5);
    CActorRoom* replaced = NewRoom(CActorRoom::kTypeSacrifice);
    dungeon.AddRoom(replaced, 3); // the room held under 3 is deleted
    EXPECT_EQ(dungeon.GetRoomCount(), 3);
    EXPECT_EQ(dungeon.GetRoom(3), replaced);
    EXPECT_EQ(replaced->GetId(), 3);
    EXPECT_EQ(dungeon.GetRoom(4), nullptr);

    Common::TArray<CActorRoom*> sacrifice;
    sacrifice.Add(nullptr); // appended after what the list holds
    dungeon.GetRoomsOfType(CActorRoom::kTypeSacrifice, sacrifice);
    ASSERT_EQ(sacrifice.Count(), 4);
    EXPECT_EQ(sacrifice[1]->GetId(), 3);
    EXPECT_EQ(sacrifice[2]->GetId(), 5);
    EXPECT_EQ(sacrifice[3]->GetId(), 9);
    Common::TArray<CActorRoom*> none;
    dungeon.GetRoomsOfType(7, none);
    EXPECT_TRUE(none.IsEmpty());

    m_host.m_sums.Clear();
    dungeon.AddSyncValues(m_host.m_sums);
    EXPECT_EQ(m_host.m_sums.m_aiValues[NetSyncCrcs::SYNC_DUNGEON], 1 + 3) << "index and room count";
    EXPECT_EQ(m_host.m_sums.m_aiValues[NetSyncCrcs::SYNC_CRC], 1 + 3);
    dungeon.AddKindId(2, 40);
    dungeon.AddKindId(3, 41);
    dungeon.DebugDump();
    EXPECT_TRUE(m_log.Contains("m_iDungeonId = 1, m_kRooms    = 3, iCharCount = 2, m_iOctreeIndex = " +
                               std::to_string(dungeon.GetOctreeIndex()) + ", "));
    dungeon.DeleteRooms();
    EXPECT_EQ(dungeon.GetRoomCount(), 0);
}

TEST_F(ActorDungeonTest, PropsAreFoundByTheirId)
{
    InitWorld();
    CActorDungeon& dungeon = *World().GetDungeon(2);
    dungeon.AddProp(new CDungeonProps(12, 2, 40, 90, "ladder"));
    dungeon.AddProp(new CDungeonProps(7, 2, 41, 0, "crate"));
    ASSERT_NE(dungeon.GetProp(7), nullptr);
    EXPECT_EQ(dungeon.GetProp(7)->GetName(), "crate");
    EXPECT_EQ(dungeon.GetProp(12)->GetCell(), 40);
    EXPECT_EQ(dungeon.GetProp(8), nullptr);
    dungeon.DeleteProps();
    EXPECT_EQ(dungeon.GetProp(7), nullptr);
}

TEST_F(ActorDungeonTest, AnElementCreatedInADungeonByNumberLinksToThatDungeonsGrid)
{
    InitWorld();
    const CActorDungeon& dungeon = *World().GetDungeon(1);
    const CNavMap& grid = *dungeon.GetGrid();
    const int32_t children = dungeon.GetLevelNode()->GetChildren().Count();
    // A point at the middle of cell (3, 4) of the dungeon's grid.
    const Common::FixedVector3 centre = grid.CellToPosition(3, 4);
    const Common::Vector3 at{Common::FixedVector3::ToWorld(centre.x), Common::FixedVector3::ToWorld(centre.y),
                             0.0f};
    TestSupport::WriteFile(m_folder.DataPath("traps/point.xml"),
                           "<Element><Props><Objects><LevelNode Type=\"30\"><Name>p</Name>"
                           "<Position X=\"0\" Y=\"0\" Z=\"0\"/><Orientation X=\"0\" Y=\"0\" Z=\"0\" W=\"1\"/>"
                           "<Interest>5</Interest></LevelNode></Objects></Props></Element>");
    CLevelNodeElement* element =
        CreateElementInDungeon(World(), 1, "traps/point.xml", dungeon.GetGround()->GetRotation(), at);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetParent(), dungeon.GetLevelNode());
    EXPECT_EQ(dungeon.GetLevelNode()->GetChildren().Count(), children + 1);
    ASSERT_EQ(element->GetInterestLinks().Count(), 1);
    EXPECT_EQ(element->GetInterestLinks()[0].m_iInterest, 5);
    EXPECT_EQ(element->GetInterestLinks()[0].m_iCell, grid.GetCellIndex(*grid.GetCellAt(3, 4)));

    EXPECT_EQ(CreateElementInDungeon(World(), 9, "traps/point.xml", {0.0f, 0.0f, 0.0f, 1.0f}, at), nullptr);
    EXPECT_TRUE(m_log.Contains("No dungeon 9 to place the element in"));
}
} // namespace

namespace
{
TEST_F(ActorDungeonTest, TheBaseKeepsNoGateway)
{
    InitWorld();
    CActorDungeon& central = *World().GetDungeon(0);
    central.SetGateway(4);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"pure virtual"});
    EXPECT_FALSE(central.HasGateway(false));
    EXPECT_EQ(central.GetGatewayCell(), -1) << "no cell: the path finder goes no further";
    EXPECT_FALSE(central.IsPlayerInGame(0, 1));
}
} // namespace
