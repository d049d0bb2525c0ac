// Room and element prefabs: which sheets are collected, the prefabs the sample sheets
// register, what a room file's Infos give a room (gateways, ground data, path file) and how
// bad room and path files are bounded, and elements placed in a dungeon sharing one prop
// animation player per tile.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Src/Actors/Anim/PropAnim.h"
#include "Src/Database/SheetClassFixture.h"
#include "Src/Database/Sheets/DataSheet_Room.h"
#include "Src/Database/Sheets/DataSheet_Trap.h"
#include "Src/Level/ElementPlacement.h"
#include "Src/Level/Level.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Level/LevelNodeElement.h"
#include "Src/Level/LevelNodeRoom.h"
#include "Src/Level/TilesetEntry.h"
#include "Support/AssertCapture.h"
#include "tools/levels/SampleLevelBuilder.h"
#include "tools/sheets/SheetDatabases.h"

using namespace Gnar;

namespace
{
// Each sheet here tests one rule of collection or registration. "a.room.b" has "room.b" after its
// first dot and "room" has no dot at all, "odd.trap" has the key of a trap but the class Room, and
// the key of the last one is 34 characters long, past the 31 that a registration name keeps. The
// Name values differ from the keys, and the tests expect the keys.
const char* const kExtraSheets = R"(
sheet "nursery.room" Room { Name "room.nursery" PrefabFile "rooms/kitchen.xml" RoomType 4 }
sheet "a.room.b" Room { Name "room.ab" PrefabFile "rooms/hall.xml" }
sheet "room" Room { Name "room.bare" PrefabFile "" }
sheet "odd.trap" Room { Name "room.odd" }
sheet "an_exceedingly_long_room_name.room" Room { Name "room.long" PrefabFile "rooms/hall.xml" RoomType 2 }
)";

const NodeTransform kIdentity{{0.0f, 0.0f, 0.0f, 1.0f}, {}};

// Adds a current level and an assertion capture to the sheet fixture, from which m_folder,
// m_manager, m_language and m_log come. A test that needs sheets or the sample files must call
// LoadSheets itself. One that only reads a room file it has written can go straight to ReadRoom.
class RoomPrefabTest : public SheetTest::CSheetClassTest
{
protected:
    // The level is made current before each test body and cleared in TearDown, which runs before
    // the fixture's members are destroyed, so the current level is never left pointing at a
    // destroyed m_level.
    void SetUp() override { CLevel::SetCurrent(&m_level); }
    void TearDown() override { CLevel::SetCurrent(nullptr); }

