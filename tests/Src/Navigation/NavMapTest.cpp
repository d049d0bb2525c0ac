// The cell grid: index rule, lookups, positions, neighbourhoods, flags and dug marks, wall
// distances, the placement overlay, build restriction lines, lines of attack and the
// characters along a segment.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "Common/Assert.h"
#include "Src/Navigation/LockstepStep.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavTestWorld.h"
#include "Src/Navigation/NavZone.h"
#include "Src/SaveManager/SaveManager.h"
#include "Support/AssertCapture.h"

using namespace Gnar;

namespace
{
// The step that the grid sees as the current one. Tests set it by hand to control the mark steps
// of cells and the age of previews.
int32_t g_step = 0;
int32_t ReadTestStep()
{
    return g_step;
}

class NavMapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_step = 0;
        // The reader is a global setting, so it is installed before each test and taken out again
        // in TearDown; otherwise it would stay in force for tests outside this fixture.
        SetLockstepStepReader(&ReadTestStep);
    }
    void TearDown() override { SetLockstepStepReader(nullptr); }
};

// Keeps the order of the list, because the tests compare the order in which cells are found as
// well as the cells.
std::vector<std::pair<int, int>> Coordinates(const Common::TArray<CNavCell*>& cells)
{
    std::vector<std::pair<int, int>> result;
    for (const CNavCell* cell : cells)
        result.emplace_back(cell->m_iX, cell->m_iY);
    return result;
}

// Wall distances row by row as digits.
std::string WallDistances(const CNavMap& grid)
{
    std::string text;
    for (int32_t y = 0; y < grid.GetHeight(); ++y)
    {
        // One character per cell works because distances stop at 5. With its newline a row takes
        // width + 1 characters, so cell (x, y) is at y * (width + 1) + x.
        for (int32_t x = 0; x < grid.GetWidth(); ++x)
            text += char('0' + grid.GetCellAt(x, y)->m_uWallDistance);
        text += '\n';
    }
    return text;
}

using Cells = std::vector<std::pair<int, int>>;
} // namespace

TEST_F(NavMapTest, CellsAreStoredRowByRowWithTheirDefaults)
{
    CNavMap grid;
    grid.Create(3, 2);
    ASSERT_EQ(grid.GetCellCount(), 6);
    // The index is x + y * width: 2 + 1 * 3 = 5 for the last cell, and 0 + 1 * 3 = 3 for the start
    // of the second row.
    EXPECT_EQ(grid.GetCell(5), grid.GetCellAt(2, 1));
    EXPECT_EQ(grid.GetCell(3), grid.GetCellAt(0, 1));
    for (int32_t i = 0; i < 6; ++i)
    {
        const CNavCell& cell = *grid.GetCell(i);
        EXPECT_EQ(cell.m_iX, i % 3);
        EXPECT_EQ(cell.m_iY, i / 3);
        EXPECT_EQ(grid.GetCellIndex(cell), i);
        EXPECT_EQ(cell.m_uTileType, 255);
        EXPECT_EQ(cell.m_iZone, 0);
        EXPECT_EQ(cell.m_uFlags, 0);
        EXPECT_EQ(cell.m_iMarkStep, 0);
        EXPECT_EQ(cell.m_iSearchStamp, 0);
        EXPECT_EQ(cell.GetTraps(), nullptr);
        EXPECT_EQ(cell.m_uWallDistance, 5) << "all rock: no border anywhere";
    }
    ASSERT_EQ(grid.GetZoneCount(), 1) << "zone 0 comes with the grid";
    EXPECT_EQ(grid.GetZone(0)->m_iIndex, 0);
    EXPECT_EQ(grid.GetOverlayPixels().Count(), 6);
    EXPECT_FALSE(grid.IsOverlayShown());
    EXPECT_EQ(grid.GetOrientation(), Common::Quaternion::Identity());

    // The masks are pinned as numbers: 224 is 32 + 64 + 128, 225 is the same with bit 1 added, and
    // 15360 is 1024 + 2048 + 4096 + 8192. Moving a flag to another bit shows up here.
    EXPECT_EQ(int(BuildMask), 224);
    EXPECT_EQ(int(HallDigMask), 225);
    EXPECT_EQ(int(ExitRoomCellMask), 15360);
}

