// The layout of the world map's points: dungeons' own points in the inner cells, the raids and
// the fillers in the cells left, each point inside its cell, drawn only from the generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "Src/WorldMap/WorldMapFixture.h"
#include "Src/WorldMap/WorldMapPlane.h"

using namespace Gnar;
using WorldMapTest::Cell;
using WorldMapTest::CellOf;

namespace
{
// Generates maps from a fixed layout and seed and judges them by reading the points back, mostly
// as cells of a 5 by 5 grid. Points come in a fixed order, the dungeons' first, then the raids',
// then the fillers, so a point's index tells a test which kind to expect. The same seed gives the
// same draws, which lets one test run a layout twice and compare the two maps. Other tests put
// their own surface under the map or let the world generate the points itself.
class WorldMapLayoutTest : public WorldMapTest::CWorldMapTest
{
protected:
    // Entry i is the cell of point i, so the result can be indexed beside GetPoint(i) until a test
    // sorts it.
    std::vector<Cell> Cells()
    {
        std::vector<Cell> cells;
        for (int32_t i = 0; i < Map().GetPointCount(); ++i)
            cells.push_back(CellOf(Map().GetPoint(uint32_t(i)).position));
        return cells;
    }
};

// The inner cells are the 3 by 3 block around the centre, nine in all: (1, 3) is inner, (0, 2) and
// (4, 4) lie on the border.
bool IsInner(const Cell& cell)
{
    return cell.first >= 1 && cell.first <= 3 && cell.second >= 1 && cell.second <= 3;
}

// One row holds what goes into the layout and the two results that depend on it: the number of
// points and the top filler difficulty.
struct SLayoutCase
{
    const char* m_szName;
    int32_t m_iPlayers;
    int32_t m_iRaids;
    int32_t m_iRaidLevel;
    // Fillers bring the count up to 20. Players and raids may go past that: 4 + 21 gives 25, the
    // whole grid.
    int32_t m_iPoints;
    // The highest difficulty a filler may have is the raid level plus one, held at 4: level 1
    // gives 2, level 3 gives 4 and level 7 still gives 4.
    int32_t m_iTopDifficulty;
};

// The rows sit on the limits: 2 + 18 leaves no room for a filler, 4 + 21 leaves no free cell, and
// level 7 lies above the last level with a list of its own. In the two rows without fillers the
// top difficulty is not consulted.
const SLayoutCase kLayouts[] = {
    {"two players, no raids", 2, 0, 3, 20, 4},
    {"one player, two raids, level 1", 1, 2, 1, 20, 2},
    {"four players, level 2", 4, 1, 2, 20, 3},
    {"raids and players fill twenty", 2, 18, 3, 20, 4},
    {"raids and players fill the grid", 4, 21, 3, 25, 4},
    {"no player", 0, 0, 7, 20, 4},
};
} // namespace