    // The sample sheets (and the extra ones when asked) and the built sample data.
    void LoadSheets(bool extra)
    {
        std::vector<std::string> paths = SheetTest::SampleSheetSources();
        if (extra)
        {
            TestSupport::WriteFile(m_folder.DataPath("extra.sheets"), kExtraSheets);
            paths.push_back(m_folder.DataPath("extra.sheets"));
        }
        std::vector<SheetTool::SourceSheet> sources;
        std::string error;
        // An ASSERT in a helper leaves only the helper: the test that called LoadSheets runs on
        // after a failure here, so its later failures may just follow from this one.
        ASSERT_TRUE(SheetTool::ParseSheetFiles(paths, sources, error)) << error;
        SheetTool::BuiltDatabases built = SheetTool::BuildSheetDatabases("datasheet/Default", sources);
        // The text after << is evaluated only when the check fails, so errors[0] is read only when
        // there is an error to show.
        ASSERT_TRUE(built.errors.empty()) << built.errors[0];
        m_folder.Write(*built.tableOfContents);
        m_folder.Write(*built.contents);
        // The tests work on copies, so they can add files such as rooms/test.xml or
        // traps/placed.xml without touching the built data. Overwriting lets the copy run over
        // folders that exist already.
        for (const char* folder : {"levels", "rooms", "traps", "props", "lights"})
            std::filesystem::copy(
                std::string(VORLUND_BINARY_DIR) + "/data/" + folder, m_folder.DataPath(folder),
                std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        // Comes last, so that the table of contents, the contents and the files named by the
        // sheets are all in the folder when the manager starts.
        m_manager.Init(&m_language);
    }

    // A room read from a room file of this Infos text.
    std::unique_ptr<CLevelNodeRoom> ReadRoom(const std::string& infos)
    {
        // Every call writes the same rooms/test.xml again, so the file has to be written before
        // the room is built and loaded. The text goes inside Infos; a test that needs a room
        // without Infos writes its own file.
        TestSupport::WriteFile(m_folder.DataPath("rooms/test.xml"),
                               "<Room><Infos>" + infos + "</Infos></Room>");
        auto room = std::make_unique<CLevelNodeRoom>("rooms/test.xml", CLevelNodeRoom::kType);
        room->LoadContent(kIdentity, -1);
        return room;
    }

    // Flattens the cells to x, y pairs in gateway order: cell n is at 2n and 2n + 1. A full
    // gateway of 12 cells gives 24 numbers, and index 22 is the x of its last cell.
    static std::vector<int32_t> Cells(const CLevelNodeRoom::Gateway& gateway)
    {
        std::vector<int32_t> cells;
        for (int i = 0; i < gateway.Count(); ++i)
        {
            cells.push_back(gateway.GetAt(i).m_iX);
            cells.push_back(gateway.GetAt(i).m_iY);
        }
        return cells;
    }

    // Door cells run along y = 0 and hall cells along y = -1, both with x counting up from 0, so
    // the x of a cell tells which one it was. GatewayText(2, 2) gives (0,0) (1,0) (0,-1) (1,-1).
    static std::string GatewayText(int doors, int halls)
    {
        std::string text = "<Gateway><Door>";
        for (int i = 0; i < doors; ++i)
            text += "<Coord X=\"" + std::to_string(i) + "\" Y=\"0\"/>";
        text += "</Door><Hall>";
        for (int i = 0; i < halls; ++i)
            text += "<Coord X=\"" + std::to_string(i) + "\" Y=\"-1\"/>";
        return text + "</Hall></Gateway>";
    }

    CLevel m_level;
    // Records the assertions raised during a test, so that a test can demand none, or exact
    // messages. The messages add up until Clear is called.
    Common::CAssertCapture m_asserts;
};
} // namespace

// The key decides, not the sheet's class: "odd.trap" is missing from the rooms although it is a
// Room sheet, and takes a place among the traps. "a.room.b" is in neither list, while "room",
// which has no dot, counts as a room. The nine sample rooms and three of the extra sheets make the
// twelve expected names, in alphabetical order.
TEST_F(RoomPrefabTest, SheetsAreCollectedByThePartAfterTheFirstDot)
{
    LoadSheets(true);
    Common::TArray<CDataSheet_Room*> rooms;
    m_manager.CollectRoomSheets(rooms);
    std::vector<std::string> names;
    // A collected list can hold null entries, as the trap list below does, so each pointer is
    // tested before its name is read.
    for (const CDataSheet_Room* sheet : rooms)
        names.push_back(sheet ? sheet->GetName() : "(null)");
    const std::vector<std::string> expected = {"an_exceedingly_long_room_name.room",
                                               "brewery.room",
                                               "gateway.room",
                                               "hall.room",
                                               "kitchen.room",
                                               "nursery.room",
                                               "prison.room",
                                               "room",
                                               "stockroom.room",
                                               "training_room.room",
                                               "treasury.room",
                                               "workshop.room"};
    EXPECT_EQ(names, expected);

    Common::TArray<CDataSheet_Trap*> traps;
    m_manager.CollectTrapSheets(traps);
    std::vector<std::string> trapNames;
    for (const CDataSheet_Trap* sheet : traps)
        trapNames.push_back(sheet ? sheet->GetName() : "(null)");
    // "odd.trap" is a room sheet: its entry is there, null.
    EXPECT_EQ(trapNames, (std::vector<std::string>{"doublewall.trap", "flamewall.trap", "(null)",
                                                   "snare.trap", "spikes.trap", "waypoint.trap"}));
}