TEST_F(NavMapTest, LookupsOutsideTheGridAssertAndGiveNull)
{
    CNavMap grid;
    grid.Create(3, 2);
    // Collects the assertions that the bad lookups raise, so the test can check their text and
    // number.
    Common::CAssertCapture asserts;
    EXPECT_EQ(grid.GetCell(-1), nullptr);
    EXPECT_EQ(grid.GetCell(6), nullptr);
    EXPECT_TRUE(asserts.Contains("index out of range"));
    asserts.Clear();
    EXPECT_EQ(grid.GetCellAt(3, 0), nullptr);
    EXPECT_EQ(grid.GetCellAt(0, -1), nullptr);
    EXPECT_EQ(asserts.Count(), 2u);
    EXPECT_TRUE(asserts.Contains("index out of range."));
    // Each coordinate is clamped by itself: column -5 becomes 0 and row 9 becomes 1, the last row.
    // No cell is null here as long as the grid has cells.
    EXPECT_EQ(grid.GetCellClamped(-5, 9), grid.GetCellAt(0, 1));
    EXPECT_EQ(grid.GetCellClamped(7, -2), grid.GetCellAt(2, 0));
    EXPECT_EQ(grid.GetZone(1), nullptr);
    EXPECT_TRUE(asserts.Contains("TArray Index out of range"));

    // A grid without Create has no cell to clamp to, so even the clamped lookup gives null.
    CNavMap empty;
    EXPECT_EQ(empty.GetCellClamped(0, 0), nullptr);
    EXPECT_EQ(empty.PositionToCell(Common::FixedVector3()), nullptr);
}

TEST_F(NavMapTest, PositionsAndCellsMeetThroughTheGridTransform)
{
    CNavMap grid;
    grid.Create(4, 3);
    for (int32_t i = 0; i < grid.GetCellCount(); ++i)
    {
        const CNavCell& cell = *grid.GetCell(i);
        EXPECT_EQ(grid.PositionToCell(grid.GetCellPosition(cell)), &cell);
    }
    const Common::Vector3 centre = grid.CellToPosition(2, 1).ToVector3();
    // Cells are 100 units wide and a position is the cell's centre: (2 + 0.5) * 100 = 250 and (1 +
    // 0.5) * 100 = 150.
    EXPECT_FLOAT_EQ(centre.x, 250.0f);
    EXPECT_FLOAT_EQ(centre.y, 150.0f);
    // The 4 x 3 grid covers 400 by 300 units, so this point is just inside the last cell, and x =
    // 401 below is just outside.
    EXPECT_EQ(grid.PositionToCell(Common::FixedVector3::FromVector3({399.0f, 299.0f, 0.0f})),
              grid.GetCellAt(3, 2));
    EXPECT_EQ(grid.PositionToCell(Common::FixedVector3::FromVector3({401.0f, 10.0f, 0.0f})), nullptr);
    // A plain integer conversion of -1 / 100 would round towards zero and give column 0. Positions
    // below zero must count as outside.
    EXPECT_EQ(grid.PositionToCell(Common::FixedVector3::FromVector3({-1.0f, 10.0f, 0.0f})), nullptr);

    // Turned a quarter about Z and moved: local x runs along world y.
    grid.SetTransform(Common::Quaternion::FromAxisAngle(std::numbers::pi_v<float> / 2.0f, {0.0f, 0.0f, 1.0f}),
                      {1000.0f, 0.0f, 0.0f});
    // The local centre (50, 50) turns into (-50, 50), and the move by 1000 along x gives (950,
    // 50). The turn is inexact in floating point, hence the tolerance.
    const Common::Vector3 turned = grid.CellToPosition(0, 0).ToVector3();
    EXPECT_NEAR(turned.x, 950.0f, 0.01f);
    EXPECT_NEAR(turned.y, 50.0f, 0.01f);
    // Taking the move off gives (-40, 360). Turned back, that is local (360, 40): column 3, row 0.
    EXPECT_EQ(grid.PositionToCell(Common::FixedVector3::FromVector3({960.0f, 360.0f, 0.0f})),
              grid.GetCellAt(3, 0));
    // Here the local y is -10, just before row 0.
    EXPECT_EQ(grid.PositionToCell(Common::FixedVector3::FromVector3({1010.0f, 50.0f, 0.0f})), nullptr);
    for (int32_t i = 0; i < grid.GetCellCount(); ++i)
        EXPECT_EQ(grid.PositionToCell(grid.GetCellPosition(*grid.GetCell(i))), grid.GetCell(i));
}