TEST_F(WorldMapLayoutTest, EveryLayoutKeepsItsPointsInsideDistinctCells)
{
    for (const SLayoutCase& c : kLayouts)
    {
        SCOPED_TRACE(c.m_szName);
        // The rows run one after another, so points left over from the row before would break the
        // count below.
        Generate(Layout(c.m_iPlayers, c.m_iRaids, c.m_iRaidLevel), 77);
        ASSERT_EQ(Map().GetPointCount(), c.m_iPoints);
        std::vector<Cell> cells = Cells();
        for (int32_t i = 0; i < Map().GetPointCount(); ++i)
        {
            const WorldMapPoint point = Map().GetPoint(uint32_t(i));
            const auto [cx, cy] = cells[size_t(i)];
            ASSERT_TRUE(cx >= 0 && cx <= 4 && cy >= 0 && cy <= 4) << i;
            // A cell is 20 units wide, but its point stays within 8 of the centre: column 0 spans
            // -48 to -32 and column 1 starts at -28, so points of neighbouring cells are at least
            // 4 apart.
            EXPECT_GE(point.position.x, float(20 * cx - 48));
            EXPECT_LE(point.position.x, float(20 * cx - 32));
            // Rows count downwards while y grows upwards: row 0 spans 32 to 48 and row 4 spans -48
            // to -32.
            EXPECT_GE(point.position.y, float(32 - 20 * cy));
            EXPECT_LE(point.position.y, float(48 - 20 * cy));
            EXPECT_EQ(point.position.x, std::floor(point.position.x)) << "whole numbers";
            EXPECT_EQ(point.position.y, std::floor(point.position.y));
            EXPECT_EQ(point.position.z, WorldMapTest::CHoledSurface::kHeight)
                << "5000 less the ray's distance";
            EXPECT_EQ(point.state, 0);
            EXPECT_EQ(point.raidDungeonSheetId, -1);
            EXPECT_EQ(point.timer, 0.0f);
            EXPECT_TRUE(std::all_of(std::begin(point.hidden), std::end(point.hidden),
                                    [](uint8_t f) { return f == 0; }));
            // Dungeon ids start at 1 and point ids at 0, so point 0 belongs to dungeon 1. The two
            // stay one apart because no ray misses here.
            if (i < c.m_iPlayers)
            {
                EXPECT_TRUE(IsInner(cells[size_t(i)])) << i;
                EXPECT_EQ(point.raidType, 1);
                EXPECT_EQ(point.raidDifficulty, 2);
                EXPECT_EQ(point.raidDungeonId, i + 1);
                EXPECT_EQ(point.raidSheetId, -1);
                EXPECT_EQ(Map().GetDungeonPoint(i + 1), i);
                continue;
            }
            // 255 stands for no dungeon, on raids and fillers alike.
            EXPECT_EQ(point.raidDungeonId, 255);
            if (i < c.m_iPlayers + c.m_iRaids)
            {
                EXPECT_EQ(point.raidType, 3);
                EXPECT_EQ(point.raidDifficulty, 1);
                // The layout's raid sheets are numbered from 100 in order: with two players, point
                // 2 is the first raid and carries 100.
                EXPECT_EQ(point.raidSheetId, 100 + i - c.m_iPlayers);
                continue;
            }
            ASSERT_GE(point.raidType, 4);
            ASSERT_LE(point.raidType, 6);
            // The filler sheet follows from the type: 4 gives 40, 5 gives 50 and 6 gives 60.
            EXPECT_EQ(point.raidSheetId, 40 + 10 * (point.raidType - 4));
            EXPECT_GE(point.raidDifficulty, 2);
            EXPECT_LE(point.raidDifficulty, c.m_iTopDifficulty);
        }
        // Sorting brings equal cells side by side for adjacent_find. It has to wait until here,
        // because it breaks the match between index and point that the loop relies on.
        std::sort(cells.begin(), cells.end());
        EXPECT_EQ(std::adjacent_find(cells.begin(), cells.end()), cells.end()) << "one point per cell";
        EXPECT_EQ(Map().GetDungeonPoint(0), 0);
    }
}

TEST_F(WorldMapLayoutTest, TwoPlayersWithoutRaidsGetTheirPointsFirstAndEighteenFillers)
{
    Generate(Layout(2, 0, 3), 1234);
    ASSERT_EQ(Map().GetPointCount(), 20);
    const std::vector<Cell> cells = Cells();
    EXPECT_TRUE(IsInner(cells[0]));
    EXPECT_TRUE(IsInner(cells[1]));
    // Dungeons 1 and 2 hold points 0 and 1. The other entries are 0 as well, so a 0 does not by
    // itself show that a dungeon has a point.
    const int32_t expected[5] = {0, 0, 1, 0, 0};
    for (int32_t d = 0; d < 5; ++d)
        EXPECT_EQ(Map().GetDungeonPoint(d), expected[d]) << d;
    // The table has five entries, and an index off either end answers -1.
    EXPECT_EQ(Map().GetDungeonPoint(5), -1);
    EXPECT_EQ(Map().GetDungeonPoint(-1), -1);
    for (size_t i = 2; i < cells.size(); ++i)
    {
        EXPECT_NE(cells[i], cells[0]);
        EXPECT_NE(cells[i], cells[1]);
        EXPECT_GE(Map().GetPoint(uint32_t(i)).raidType, 4);
    }
    EXPECT_TRUE(m_log.Contains("CWorldMap::GeneratePoints"));
    EXPECT_TRUE(m_log.Contains("CWorldMap::GeneratePoints Over"));
}