// Four of the five trap sheets have a model: the way point has none.
TEST_F(RoomPrefabTest, SampleSheetsRegisterNineRoomsAndFourTraps)
{
    // Without the extra sheets only "kitchen.room" is expected to own rooms/kitchen.xml.
    // "nursery.room" names the same file, which would make the lookup by file below ambiguous.
    LoadSheets(false);
    m_level.RegisterAll();
    EXPECT_EQ(m_asserts.Count(), 0u) << (m_asserts.Count() ? m_asserts.Messages()[0] : "");
    EXPECT_EQ(m_level.GetRoomPrefabs().Count(), 9);
    EXPECT_EQ(m_level.GetElementPrefabs().Count(), 4);
    const int32_t kitchen = m_level.FindRoomIndex("kitchen.room");
    // FindRoomIndex gives -1 for an unknown name, so this has to stop the test before the index is
    // used in GetAt.
    ASSERT_GE(kitchen, 0);
    const CLevelNodeRoom& prefab = *m_level.GetRoomPrefabs().GetAt(kitchen);
    EXPECT_EQ(prefab.GetRoomType(), 4);
    EXPECT_STREQ(prefab.GetRegistrationName(), "kitchen.room");
    EXPECT_EQ(m_level.FindRoomPrefabByFile("rooms/kitchen.xml"), &prefab);
    // The lookup wants the whole key: the part before the dot alone finds nothing.
    EXPECT_EQ(m_level.FindRoomIndex("kitchen"), -1);
    const CLevelNodeElement* spikes = m_level.FindElementPrefab("spikes.trap");
    ASSERT_NE(spikes, nullptr);
    EXPECT_STREQ(spikes->GetFileName(), "traps/spikes.xml");
    EXPECT_GE(spikes->GetChildren().Count(), 3);
    EXPECT_EQ(m_level.FindElementPrefab("kitchen.room"), nullptr);

    // Registering a known room again adds nothing, and a name without a sheet raises an assertion
    // and adds nothing either, so the count stays at 9 through both calls.
    m_level.RegisterRoom("kitchen.room");
    EXPECT_EQ(m_level.GetRoomPrefabs().Count(), 9) << "registered already";
    m_level.RegisterRoom("cellar.room");
    EXPECT_TRUE(m_asserts.Contains("Room not referenced in DataSheet"));
    EXPECT_EQ(m_level.GetRoomPrefabs().Count(), 9);
    // A second registration replaces the prefabs (the sanitizer sees the first ones freed).
    m_level.RegisterAll();
    EXPECT_EQ(m_level.GetRoomPrefabs().Count(), 9);
    EXPECT_EQ(m_level.GetElementPrefabs().Count(), 4);
}

// The key has 34 characters, so the name is cut to "an_exceedingly_long_room_name.r". The room
// type 2 shows that the sheet was still found by the full key, and the second call shows that the
// cut name is enough to recognise a room registered before.
TEST_F(RoomPrefabTest, LongNamesKeepThirtyOneCharacters)
{
    LoadSheets(true);
    const char* const name = "an_exceedingly_long_room_name.room";
    m_level.RegisterRoom(name);
    EXPECT_TRUE(m_asserts.Contains("RegisterRoom name too long to be added to LevelNoveRoom"));
    ASSERT_EQ(m_level.GetRoomPrefabs().Count(), 1);
    EXPECT_EQ(std::string(m_level.GetRoomPrefabs().GetAt(0)->GetRegistrationName()), std::string(name, 31));
    EXPECT_EQ(m_level.GetRoomPrefabs().GetAt(0)->GetRoomType(), 2);
    m_level.RegisterRoom(name);
    EXPECT_EQ(m_level.GetRoomPrefabs().Count(), 1) << "found by its 31 characters";
}