TEST_F(NavMapTest, SquaresAndEdgeNeighboursComeInTheirOrderClippedToTheGrid)
{
    CNavMap grid;
    grid.Create(5, 5);
    Common::TArray<CNavCell*> cells;
    // The centre cell is left out, and the cells come column by column with rows rising inside a
    // column. At the corner (0, 0) only three of the eight neighbours exist.
    grid.GetCellsInSquare(1, cells, 0, 0);
    EXPECT_EQ(Coordinates(cells), (Cells{{0, 1}, {1, 0}, {1, 1}}));
    cells.RemoveAll();
    grid.GetCellsInSquare(1, cells, 2, 2);
    EXPECT_EQ(Coordinates(cells), (Cells{{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 3}, {3, 1}, {3, 2}, {3, 3}}));
    cells.RemoveAll();
    grid.GetCellsInSquare(2, cells, 4, 4);
    // Radius 2 around (4, 4) is clipped to columns and rows 2 to 4: nine cells less the centre.
    EXPECT_EQ(cells.Count(), 8);

    cells.RemoveAll();
    grid.GetNeighbours4(cells, 2, 2);
    // The order is x - 1, x + 1, y - 1, y + 1. A neighbour outside the grid is skipped without a
    // null entry, as the next case at (0, 4) shows.
    EXPECT_EQ(Coordinates(cells), (Cells{{1, 2}, {3, 2}, {2, 1}, {2, 3}}));
    cells.RemoveAll();
    grid.GetNeighbours4(cells, *grid.GetCellAt(0, 4));
    EXPECT_EQ(Coordinates(cells), (Cells{{1, 4}, {0, 3}}));
}

TEST_F(NavMapTest, FlagChangesStampTheStepAndWaitWhileASaveLoads)
{
    CNavMap grid;
    grid.Create(3, 3);
    g_step = 41;
    grid.SetCellFlags(1, 1, Navigable | BuildRoomRed);
    EXPECT_EQ(grid.GetCellAt(1, 1)->m_uFlags, Navigable | BuildRoomRed);
    EXPECT_EQ(grid.GetCellAt(1, 1)->m_iMarkStep, 41);
    // The step moves on before the clearing, so a stamp made by ClearCellFlags would read 42
    // instead of 41.
    g_step = 42;
    grid.ClearCellFlags(BuildRoomRed, 1, 1);
    EXPECT_EQ(grid.GetCellAt(1, 1)->m_uFlags, Navigable);
    EXPECT_EQ(grid.GetCellAt(1, 1)->m_iMarkStep, 41) << "clearing does not stamp";
    grid.SetCellFlags(3, 0, Navigable); // outside: nothing, no assertion needed
    // The flags come first in ClearCellFlags but last in SetCellFlags, which is easy to mix up.
    grid.ClearCellFlags(Navigable, -1, 0);

    // The grid is not handed this object, yet its loading state decides whether flag changes take
    // effect. While it is set, neither call alters the flags or the mark step.
    CSaveManager saves;
    saves.SetLoading(true);
    grid.SetCellFlags(0, 0, Wall);
    grid.ClearCellFlags(Navigable, 1, 1);
    EXPECT_EQ(grid.GetCellAt(0, 0)->m_uFlags, 0);
    EXPECT_EQ(grid.GetCellAt(0, 0)->m_iMarkStep, 0);
    EXPECT_EQ(grid.GetCellAt(1, 1)->m_uFlags, Navigable);
    saves.SetLoading(false);
    grid.SetCellFlags(0, 0, Wall);
    EXPECT_EQ(grid.GetCellAt(0, 0)->m_uFlags, Wall);
}

