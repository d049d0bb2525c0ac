// The sample data as the build makes it: every level, room, trap, prop, light and world map
// file loads from the built data folder without an assertion, each dungeon's ground grid is
// the cell map it was built from, and the clan anchors keep only their clan's nodes.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Src/Gfx/NoGround.h"
#include "Src/Gfx/TexturedGround.h"
#include "Src/Level/Level.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Level/LevelNodeElement.h"
#include "Src/Level/LevelNodeRoom.h"
#include "Src/Level/LevelNodeTile.h"
#include "Src/Level/TilesetEntry.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavZone.h"
#include "Support/AsciiCellMap.h"
#include "Support/AssertCapture.h"
#include "Support/TempFolder.h"
#include "tools/levels/SampleLevelBuilder.h"

using namespace Gnar;

namespace
{
// Reads from the source folder, not from the built data the fixture points to. Binary mode keeps
// the bytes as they are, and a file that cannot be opened gives an empty string.
std::string ReadSource(const std::string& name)
{
    std::ifstream in(std::string(VORLUND_SOURCE_DIR) + "/data/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Looks through the group's own list without descending, and returns the first match or null. For
// a loaded dungeon this still reaches nodes inside named groups: "torch_hall_01" is found in the
// dungeon's list although its parent is "HallProps".
const CLevelNode* FindChild(const CLevelNodeGroup& group, const char* name)
{
    for (const CLevelNode* child : group.GetChildren())
        if (std::strcmp(child->GetName(), name) == 0)
            return child;
    return nullptr;
}

// Runs on the built data folder itself, without sheets or a temporary copy, so these tests must
// only read. The level is made current in the constructor body, when all members exist, and
// cleared in the destructor before any of them is destroyed.
class SampleLevelsTest : public ::testing::Test
{
protected:
    SampleLevelsTest() : m_guard(std::string(VORLUND_BINARY_DIR) + "/data") { CLevel::SetCurrent(&m_level); }
    ~SampleLevelsTest() override { CLevel::SetCurrent(nullptr); }

    TestSupport::CDataFolderGuard m_guard;
    CLevel m_level;
    Common::CAssertCapture m_asserts;
};

// One row per level. The stem names both the built .xml and the source .cells file, and the grids
// are square, so one side length covers width and height.
struct SDungeonLevel
{
    const char* stem;
    bool textured;
    int32_t side;
};
const SDungeonLevel kDungeonLevels[] = {
    {"dungeon_west", true, 32}, {"dungeon_east", true, 32}, {"central", false, 64}, {"crypt", false, 32}};
} // namespace

TEST_F(SampleLevelsTest, DungeonLevelsLoadWithTheGroundOfTheirCellMap)
{
    for (const SDungeonLevel& level : kDungeonLevels)
    {
        SCOPED_TRACE(level.stem);
        const std::string file = std::string("levels/") + level.stem + ".xml";
        CLevelNodeDungeon node(file.c_str());
        // A quarter turn about z and a shift along x. The shift must show up in the ground's
        // translation and in the grid's origin, while the cells, compared by index, must stay as
        // in the map.
        const NodeTransform placement{{0.0f, 0.0f, 0.70710677f, 0.70710677f}, {-6000.0f, 0.0f, 0.0f}};
        m_level.Load(file.c_str(), true, placement, &node, 0, 0);
        EXPECT_EQ(m_asserts.Count(), 0u) << (m_asserts.Count() ? m_asserts.Messages()[0] : "");
        EXPECT_GT(node.GetChildren().Count(), 4);
        ASSERT_NE(node.GetGround(), nullptr);
        const Gfx::CGround& ground = *node.GetGround();
        EXPECT_EQ(ground.IsTextured(), level.textured);
        EXPECT_EQ(ground.GetOctreeIndex(), 0);
        if (level.textured)
        {
            // The applied set belongs to the textured ground class, so the cast is made only for
            // the levels listed as textured. The level was loaded for clan 0, which gives set 0.
            EXPECT_EQ(static_cast<const Gfx::CTexturedGround&>(ground).GetAppliedSet(), 0);
        }
        EXPECT_EQ(ground.GetTranslation().x, -6000.0f);

        TestSupport::SAsciiCellMap map;
        std::string error;
        ASSERT_TRUE(TestSupport::ReadAsciiCellMap(ReadSource(std::string("levels/") + level.stem + ".cells"),
                                                  map, &error))
            << error;
        const CNavMap& grid = *ground.GetGrid();
        // The sizes must agree before the loop, because one index runs through both the grid and
        // the map: 32 * 32 = 1024 cells, or 4096 for the 64 side.
        ASSERT_EQ(grid.GetWidth(), level.side);
        ASSERT_EQ(grid.GetHeight(), level.side);
        ASSERT_EQ(map.m_iWidth, level.side);
        EXPECT_EQ(grid.GetOrigin().x, -6000.0f);
        // Wrong cells are counted and checked once after the loop, so a shifted grid gives one
        // failure and not thousands.
        int32_t mismatches = 0;
        int32_t navigable = 0;
        for (int32_t i = 0; i < grid.GetCellCount(); ++i)
        {
            const CNavCell& cell = *grid.GetCell(i);
            const TestSupport::SAsciiCell& expected = map.m_cells[size_t(i)];
            // A plain ground is floor everywhere; a textured one keeps the map's tiles.
            const uint8_t tile = level.textured ? expected.m_uTileType : Gfx::CNoGround::kFloorTile;
            if (cell.m_uFlags != expected.m_uFlags || cell.m_uTileType != tile)
                ++mismatches;
            navigable += cell.IsNavigable() ? 1 : 0;
        }
        EXPECT_EQ(mismatches, 0);
        EXPECT_GT(navigable, 0);
    }
}

// The last argument of Load picks the clan: 0 and 1 each drop the nodes of the other, and -1 keeps
// both. Each case loads into a new dungeon node, so nothing of the case before can be found.
TEST_F(SampleLevelsTest, ClanAnchorsKeepTheirClansNodes)
{
    struct SCase
    {
        int32_t clan;
        bool bleedings;
        bool unlivings;
    };
    for (const SCase c : {SCase{0, true, false}, SCase{1, false, true}, SCase{-1, true, true}})
    {
        CLevelNodeDungeon node("levels/dungeon_west.xml");
        m_level.Load("levels/dungeon_west.xml", true, NodeTransform{{0, 0, 0, 1}, {}}, &node, 0, c.clan);
        EXPECT_EQ(FindChild(node, "clan0") != nullptr, c.bleedings) << c.clan;
        EXPECT_EQ(FindChild(node, "banner_bleedings") != nullptr, c.bleedings) << c.clan;
        EXPECT_EQ(FindChild(node, "banner_unlivings") != nullptr, c.unlivings) << c.clan;
        if (c.clan == 1)
        {
            EXPECT_EQ(static_cast<const Gfx::CTexturedGround&>(*node.GetGround()).GetAppliedSet(), 1);
        }
    }
    EXPECT_EQ(m_asserts.Count(), 0u);
}

TEST_F(SampleLevelsTest, HallPropsAndTilesOfAPlayerDungeon)
{
    CLevelNodeDungeon node("levels/dungeon_east.xml");
    m_level.Load("levels/dungeon_east.xml", true, NodeTransform{{0, 0, 0, 1}, {}}, &node, 0, 0);
    // The cast gives null both when no child has the name and when the child is of another type,
    // so the one check below covers both.
    const auto* torch = dynamic_cast<const CLevelNodeElement*>(FindChild(node, "torch_hall_01"));
    ASSERT_NE(torch, nullptr);
    EXPECT_STREQ(torch->GetParent()->GetName(), "HallProps");
    // The torch element loaded its own file: its tile found its entry in the file's tileset.
    const auto* model = dynamic_cast<const CLevelNodeTile*>(FindChild(*torch, "torch"));
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->GetTilesetEntry(), nullptr);
    EXPECT_STREQ(model->GetTilesetEntry()->m_szModelPath, "models/props/torch.mdl");
    EXPECT_EQ(model->GetIdleAnimationCount(), 2);
    // Every tile of the level names an entry of the tileset.
    for (const CLevelNode* child : node.GetChildren())
        if (const auto* tile = dynamic_cast<const CLevelNodeTile*>(child))
        {
            EXPECT_NE(tile->GetTilesetEntry(), nullptr) << tile->GetName();
        }
    EXPECT_EQ(m_asserts.Count(), 0u);
}

// The files are loaded directly, without registering prefabs, so the names here are file stems and
// not sheet keys: "training" here, "training_room.room" there. The child counts are lower bounds.
TEST_F(SampleLevelsTest, RoomElementAndWorldMapFilesLoad)
{
    const char* const kRooms[] = {"hall",     "kitchen",  "training", "prison", "stockroom",
                                  "treasury", "workshop", "brewery",  "gateway"};
    for (const char* stem : kRooms)
    {
        const std::string file = std::string("rooms/") + stem + ".xml";
        CLevelNodeRoom room(file.c_str(), CLevelNodeRoom::kType);
        room.LoadContent(NodeTransform{{0, 0, 0, 1}, {}}, -1);
        EXPECT_GE(room.GetChildren().Count(), 3) << stem;
    }
    const char* const kElements[] = {"traps/spikes.xml", "traps/flamewall.xml", "props/koth_flag.xml",
                                     "lights/torch_hall.xml", "lights/torch_vestibule.xml"};
    for (const char* file : kElements)
    {
        CLevelNodeElement element(file, CLevelNodeElement::kType);
        element.LoadContent(NodeTransform{{0, 0, 0, 1}, {}}, -1);
        EXPECT_GE(element.GetChildren().Count(), 1) << file;
        for (const CLevelNode* child : element.GetChildren())
            if (const auto* tile = dynamic_cast<const CLevelNodeTile*>(child))
            {
                EXPECT_NE(tile->GetTilesetEntry(), nullptr) << file;
            }
    }
    CLevelNodeGroup worldMap("worldmap/worldmap_group", 2);
    worldMap.LoadContent(NodeTransform{{0, 0, 0, 1}, {}}, 0);
    EXPECT_NE(FindChild(worldMap, "raid_crypt"), nullptr);
    // Assertions add up over all the files above, so one bad file fails here, with the first
    // message as a hint.
    EXPECT_EQ(m_asserts.Count(), 0u) << (m_asserts.Count() ? m_asserts.Messages()[0] : "");
}

// The central zone's gateways stand on cells of their own zones: zone 1 for the west gateway,
// zone 2 for the east one, every other cell zone 0.
TEST_F(SampleLevelsTest, TheCentralGroundGivesEachGatewayItsZone)
{
    CLevelNodeDungeon node("levels/central.xml");
    m_level.Load("levels/central.xml", true, NodeTransform{{0, 0, 0, 1}, {}}, &node, 0, -1);
    ASSERT_NE(node.GetGround(), nullptr);
    const CNavMap& grid = *node.GetGround()->GetGrid();
    // Has to hold before the counting loop, which uses each cell's zone as an index into a vector
    // of three.
    ASSERT_EQ(grid.GetZoneCount(), 3);
    std::vector<int32_t> cellsOfZone(3, 0);
    for (int32_t i = 0; i < grid.GetCellCount(); ++i)
        ++cellsOfZone[size_t(grid.GetCell(i)->m_iZone)];
    // Four cells for each of the two gateways, which leaves 4096 - 8 = 4088 for zone 0.
    EXPECT_EQ(cellsOfZone, (std::vector<int32_t>{64 * 64 - 8, 4, 4}));
    EXPECT_EQ(grid.GetCellAt(2, 31)->m_iZone, 1);
    EXPECT_EQ(grid.GetCellAt(3, 32)->m_iZone, 1);
    EXPECT_EQ(grid.GetCellAt(61, 32)->m_iZone, 2);
    // Four cells have no single middle one: the centre is expected at (60, 31), while (61, 32) is
    // in the zone too.
    EXPECT_EQ(grid.GetZone(2)->m_iCentreCell, grid.GetCellIndex(*grid.GetCellAt(60, 31)));
    EXPECT_EQ(m_asserts.Count(), 0u) << (m_asserts.Count() ? m_asserts.Messages()[0] : "");
}

// A line is "zone ID X Y WIDTH HEIGHT" with IDs counting up from 1. Zone 0 is there from the
// start, so a list without zones counts 1. On the 8 x 8 grid, "7 7 2 1" would need x = 8 and is
// refused.
TEST(ZoneListTest, ZonesComeInOrderOnFreeCellsOfTheGrid)
{
    struct SCase
    {
        const char* list;
        const char* error; // empty when the list reads
        // Zones read before the bad line stay. An overlap is noticed only after its zone was
        // added: the second zone that runs into cell (1, 1) still counts, giving 3, while a wrong
        // ID or a cell off the grid adds none.
        int32_t zones;
    };
    const SCase kCases[] = {
        {"# none\n\n", "", 1},
        {"zone 1 0 0 2 2\nzone 2 4 4 1 1\n", "", 3},
        {"zone 2 0 0 1 1\n", "line 1: zone 2 where zone 1 comes next", 1},
        {"zone 1 0 0 1 1\nzone 1 2 2 1 1\n", "line 2: zone 1 where zone 2 comes next", 2},
        {"zone 1 7 7 2 1\n", "line 1: the cells are not on the grid", 1},
        {"zone 1 -1 0 1 1\n", "line 1: the cells are not on the grid", 1},
        {"zone 1 0 0 0 1\n", "line 1: the cells are not on the grid", 1},
        {"zone 1 0 0 2 2\nzone 2 1 1 2 2\n", "line 2: a cell of zone 1", 3},
        {"zone 1 0 0 1\n", "line 1: expected \"zone ID X Y WIDTH HEIGHT\"", 1},
        {"room 1 0 0 1 1\n", "line 1: expected \"zone ID X Y WIDTH HEIGHT\"", 1},
        {"zone 1 0 0 1 1 9\n", "line 1: expected \"zone ID X Y WIDTH HEIGHT\"", 1},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.list);
        CNavMap grid;
        grid.Create(8, 8);
        std::string error;
        // The call must succeed exactly when the expected message is empty.
        EXPECT_EQ(LevelTool::ReadZoneList(c.list, grid, error), *c.error == 0);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(grid.GetZoneCount(), c.zones);
    }
    // Two zones side by side know each other; zone 0 is no neighbour.
    CNavMap grid;
    grid.Create(8, 8);
    std::string error;
    // Zone 1 covers x 2 to 3 and zone 2 covers x 4 to 5, both on y 2 to 3, so they share an edge.
    // (5, 3) is the last cell of zone 2 and (6, 3) the first one past it.
    ASSERT_TRUE(LevelTool::ReadZoneList("zone 1 2 2 2 2\nzone 2 4 2 2 2\n", grid, error)) << error;
    EXPECT_EQ(grid.GetZone(2)->m_aNeighbours.Count(), 1);
    EXPECT_EQ(grid.GetZone(2)->m_aNeighbours[0], 1);
    EXPECT_EQ(grid.GetCellAt(5, 3)->m_iZone, 2);
    EXPECT_EQ(grid.GetCellAt(6, 3)->m_iZone, 0);
}