TEST_F(RoomPrefabTest, KitchenReadsItsGatewaysGroundDataAndBuiltPathFile)
{
    LoadSheets(false);
    m_level.RegisterRooms();
    const CLevelNodeRoom& kitchen = *m_level.GetRoomPrefabs().GetAt(m_level.FindRoomIndex("kitchen.room"));
    EXPECT_EQ(kitchen.GetWidth(), 5);
    EXPECT_EQ(kitchen.GetHeight(), 4);
    // Stops the test unless both gateways are there, since both are read by index below. Door
    // cells come first, then hall cells, which lie just outside the 5 x 4 room: y = -1 for the
    // first gateway, x = 5 for the second.
    ASSERT_EQ(kitchen.GetGateways().Count(), 2);
    EXPECT_EQ(Cells(kitchen.GetGateways().GetAt(0)),
              (std::vector<int32_t>{1, 0, 2, 0, 3, 0, 1, -1, 2, -1, 3, -1}));
    EXPECT_EQ(Cells(kitchen.GetGateways().GetAt(1)), (std::vector<int32_t>{4, 1, 4, 2, 4, 3, 5, 1, 5, 2}));
    // "baaab" "bbbba" "bbbba" "ccbba": b 0x02, a 0x01 (door), c 0x04.
    const std::vector<uint8_t> ground(kitchen.GetGroundData(), kitchen.GetGroundData() + 20);
    // The bytes go row by row, so cell (x, y) is at y * 5 + x. The 0x01 cells are the door cells
    // of the two gateways: (1..3, 0) at indices 1 to 3, and (4, 1..3) at 9, 14 and 19.
    EXPECT_EQ(ground, (std::vector<uint8_t>{2, 1, 1, 1, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 1, 4, 4, 2, 2, 1}));

    RoomPathData listed;
    std::string error;
    // The list is read from the source folder and the room's path data from the built file, so
    // comparing them checks the conversion as well as the reading.
    ASSERT_TRUE(LevelTool::ReadPathList(
        TestSupport::ReadFile(std::string(VORLUND_SOURCE_DIR) + "/data/rooms/kitchen.pathlist"), listed,
        error))
        << error;
    const RoomPathData& path = kitchen.GetPathData();
    ASSERT_EQ(path.m_points.Count(), 5);
    EXPECT_EQ(path.m_points[0], (Common::LocalVector3{50.0f, 200.0f, 0.0f}));
    EXPECT_EQ(path.m_points[4], (Common::LocalVector3{450.0f, 200.0f, 0.0f}));
    ASSERT_EQ(path.m_segments.Count(), listed.m_segments.Count());
    for (int i = 0; i < listed.m_segments.Count(); ++i)
    {
        // Segments are looked up by their start point and not by position, so the order in which
        // the built file stores them does not matter. With equal counts, finding every listed key
        // means there are no extra ones.
        const Common::LocalVector3* to = path.m_segments.Find(listed.m_segments.Elements()[i].key);
        ASSERT_NE(to, nullptr) << i;
        EXPECT_EQ(*to, listed.m_segments.Elements()[i].value) << i;
    }
    // One segment is spelled out, so the check does not rest only on two readings agreeing with
    // each other.
    EXPECT_EQ(*path.m_segments.Find({250.0f, 50.0f, 0.0f}), (Common::LocalVector3{250.0f, 200.0f, 0.0f}));

    // A copy of the prefab has none of it, but the prefab's room type.
    CLevelNodeRoom copy(kitchen, -1, CLevelNodeRoom::kType);
    EXPECT_EQ(copy.GetWidth(), 0);
    EXPECT_EQ(copy.GetGateways().Count(), 0);
    EXPECT_EQ(copy.GetGroundData(), nullptr);
    EXPECT_TRUE(copy.GetPathData().IsEmpty());
    EXPECT_EQ(copy.GetZoneId(), CLevelNodeRoom::kNoZone);
    EXPECT_EQ(copy.GetRoomType(), 4);
}

TEST_F(RoomPrefabTest, GatewaysKeepTheirDoorCellsAndAtMostTwelveCells)
{
    auto room = ReadRoom("<Size X=\"4\" Y=\"4\"/><Gateways>" + GatewayText(2, 2) + GatewayText(3, 10) +
                         "</Gateways>");
    ASSERT_EQ(room->GetGateways().Count(), 2);
    // The list holds just one message. The gateway with two door cells raises it but is kept with
    // all its four cells, while the one with 3 + 10 = 13 cells loses its last cell without an
    // assertion.
    EXPECT_EQ(m_asserts.Messages(), (std::vector<std::string>{"door cell count must be 3"}));
    EXPECT_EQ(Cells(room->GetGateways().GetAt(0)), (std::vector<int32_t>{0, 0, 1, 0, 0, -1, 1, -1}));
    const std::vector<int32_t> cells = Cells(room->GetGateways().GetAt(1));
    ASSERT_EQ(cells.size(), 24u) << "3 door and the first 9 hall cells";
    // Index 22 is the x of the twelfth cell, the ninth hall cell, whose x is 8. The tenth hall
    // cell, with x = 9, was dropped.
    EXPECT_EQ(cells[22], 8);

    std::string many = "<Gateways>";
    for (int i = 0; i < CLevelNodeRoom::kMaxGateways + 2; ++i)
        many += GatewayText(3, 1);
    // The door count message from the first room is still recorded and would break the exact
    // comparison below.
    m_asserts.Clear();
    room = ReadRoom(many + "</Gateways>");
    EXPECT_EQ(room->GetGateways().Count(), CLevelNodeRoom::kMaxGateways);
    // Two gateways are over the limit but one message is expected: reading ends at the first that
    // does not fit.
    EXPECT_EQ(m_asserts.Messages(), (std::vector<std::string>{"Cannot add more elements"}));
}