TEST_F(NavMapTest, DugMarksAddUpAndClearOnFrameTime)
{
    CNavMap grid;
    grid.Create(4, 1);
    grid.MarkDigged(1, 0);
    // A second mark on the same cell adds 1000 to the entry's time instead of making a second
    // entry, so cell 1 has 2000 left and the list holds two marks.
    grid.MarkDigged(1, 0);
    grid.MarkDigged(3, 0);
    ASSERT_EQ(grid.GetDugMarks().Count(), 2);
    EXPECT_EQ(grid.GetDugMarks()[0].m_iCell, 1);
    EXPECT_FLOAT_EQ(grid.GetDugMarks()[0].m_fTimeLeft, 2000.0f);

    grid.UpdateDiggedMarks(1000.0f);
    ASSERT_EQ(grid.GetDugMarks().Count(), 1) << "the mark of cell 3 ran out";
    EXPECT_FALSE(grid.GetCellAt(3, 0)->HasFlags(Digged));
    EXPECT_TRUE(grid.GetCellAt(1, 0)->HasFlags(Digged));
    // Leaves cell 1 with 2000 - 1000 - 999 = 1. The next update takes it to exactly 0, which is
    // enough to end the mark and clear the flag.
    grid.UpdateDiggedMarks(999.0f);
    EXPECT_TRUE(grid.GetCellAt(1, 0)->HasFlags(Digged));
    grid.UpdateDiggedMarks(1.0f);
    EXPECT_FALSE(grid.GetCellAt(1, 0)->HasFlags(Digged));
    EXPECT_TRUE(grid.GetDugMarks().IsEmpty());

    // Marks that run out together all go in one update, the last taking each gap.
    for (int32_t x = 0; x < 4; ++x)
        grid.MarkDigged(x, 0);
    grid.MarkDigged(2, 0);
    // Cells 0, 1 and 3 have 1000 each and run out, while cell 2 has 2000 and keeps 500. An entry
    // moved into a gap must be looked at in the same update, or an expired mark would be left in
    // the list.
    grid.UpdateDiggedMarks(1500.0f);
    ASSERT_EQ(grid.GetDugMarks().Count(), 1);
    EXPECT_EQ(grid.GetDugMarks()[0].m_iCell, 2);
    EXPECT_EQ(
        grid.GetCellAt(0, 0)->m_uFlags | grid.GetCellAt(1, 0)->m_uFlags | grid.GetCellAt(3, 0)->m_uFlags, 0);
}

TEST_F(NavMapTest, WallDistanceIsOneOnBothSidesOfABorderAndRisesToFive)
{
    struct SCase
    {
        const char* name;
        const char* cells;
        const char* distances;
    };
    // A border gives 1 to the cells on both sides, diagonals included, and each ring further out
    // adds one. In the wall row only the walls get 1 and the rock around them 2. The big floor is
    // 10 wide, so its middle cells just reach 5, while a grid without borders has 5 everywhere.
    const SCase cases[] = {
        {"lone open cell", "#####\n#####\n##.##\n#####\n#####\n", "22222\n21112\n21112\n21112\n22222\n"},
        {"obstructed cells are open", "#####\n##O##\n#####\n", "21112\n21112\n21112\n"},
        {"walls of tile 25 border open space", "#####\n#WWW#\n#####\n", "22222\n21112\n22222\n"},
        {"a grid of floor has no border", "....\n....\n", "5555\n5555\n"},
        {"big floor",
         "############\n#..........#\n#..........#\n#..........#\n#..........#\n#..........#\n"
         "#..........#\n#..........#\n#..........#\n#..........#\n#..........#\n############\n",
         "111111111111\n111111111111\n112222222211\n112333333211\n112344443211\n112345543211\n"
         "112345543211\n112344443211\n112333333211\n112222222211\n111111111111\n111111111111\n"},
    };
    for (const SCase& test : cases)
    {
        const auto grid = NavTest::MakeGrid(test.cells);
        EXPECT_EQ(WallDistances(*grid), test.distances) << test.name;
    }
}

TEST_F(NavMapTest, WallDistanceChangesOnlyInsideTheRectangleGiven)
{
    auto grid = NavTest::MakeGrid("#######\n#.....#\n#.....#\n#.....#\n#######\n");
    const std::string before = WallDistances(*grid);
    // Writing the flags directly leaves the stored distances as they were, so the effect of each
    // UpdateWallDistance call can be seen by itself.
    grid->GetCellAt(3, 2)->m_uFlags = 0; // a rock in the middle of the floor
    // The column range comes first and the row range second. Cell (2, 2) is inside and drops from
    // 2 to 1, but (4, 2) lies beyond the columns given.
    grid->UpdateWallDistance(0, 3, 0, 5);
    const std::string half = WallDistances(*grid);
    EXPECT_EQ(half.substr(0, 3), before.substr(0, 3));
    EXPECT_EQ(grid->GetCellAt(2, 2)->m_uWallDistance, 1) << "inside the rectangle: next to the new rock";
    // A row of the text is 7 digits and a newline, so cell (4, 2) is at 2 * 8 + 4.
    EXPECT_EQ(grid->GetCellAt(4, 2)->m_uWallDistance, before[2 * 8 + 4] - '0') << "outside: left alone";
    grid->UpdateWallDistance(-3, 99, -3, 99); // clipped to the grid
    EXPECT_EQ(grid->GetCellAt(4, 2)->m_uWallDistance, 1);
    EXPECT_EQ(grid->GetCellAt(3, 2)->m_uWallDistance, 1);
}