// Fillers are drawn from a list without putting the pair back, so the order is random but a full
// run through the list holds exactly its pairs. Multisets are needed because Material stands in
// the list twice for each difficulty.
TEST_F(WorldMapLayoutTest, TheFillersComeFromTheirPairListRefilledWhenEmpty)
{
    // Each full list: Material first for every difficulty, then every kind for every difficulty.
    const std::map<int32_t, std::multiset<std::pair<int32_t, int32_t>>> kLists = {
        {1, {{6, 2}, {4, 2}, {5, 2}, {6, 2}}},
        {2, {{6, 2}, {6, 3}, {4, 2}, {4, 3}, {5, 2}, {5, 3}, {6, 2}, {6, 3}}},
        {3, {{6, 2}, {6, 3}, {6, 4}, {4, 2}, {4, 3}, {4, 4}, {5, 2}, {5, 3}, {5, 4}, {6, 2}, {6, 3}, {6, 4}}},
    };
    for (const auto& [level, list] : kLists)
    {
        SCOPED_TRACE(level);
        // No player and no raid: 20 fillers, so at least one full list.
        Generate(Layout(0, 0, level), 99);
        ASSERT_EQ(Map().GetPointCount(), 20);
        const size_t size = list.size();
        // Whole lists are compared and a started one is left out: level 1 checks five runs of 4,
        // level 2 checks points 0 to 7 and 8 to 15, and level 3 checks points 0 to 11.
        for (size_t start = 0; start + size <= 20; start += size)
        {
            std::multiset<std::pair<int32_t, int32_t>> taken;
            for (size_t i = start; i < start + size; ++i)
            {
                const WorldMapPoint point = Map().GetPoint(uint32_t(i));
                taken.insert({point.raidType, point.raidDifficulty});
            }
            EXPECT_EQ(taken, list) << "from point " << start;
        }
    }
}

TEST_F(WorldMapLayoutTest, AMissedRayMakesNoPointAndTheDungeonKeepsNone)
{
    Generate(Layout(2, 0, 3), 4321);
    // Point 1 is the second player's, so its cell is the one to make a hole of in the second run.
    const Cell second = Cells()[1];
    std::vector<WorldMapPoint> all;
    for (int32_t i = 0; i < Map().GetPointCount(); ++i)
        all.push_back(Map().GetPoint(uint32_t(i)));

    // The same layout and seed repeat the draws; the hole is the one difference between the two
    // runs.
    Generate(Layout(2, 0, 3), 4321, {second});
    ASSERT_EQ(Map().GetPointCount(), 19);
    EXPECT_EQ(Map().GetDungeonPoint(1), 0);
    EXPECT_EQ(Map().GetDungeonPoint(2), -1) << "not the id of another player's point";
    for (const Cell& cell : Cells())
        EXPECT_NE(cell, second);
    // The missed point used its cell and its draws all the same: the others stand where they
    // stood with every ray hitting.
    for (int32_t i = 1; i < 19; ++i)
    {
        const WorldMapPoint point = Map().GetPoint(uint32_t(i));
        // With one point missing the later ids close up by one: point 1 here is point 2 of the
        // full map.
        const WorldMapPoint& before = all[size_t(i) + 1];
        EXPECT_EQ(point.position, before.position) << i;
        EXPECT_EQ(point.raidType, before.raidType) << i;
        EXPECT_EQ(point.raidDifficulty, before.raidDifficulty) << i;
    }
}