// Without a version, or with version 0, a letter stands for one bit, 1 << (letter - 'a'): 'g'
// gives 1 << 6 = 0x40. Version 1 keeps the character codes, so 'g' is 0x67. Only width * height
// characters count: in the 2 x 2 case "Xa" is ignored, and a version 1 text that is too short is
// filled up with zeros.
TEST_F(RoomPrefabTest, GroundDataByVersionAndSize)
{
    struct SCase
    {
        const char* infos;
        int32_t width;
        int32_t height;
        // Left empty where the ground data is not checked, as with a refused size or one without
        // cells.
        std::vector<uint8_t> bytes;
    };
    const SCase cases[] = {
        {"<Version>0</Version><Size X=\"3\" Y=\"1\"/><GroundData>abg</GroundData>", 3, 1, {0x01, 0x02, 0x40}},
        {"<Size X=\"3\" Y=\"1\"/><GroundData>abg</GroundData>", 3, 1, {0x01, 0x02, 0x40}},
        {"<Version>1</Version><Size X=\"3\" Y=\"1\"/><GroundData>abg</GroundData>", 3, 1, {0x61, 0x62, 0x67}},
        {"<Size X=\"2\" Y=\"2\"/><GroundData>cdefXa</GroundData>", 2, 2, {0x04, 0x08, 0x10, 0x20}},
        {"<Version>1</Version><Size X=\"3\" Y=\"1\"/><GroundData>a</GroundData>", 3, 1, {0x61, 0, 0}},
        {"<Size X=\"129\" Y=\"2\"/><GroundData>abg</GroundData>", 0, 0, {}},
        {"<Size X=\"2\" Y=\"-1\"/>", 0, 0, {}},
        {"<Size X=\"128\" Y=\"0\"/>", 128, 0, {}},
    };
    // A side of 129 or -1 refuses the whole size, so both sides read 0, not only the bad one. 128
    // and 0 are the limits and still pass, which is why 128 x 0 keeps its width.
    for (const SCase& c : cases)
    {
        auto room = ReadRoom(c.infos);
        EXPECT_EQ(room->GetWidth(), c.width) << c.infos;
        EXPECT_EQ(room->GetHeight(), c.height) << c.infos;
        if (c.bytes.empty())
            continue;
        // Has to stop the test on null, because the next check builds a vector from this pointer.
        ASSERT_NE(room->GetGroundData(), nullptr) << c.infos;
        EXPECT_EQ(std::vector<uint8_t>(room->GetGroundData(), room->GetGroundData() + c.bytes.size()),
                  c.bytes)
            << c.infos;
    }
    EXPECT_TRUE(m_log.Contains("a size of 129 x 2 cells is outside 0..128 a side"));
    // No Infos: nothing of it is read.
    TestSupport::WriteFile(m_folder.DataPath("rooms/bare.xml"), "<Room><Size X=\"3\" Y=\"3\"/></Room>");
    CLevelNodeRoom bare("rooms/bare.xml", CLevelNodeRoom::kType);
    bare.LoadContent(kIdentity, -1);
    EXPECT_EQ(bare.GetWidth(), 0);
    EXPECT_EQ(bare.GetGroundData(), nullptr);
}