TEST_F(NavMapTest, OverlayPaintsFreshPreviewsHallsAndRestrictions)
{
    CNavMap grid;
    grid.Create(8, 1);
    g_step = 7;
    grid.SetCellFlags(0, 0, BuildRoomRed);
    grid.SetCellFlags(1, 0, BuildRoomGreen);
    grid.SetCellFlags(2, 0, BuildHallValidated);
    grid.SetCellFlags(3, 0, BuildHallValidated | Vestibule | BuildRestriction);
    grid.SetCellFlags(4, 0, BuildRestriction);
    grid.SetCellFlags(5, 0, BuildRestriction | Navigable);
    grid.SetCellFlags(6, 0, BuildHallValidated | Navigable);
    grid.SetCellFlags(7, 0, BuildRoomRed | BuildHallValidated);
    // SetCellFlags stamped this cell with step 7, so the older step has to be written by hand
    // afterwards.
    grid.GetCellAt(7, 0)->m_iMarkStep = 6; // a preview of an earlier step

    grid.PaintOverlay();
    for (const uint32_t pixel : grid.GetOverlayPixels())
        EXPECT_EQ(pixel, 0u) << "nothing is painted while the overlay is hidden";

    // Only a change of the revision is checked, not by how much it grows.
    const uint32_t revision = grid.GetOverlayRevision();
    grid.SetOverlayShown(true);
    grid.PaintOverlay();
    EXPECT_NE(grid.GetOverlayRevision(), revision);
    const std::vector<uint32_t> painted(grid.GetOverlayPixels().begin(), grid.GetOverlayPixels().end());
    // Fresh red and green previews have their own colours, and a validated hall a third. The
    // vestibule hides both hall and restriction, and a navigable cell shows neither. Cell 7 has a
    // stale red preview, so its hall colour comes through.
    EXPECT_EQ(painted, (std::vector<uint32_t>{0x00C80000u, 0x00009400u, 0x000000C4u, 0u, 0x00E1CF00u, 0u, 0u,
                                              0x000000C4u}));

    // Room previews are painted only while their mark step equals the current step, so one step
    // later both disappear without any flag being cleared. Hall colours do not depend on the step,
    // as cell 7 showed above.
    g_step = 8; // the previews are stale now
    grid.PaintOverlay();
    EXPECT_EQ(grid.GetOverlayPixels()[0], 0u);
    EXPECT_EQ(grid.GetOverlayPixels()[1], 0u);

    grid.ClearOverlay();
    EXPECT_FALSE(grid.IsOverlayShown());
    EXPECT_EQ(grid.GetOverlayPixels()[2], 0u);

    // ClearOverlay has hidden the overlay, and painting does nothing while it is hidden, so it
    // must be shown again first. Without cells the paint still leaves a pixel 0 to read, with only
    // its top byte set.
    grid.SetOverlayShown(true);
    grid.Release();
    grid.PaintOverlay();
    EXPECT_EQ(grid.GetOverlayPixels()[0], 0xFF000000u) << "no cells";
}

TEST_F(NavMapTest, ExpiredDugMarksRepaintTheOverlay)
{
    CNavMap grid;
    grid.Create(2, 1);
    g_step = 3;
    grid.SetCellFlags(0, 0, BuildRoomGreen);
    grid.SetOverlayShown(true);
    grid.MarkDigged(1, 0);
    grid.UpdateDiggedMarks(10.0f);
    // Neither showing the overlay nor marking a cell paints anything, so the green preview of cell
    // 0 is not visible yet.
    EXPECT_EQ(grid.GetOverlayPixels()[0], 0u) << "no mark ran out: no repaint";
    // The mark of cell 1 had 1000 - 10 = 990 left and runs out now. The repaint covers the whole
    // grid, so cell 0 gets its colour although the mark was on another cell. The step is still 3,
    // which keeps the preview fresh.
    grid.UpdateDiggedMarks(990.0f);
    EXPECT_EQ(grid.GetOverlayPixels()[0], 0x00009400u);
}