TEST_F(WorldMapLayoutTest, ARaidWithoutAFreeCellGetsNoPointAndDrawsNothing)
{
    // The map takes ownership of the surface; the plain pointer is kept to read the ray count and
    // stays good as long as the map holds this surface.
    auto* surface = new WorldMapTest::CHoledSurface();
    Map().SetSurface(std::unique_ptr<IWorldMapSurface>(surface));
    m_random.Seed(5);
    // Four players and 23 raids ask for 27 points on 25 cells, so two raids go without, which is
    // the count of log lines expected below.
    Map().GeneratePoints(Layout(4, 23, 3), m_random);
    EXPECT_EQ(Map().GetPointCount(), 25);
    EXPECT_EQ(surface->m_iRays, 25) << "no ray for the raids left without a cell";
    EXPECT_EQ(m_log.CountContaining("no free cell left"), 2u);
    // Two draws per point; a cell taken from a list of more than one cell one more: the four
    // inner cells from 9 down to 6, then 20 of the 21 cells left (the last one alone).
    Common::CRandom reference;
    reference.Seed(5);
    const int kDraws = 25 * 2 + 4 + 20;
    for (int i = 0; i < kDraws; ++i)
        reference.Rand32();
    // Both generators started from seed 5, so their next values agree when the map used exactly
    // the 74 draws counted above. One draw more or less would compare different places in the
    // sequence.
    EXPECT_EQ(m_random.Rand32(), reference.Rand32());
}

TEST_F(WorldMapLayoutTest, OneSeedGivesTheSameMapTwiceAndAnotherSeedAnother)
{
    // Maps are compared through their saved bytes, which covers the fields of the record at once.
    Generate(Layout(2, 1, 2), 2024);
    const std::string first = WorldMapTest::WriteMap(Map());
    Generate(Layout(2, 1, 2), 2024);
    EXPECT_EQ(WorldMapTest::WriteMap(Map()), first);
    Generate(Layout(2, 1, 2), 2025);
    EXPECT_NE(WorldMapTest::WriteMap(Map()), first);
}

TEST_F(WorldMapLayoutTest, AMapWithoutItsModelFileStandsOnThePlaneAndTakesTheScenariosRaids)
{
    ASSERT_NE(Map().GetSurface(), nullptr);
    float distance = 0.0f;
    // From 5000 straight down to z = 0 the distance is 5000; the upward ray below starts above the
    // plane and has nothing in front of it.
    EXPECT_TRUE(Map().GetSurface()->RayTest({-40.0f, 17.0f, 5000.0f}, {0.0f, 0.0f, -1.0f}, distance));
    EXPECT_EQ(distance, 5000.0f);
    EXPECT_FALSE(CWorldMapPlane().RayTest({0.0f, 0.0f, 5000.0f}, {0.0f, 0.0f, 1.0f}, distance));

    const CWorldMap::SLayout layout = Map().ReadLayout();
    EXPECT_EQ(layout.m_iPlayerCount, 2);
    EXPECT_EQ(layout.m_iRaidLevel, 1);
    ASSERT_EQ(layout.m_aRaids.Count(), 1);
    EXPECT_EQ(layout.m_aRaids[0].m_iType, 3);
    EXPECT_EQ(layout.m_aRaids[0].m_iDifficulty, 1);
    EXPECT_EQ(layout.m_aRaids[0].m_iSheetId, m_manager.SheetNameToId("Crypt.raid"));
    // The slot is the filler type less 4, so Material, type 6, is in slot 2.
    EXPECT_EQ(layout.m_aiFillerSheetIds[0], m_manager.SheetNameToId("Mushroom.raid"));
    EXPECT_EQ(layout.m_aiFillerSheetIds[1], m_manager.SheetNameToId("Treasure.raid"));
    EXPECT_EQ(layout.m_aiFillerSheetIds[2], m_manager.SheetNameToId("Material.raid"));
    // An id of -1 on both sides would satisfy the comparison for slot 0 too; this rules that out.
    EXPECT_NE(layout.m_aiFillerSheetIds[0], -1);

    World().StartPlay();
    ASSERT_EQ(Map().GetPointCount(), 20);
    // Two players take points 0 and 1, so the scenario's single raid is point 2 and the fillers
    // run from 3 to 19.
    EXPECT_EQ(Map().GetPoint(2).raidSheetId, layout.m_aRaids[0].m_iSheetId);
    for (int32_t i = 0; i < 20; ++i)
        EXPECT_EQ(Map().GetPoint(uint32_t(i)).position.z, 0.0f) << i;
    for (int32_t i = 3; i < 20; ++i)
        EXPECT_EQ(Map().GetPoint(uint32_t(i)).raidDifficulty, 2) << "chapter 1 offers easy fillers only";
}