// The good file is read first as a control: the damaged ones are made from its bytes, so a room
// left without path data can be blamed on the damage. The three failures are a file cut short, one
// with wrong bytes throughout and one that does not exist.
TEST_F(RoomPrefabTest, APathFileThatDoesNotReadLeavesNoPathData)
{
    RoomPathData path;
    std::string error;
    ASSERT_TRUE(LevelTool::ReadPathList("point 1 2 3\npoint 4 5 6\nsegment 1 2 3 4 5 6\n", path, error));
    // LoadSheets is not called in this test, so the rooms folder is made here before the path file
    // is written into it.
    std::filesystem::create_directories(m_folder.DataPath("rooms"));
    ASSERT_TRUE(LevelTool::WritePathFile(m_folder.DataPath("rooms/good.path").c_str(), path));
    std::string bytes = TestSupport::ReadFile(m_folder.DataPath("rooms/good.path"));
    // Losing the last five bytes leaves the start of the file intact, so reading fails only after
    // it has begun. The room must then drop what was read so far, as IsEmpty below demands.
    TestSupport::WriteFile(m_folder.DataPath("rooms/short.path"), bytes.substr(0, bytes.size() - 5));
    std::string flipped = bytes;
    for (char& byte : flipped)
        byte = char(~byte);
    TestSupport::WriteFile(m_folder.DataPath("rooms/flipped.path"), flipped);

    auto good = ReadRoom("<Points><Path>rooms/good.path</Path></Points>");
    EXPECT_EQ(good->GetPathData().m_points.Count(), 2);
    EXPECT_EQ(good->GetPathData().m_segments.Count(), 1);
    for (const char* name : {"rooms/short.path", "rooms/flipped.path", "rooms/missing.path"})
    {
        // Cleared for each file, so that the log message must come from this read.
        m_log.Clear();
        auto room = ReadRoom(std::string("<Points><Path>") + name + "</Path></Points>");
        EXPECT_TRUE(room->GetPathData().IsEmpty()) << name;
        EXPECT_TRUE(m_log.Contains(std::string("the path file ") + name + " could not be read")) << name;
    }
    EXPECT_TRUE(m_asserts.Contains("Error open file"));
}

namespace
{
// Five interest points (Type 30): a and b under the first tile (Type 4), c under a node that is no
// tile (Type 2), d under the second tile and "far" under none. The %RAT% and %SKELETON% marks are
// filled with the keys of the model paths before the text is written. The destruction sound is set
// on the first tile, not on its points.
const char* const kPlacedElement = R"(<Element><Props><Tileset>
<Tile><Guid>1</Guid><Path>models/props/dive_rat_skin.mdl</Path></Tile>
<Tile><Guid>2</Guid><Path>models/props/cult_skeleton.mdl</Path></Tile>
</Tileset><Objects>
<LevelNode Type="4"><Name>prop_dive_rat_skin</Name><GUID>0x%RAT%</GUID><SoundDestruction>snd_skin_tear</SoundDestruction>
<Orientation X="0" Y="0" Z="0" W="1"/><Children>
<LevelNode Type="30"><Name>a</Name><Position X="0" Y="0" Z="0"/><Orientation X="0" Y="0" Z="0" W="1"/>
<Interest>7</Interest><DestructionAnim>tear</DestructionAnim></LevelNode>
<LevelNode Type="30"><Name>b</Name><Position X="100" Y="0" Z="0"/><Orientation X="0" Y="0" Z="0" W="1"/>
<Interest>8</Interest></LevelNode></Children></LevelNode>
<LevelNode Type="2"><Name>anchor</Name><Orientation X="0" Y="0" Z="0" W="1"/><Children>
<LevelNode Type="30"><Name>c</Name><Position X="0" Y="200" Z="0"/><Orientation X="0" Y="0" Z="0" W="1"/>
<Interest>9</Interest></LevelNode></Children></LevelNode>
<LevelNode Type="4"><Name>prop_cult_squelleton_skin</Name><GUID>0x%SKELETON%</GUID>
<Orientation X="0" Y="0" Z="0" W="1"/><Children>
<LevelNode Type="30"><Name>d</Name><Position X="-1530" Y="980" Z="0"/><Orientation X="0" Y="0" Z="0" W="1"/>
</LevelNode></Children></LevelNode>
<LevelNode Type="30"><Name>far</Name><Position X="90000" Y="0" Z="0"/><Orientation X="0" Y="0" Z="0" W="1"/>
</LevelNode></Objects></Props></Element>)";

// Eight upper-case digits with leading zeros, to follow the "0x" that is already in the text:
// 0x1AB becomes "000001AB".
std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%08X", value);
    return text;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: it would be found at every position and
// the loop would not end.
void ReplaceAll(std::string& text, const std::string& what, const std::string& with)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}
} // namespace