TEST_F(NavMapTest, BuildRestrictionLinesAreThreeCellsWide)
{
    CNavMap grid;
    grid.Create(5, 5);
    g_step = 9;
    CSaveManager saves;
    saves.SetLoading(true);                             // the line is not a flag change of the lockstep
    grid.SetBuildRestrictionLine(0 + 1 * 5, 0 + 3 * 5); // column 0, rows 1..3
    // The ends may come in either order: this line runs from column 4 back to column 2.
    grid.SetBuildRestrictionLine(4 + 4 * 5, 2 + 4 * 5); // row 4 (of a), columns 2..4
    std::string marks;
    for (int32_t y = 0; y < 5; ++y)
    {
        for (int32_t x = 0; x < 5; ++x)
        {
            marks += grid.GetCellAt(x, y)->HasFlags(BuildRestriction) ? 'R' : '-';
            // The step is 9, so a stamp would be noticed. The line sets its flags even while a
            // save loads, and without touching the mark step.
            EXPECT_EQ(grid.GetCellAt(x, y)->m_iMarkStep, 0);
        }
        marks += '\n';
    }
    // The first line covers columns -1 to 1 and the second rows 3 to 5, both clipped to the grid.
    // In row 3 they meet, two cells from one and three from the other, which fills the row.
    EXPECT_EQ(marks, "-----\nRR---\nRR---\nRRRRR\n--RRR\n");
}

TEST_F(NavMapTest, LinesOfAttackProbeEveryHundredUnits)
{
    const auto grid = NavTest::MakeGrid(".....\n.O.#.\n.....\n#####\n");
    // Both ends are given as cell indices in this grid of 5 columns, x + y * 5.
    const auto index = [](int x, int y) { return x + y * 5; };
    struct SCase
    {
        int a, b;
        bool expected;
    };
    // The line from (2, 1) to (4, 1) is 200 units long, so the probe at 100 lands on the rock in
    // the middle. Edge neighbours are only 100 apart, which leaves no cell between them to block
    // the line.
    const SCase cases[] = {
        {index(0, 0), index(4, 0), true},  // along open floor
        {index(0, 1), index(2, 1), true},  // over an obstructed cell
        {index(2, 1), index(4, 1), false}, // across the rock at (3, 1)
        {index(0, 3), index(1, 3), true},  // edge neighbours, even in rock
        {index(0, 2), index(2, 0), true},  // diagonal over open cells
        {index(4, 0), index(4, 3), true},  // the last probe lies within 100 units of b: never on b
        {index(4, 0), index(0, 3), false}, // probes cross the rock row
    };
    for (const SCase& test : cases)
        EXPECT_EQ(CNavMap::HasLineOfAttack(test.a, *grid, test.b), test.expected)
            << test.a << " -> " << test.b;
    Common::CAssertCapture asserts;
    EXPECT_FALSE(CNavMap::HasLineOfAttack(-1, *grid, 3));
    // The grid has 5 * 4 = 20 cells, so 20 is the first index past the end. A bad index at either
    // end gives false.
    EXPECT_FALSE(CNavMap::HasLineOfAttack(0, *grid, 20));
}

