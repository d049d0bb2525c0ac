// Rooms and files: a room reads its own file unless a prefab of that file exists, a save
// skips the rooms of room sheets, and level files load from the data folder.
#include <gtest/gtest.h>

#include <string>

#include "Src/Database/SheetClassFixture.h"
#include "Src/Level/Level.h"
#include "Src/Level/LevelNodeElement.h"
#include "Src/Level/LevelNodeGroup.h"
#include "Src/Level/LevelNodeRoom.h"
#include "Src/SaveManager/SaveManager.h"
#include "tools/sheets/SheetDatabases.h"

using namespace Gnar;

namespace
{
// The bench is at X 50 in the room's own coordinates; its place in the level is this plus the
// position of the room node.
const char* const kRoomFile = "<Room><Props><Objects>"
                              "<LevelNode Type=\"2\"><Name>bench</Name><Position X=\"50\" Y=\"0\" Z=\"0\"/>"
                              "<Orientation X=\"0\" Y=\"0\" Z=\"0\" W=\"1\"/></LevelNode>"
                              "</Objects></Props></Room>";

// The zone id 65539 is 65536 + 3, so keeping the low 16 bits leaves 3. The name and file are
// inserted as they are, so they must not contain XML markup characters.
std::string RoomNode(const std::string& name, const std::string& file)
{
    return "<LevelNode Type=\"28\"><Name>" + name + "</Name><FileName>" + file +
           "</FileName><ZoneId>65539</ZoneId><Position X=\"1000\" Y=\"0\" Z=\"0\"/>"
           "<Orientation X=\"0\" Y=\"0\" Z=\"0\" W=\"1\"/></LevelNode>";
}

class LevelRoomTest : public SheetTest::CSheetClassTest
{
protected:
    // The databases are built and written to the folder before m_manager is initialised, so that
    // the sheets are there when a test needs them. A failed ASSERT in SetUp keeps the test body
    // from running, and the built databases are dereferenced only after their error list was found
    // empty.
    void SetUp() override
    {
        std::vector<SheetTool::SourceSheet> sources;
        std::string error;
        ASSERT_TRUE(SheetTool::ParseSheetFiles(SheetTest::SampleSheetSources(), sources, error)) << error;
        SheetTool::BuiltDatabases built = SheetTool::BuildSheetDatabases("datasheet/Default", sources);
        ASSERT_TRUE(built.errors.empty());
        m_folder.Write(*built.tableOfContents);
        m_folder.Write(*built.contents);
        m_manager.Init(&m_language);
        TestSupport::WriteFile(m_folder.DataPath("rooms/test_room.xml"), kRoomFile);
        CLevel::SetCurrent(&m_level);
    }
    // Runs before the fixture's members are destroyed, so the current level never points to a dead
    // m_level.
    void TearDown() override { CLevel::SetCurrent(nullptr); }

    CLevel m_level;
};
} // namespace

TEST_F(LevelRoomTest, LevelFilesLoadFromTheDataFolderUnderTheirParent)
{
    // The room's file name is written with a backslash while the file was stored under rooms/ with
    // a forward slash; the load must find it all the same.
    TestSupport::WriteFile(
        m_folder.DataPath("levels/small.xml"),
        "<Level><Props><Tileset><Tile><Guid>1</Guid><Path>props/a.model</Path></Tile></Tileset>"
        "<Objects>" +
            RoomNode("cellar", "rooms\\test_room.xml") + "</Objects></Props></Level>");
    CLevelNodeGroup dungeon("levels/small.xml", 32);
    // The nodes read from the file become children of the group passed in, here dungeon.
    m_level.Load("levels/small.xml", true, NodeTransform{}, &dungeon, -1, -1);
    EXPECT_EQ(m_level.GetTilesetCount(), 1);
    ASSERT_EQ(dungeon.GetChildren().Count(), 1);
    auto* room = dynamic_cast<CLevelNodeRoom*>(dungeon.GetChildren()[0]);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->GetZoneId(), 3) << "the low 16 bits";
    // The mark that a room is being placed must be gone again once the load is finished.
    EXPECT_FALSE(m_level.IsPlacingRoom());
    ASSERT_EQ(room->GetChildren().Count(), 1) << "the room read its own file";
    EXPECT_STREQ(room->GetChildren()[0]->GetName(), "bench");
    // The room's 1000 plus the bench's own 50 gives 1050.
    EXPECT_NEAR(room->GetChildren()[0]->GetPosition().x, 1050.0f, 1e-3f) << "placed with the room";

    m_level.Load("levels/missing.xml", true, NodeTransform{}, &dungeon, -1, -1);
    EXPECT_TRUE(m_log.Contains("Missing xml file levels/missing.xml"));
    // The tags are never closed, so the file exists but does not parse. It is reported with the
    // same message as a file that is not there.
    TestSupport::WriteFile(m_folder.DataPath("levels/broken.xml"), "<Level><Props><Objects>");
    // Cleared so that the message checked next can only come from this load.
    m_log.Clear();
    m_level.Load("levels/broken.xml", true, NodeTransform{}, &dungeon, -1, -1);
    EXPECT_TRUE(m_log.Contains("Missing xml file levels/broken.xml"));
    // Still just the room of the first load: neither of the failed loads added anything.
    EXPECT_EQ(dungeon.GetChildren().Count(), 1);
}