TEST_F(RoomPrefabTest, PlacedElementsTieTheirInterestPointsToTheGrid)
{
    // Needed for the copied level and prop files as much as for the sheets.
    LoadSheets(false);
    CLevelNodeDungeon dungeon("levels/dungeon_west.xml");
    m_level.Load("levels/dungeon_west.xml", true, kIdentity, &dungeon, 0, 0);
    ASSERT_NE(dungeon.GetGround(), nullptr);
    std::string text = kPlacedElement;
    ReplaceAll(text, "%RAT%", Hex(TilesetKey("models/props/dive_rat_skin.mdl")));
    ReplaceAll(text, "%SKELETON%", Hex(TilesetKey("models/props/cult_skeleton.mdl")));
    TestSupport::WriteFile(m_folder.DataPath("traps/placed.xml"), text);
    // Taken after the level is loaded and before the element is placed, so the checks below see
    // only what the placement adds.
    const int32_t childCount = dungeon.GetChildren().Count();

    std::unique_ptr<CLevelNodeElement> made = CreateElement(0, "traps/placed.xml");
    EXPECT_STREQ(made->GetName(), "traps/placed.xml");
    EXPECT_FALSE(made->IsAnimated());
    // Mid-cell positions: cell borders lie a hair below each multiple of 100 in fixed point.
    const NodeTransform placement{{0.0f, 0.0f, 0.0f, 1.0f}, {1050.0f, 1050.0f, 0.0f}};
    // Ownership of the element goes into the call, and the test goes on with the returned plain
    // pointer.
    CLevelNodeElement* element = PlaceElementInDungeon(dungeon, std::move(made), placement);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetParent(), &dungeon);
    EXPECT_EQ(dungeon.GetChildren().Count(), childCount + 1);

    // From the last child to the first: d (shifted onto the grid), c, b, a; "far" gets none.
    const auto& links = element->GetInterestLinks();
    // Has to stop the test on another count, since the four links are bound by index next. The
    // fifth point, "far", stands at x = 91050, far beyond the 32 cells of the grid.
    ASSERT_EQ(links.Count(), 4);
    const InterestPointLink& d = links[0];
    const InterestPointLink& c = links[1];
    const InterestPointLink& b = links[2];
    const InterestPointLink& a = links[3];
    EXPECT_EQ(a.m_iInterest, 7);
    // Cell index is x + y * 32 with cells of 100 units. Point a lands at (1050, 1050), cell (10,
    // 10), index 330. Its effect point at x = 1170 is in cell 11, as is b at x = 1150.
    EXPECT_EQ(a.m_iCell, 10 + 10 * 32);
    EXPECT_EQ(a.m_iEffectCell, 11 + 10 * 32) << "120 units along x";
    EXPECT_STREQ(a.m_szDestructionAnim, "tear");
    EXPECT_STREQ(a.m_szDestructionSound, "snd_skin_tear");
    EXPECT_EQ(b.m_iCell, 11 + 10 * 32);
    ASSERT_NE(a.m_pPropAnim, nullptr);
    EXPECT_EQ(a.m_pPropAnim, b.m_pPropAnim) << "one player for the points of one tile";
    EXPECT_EQ(a.m_pPropAnim->GetIdleSound(), "snd_ambiant_metalgrid");
    EXPECT_NE(a.m_pPropAnim->GetObject(), nullptr);
    EXPECT_EQ(c.m_iInterest, 9);
    EXPECT_EQ(c.m_pPropAnim, nullptr) << "under an empty node";
    EXPECT_STREQ(c.m_szDestructionSound, "");
    // d stands at (-480, 2030): off the grid, then shifted by the placement to (570, 3080).
    EXPECT_EQ(d.m_iCell, 5 + 30 * 32);
    ASSERT_NE(d.m_pPropAnim, nullptr);
    EXPECT_NE(d.m_pPropAnim, a.m_pPropAnim);
    EXPECT_EQ(d.m_pPropAnim->GetIdleSound(), "snd_ambiant_skeleton_scream");

    // Placing it again keeps it once among the dungeon's children.
    std::unique_ptr<CLevelNodeElement> again(element);
    // The second pointer wraps an element that already belongs to the dungeon's children, so the
    // call must take it over: if it stayed in "again", the element would be deleted at the end of
    // the test while still in that list.
    EXPECT_EQ(PlaceElementInDungeon(dungeon, std::move(again), placement), element);
    EXPECT_EQ(dungeon.GetChildren().Count(), childCount + 1);
}