TEST_F(NavMapTest, DiagonalCellsComeFromARoomierNeighbourNextToWalls)
{
    const auto grid = NavTest::MakeGrid("#######\n#.....#\n#.....#\n#.....#\n#.....#\n#.....#\n#######\n");
    Common::TArray<CNavCell*> cells;
    grid->GetAvailableCellsDiag(3, 3, cells);
    // Cell (3, 3) has distance 3 and uses its own diagonals, in the order right and left at y - 1,
    // then right and left at y + 1.
    EXPECT_EQ(Coordinates(cells), (Cells{{4, 2}, {2, 2}, {4, 4}, {2, 4}}));

    cells.RemoveAll();
    grid->GetAvailableCellsDiag(1, 2, cells); // distance 1: moves to (2, 3), the last roomy neighbour
    // The diagonals are those of (2, 3), so the cell asked about, (1, 2), is itself in the result.
    // The cells found may have distance 1 again.
    EXPECT_EQ(Coordinates(cells), (Cells{{3, 2}, {1, 2}, {3, 4}, {1, 4}}));

    cells.RemoveAll();
    grid->GetAvailableCellsDiag(0, 0, cells);
    EXPECT_TRUE(cells.IsEmpty()) << "rock";

    const auto narrow = NavTest::MakeGrid("###\n#.#\n###\n");
    // The only open cell and all the rock around it have distance 1, so there is no neighbour to
    // move to.
    narrow->GetAvailableCellsDiag(1, 1, cells);
    EXPECT_TRUE(cells.IsEmpty()) << "no roomier neighbour";

    const auto open = NavTest::MakeGrid(".....\n.....\n.....\n");
    open->GetAvailableCellsDiag(1, 1, cells);
    // Without borders all distances are 5, so (1, 1) uses its own diagonals. Three of them lie in
    // row 0 or column 0 and are dropped although they are floor.
    EXPECT_EQ(Coordinates(cells), (Cells{{2, 2}})) << "column 0 and row 0 are never taken";

    Common::CAssertCapture asserts;
    cells.RemoveAll();
    open->GetAvailableCellsDiag(5, 0, cells);
    EXPECT_TRUE(cells.IsEmpty());
    EXPECT_TRUE(asserts.Contains("index out of range."));
}

TEST_F(NavMapTest, CharactersAlongASegmentWithinHalfTheWidth)
{
    NavTest::CTestWorld world;
    CNavMap& grid = world.AddDungeon(2, "..........\n..........\n..........\n", 5);
    world.AddDungeon(3, "..\n", 7);
    world.AddCharacter(1, 2, 2, 1);
    // The team differs from that of dungeon 2 while the character still belongs to that dungeon,
    // so the two filters can be told apart.
    world.AddCharacter(2, 2, 5, 1).m_iTeam = 7;
    world.AddCharacter(3, 2, 5, 0);
    world.AddCharacter(4, 2, 8, 1).m_uStateFlags = 0x10; // gone
    world.AddCharacter(5, 2, 0, 0);                      // behind the start
    // It stands on dungeon 2's grid but belongs to dungeon 3. Without a dungeon filter its
    // position alone decides.
    world.AddCharacter(6, 2, 9, 2).m_iDungeon = 3;

    const Common::FixedVector3 p0 = grid.CellToPosition(1, 1);
    const Common::FixedVector3 p1 = grid.CellToPosition(9, 1);
    Common::TArray<CActorCharacter*> found;
    // Half of the width 100 is 50, so only characters in row 1 are near enough. Those in the rows
    // beside it are 100 away. The two -1 arguments switch the dungeon and team filters off.
    grid.GetCharactersAlongSegment(p0, p1, 100.0f, -1, -1, found);
    EXPECT_EQ(NavTest::Ids(found), (std::vector<uint16_t>{1, 2}));

    found.RemoveAll();
    // Half the width is now 100, equal to the offset of characters 3 and 6. Character 6 is level
    // with the end point, so the end of the segment counts too, while character 5 stays out behind
    // the start.
    grid.GetCharactersAlongSegment(p0, p1, 200.0f, -1, -1, found);
    EXPECT_EQ(NavTest::Ids(found), (std::vector<uint16_t>{1, 2, 3, 6}))
        << "(w / 2)^2 equal to the offset counts";

    found.RemoveAll();
    // The last filter names a dungeon, but it compares teams: character 2 has team 7 like dungeon
    // 3 and goes, while character 6 belongs to dungeon 3 with another team and stays.
    grid.GetCharactersAlongSegment(p0, grid.CellToPosition(9, 2), 300.0f, -1, 3, found);
    EXPECT_EQ(NavTest::Ids(found), (std::vector<uint16_t>{1, 3, 6})) << "team of dungeon 3 left out";

    found.RemoveAll();
    // This filter goes by the character's dungeon, so character 6 drops out and character 2 stays
    // in spite of its team.
    grid.GetCharactersAlongSegment(p0, grid.CellToPosition(9, 2), 300.0f, 2, -1, found);
    EXPECT_EQ(NavTest::Ids(found), (std::vector<uint16_t>{1, 2, 3})) << "dungeon 2 only";

    found.RemoveAll();
    // Character 1 is only 100 units away, well within half the width of 500, but without a length
    // there is no direction to measure along, so nobody is found.
    grid.GetCharactersAlongSegment(p0, p0, 500.0f, -1, -1, found);
    EXPECT_TRUE(found.IsEmpty()) << "a segment of no length";
}