TEST_F(LevelRoomTest, ARoomOfARegisteredFileIsACopyOfThePrefab)
{
    // No file of this name is written to the folder, so the children of the room made below can
    // come only from this prefab.
    auto* prefab = new CLevelNodeRoom("rooms\\prefab_only.xml", 28);
    prefab->AddChild(new CLevelNodeElement("inside.xml", 31));
    prefab->AddChild(new CLevelNodeGroup("not an element", 31)); // a type of another class: not copied
    prefab->SetRoomType(13);
    m_level.GetRoomPrefabs().Append(prefab);
    // The prefab is looked up by its file name, written just as it was given to the constructor.
    EXPECT_EQ(m_level.FindRoomPrefabByFile("rooms\\prefab_only.xml"), prefab);
    EXPECT_EQ(m_level.FindRoomPrefabByFile("rooms\\other.xml"), nullptr);

    TestSupport::WriteFile(m_folder.DataPath("levels/copy.xml"),
                           "<Level><Props><Objects>" + RoomNode("store", "rooms\\prefab_only.xml") +
                               "</Objects></Props></Level>");
    CLevelNodeGroup dungeon("levels/copy.xml", 32);
    m_level.Load("levels/copy.xml", false, NodeTransform{}, &dungeon, -1, -1);
    ASSERT_EQ(dungeon.GetChildren().Count(), 1);
    auto* room = dynamic_cast<CLevelNodeRoom*>(dungeon.GetChildren()[0]);
    ASSERT_NE(room, nullptr);
    EXPECT_NE(room, prefab);
    // The prefab has two children, and just the element is copied, hence 1.
    EXPECT_EQ(room->GetChildren().Count(), 1) << "the prefab's children, no file read";
    // The room type comes from the prefab, since the level file gives none, while the zone id
    // comes from the room node: 65539 again becomes 3.
    EXPECT_EQ(room->GetRoomType(), 13);
    EXPECT_EQ(room->GetZoneId(), 3);
}

TEST_F(LevelRoomTest, WhileASaveLoadsRoomsOfRoomSheetsAreSkipped)
{
    // Both nodes name the same room file, so only their names can decide which one is skipped.
    TestSupport::WriteFile(m_folder.DataPath("levels/rooms.xml"),
                           "<Level><Props><Objects>" + RoomNode("kitchen", "rooms\\test_room.xml") +
                               RoomNode("cellar", "rooms\\test_room.xml") + "</Objects></Props></Level>");
    CSaveManager saves;
    // The save manager is not passed to Load, so it must exist and be marked as loading before the
    // level is read.
    saves.SetLoading(true);
    CLevelNodeGroup dungeon("levels/rooms.xml", 32);
    m_level.Load("levels/rooms.xml", false, NodeTransform{}, &dungeon, -1, -1);
    ASSERT_EQ(dungeon.GetChildren().Count(), 1) << "kitchen.room is a room sheet";
    // No room sheet stands for the cellar, so it is the one that remains, even while a save is
    // loading.
    EXPECT_STREQ(dungeon.GetChildren()[0]->GetName(), "cellar");
}
