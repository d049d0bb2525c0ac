// A room's footprint: the cells a prefab gives, offsets turned by quarter turns, the
// placement rules on a grid, the candidates tried around a picked cell and the preview marks.
#include <gtest/gtest.h>

#include <string>

#include "../Navigation/NavTestWorld.h"
#include "RoomFixture.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Request/Build/RoomFootprint.h"
#include "Support/AssertCapture.h"

using namespace Gnar;

namespace
{
// Rows y = 0..6; the room placed on (3, 3) at angle 0 has its door cells at (2..4, 2) and its
// room cells at (2..4, 3..4).
std::string Grid(const std::string& row1, const std::string& row2 = "#######",
                 const std::string& row3 = "#######", const std::string& row4 = "#######")
{
    // Row y = 0 and the last two rows are fixed rock. For a room on (3, 3) at angle 0, row1 lies
    // just outside the doors, row2 takes the doors, and row3 and row4 take the room cells.
    return "#######\n" + row1 + "\n" + row2 + "\n" + row3 + "\n" + row4 + "\n#######\n#######\n";
}

// The prefab is destroyed on return while the footprint lives on, so Build has to leave the
// footprint with its own cells and no need to read the prefab again.
CRoomFootprint TestFootprint()
{
    const auto prefab = RoomTest::MakePrefab(RoomTest::kTestRoomInfos);
    CRoomFootprint footprint;
    footprint.Build(prefab.get());
    return footprint;
}
} // namespace

// The turns about the origin are: 90 maps (dx, dy) to (dy, -dx), 180 to (-dx, -dy) and 270 to
// (-dy, dx). For example (2, 3) at 180 around (10, 20) gives (10 - 2, 20 - 3) = (8, 17).
TEST(RoomFootprint, RotateOffsetTurnsByQuarterTurns)
{
    struct SCase
    {
        int32_t angle, dx, dy, x, y;
    };
    const SCase cases[] = {
        {0, 1, 0, 11, 20},  {0, 0, 1, 10, 21},  {90, 1, 0, 10, 19},  {90, 0, 1, 11, 20},
        {180, 1, 0, 9, 20}, {180, 2, 3, 8, 17}, {270, 1, 0, 10, 21}, {270, 0, 1, 9, 20},
    };
    for (const SCase& c : cases)
    {
        int32_t x = -1;
        int32_t y = -1;
        EXPECT_TRUE(CRoomFootprint::RotateOffset(c.angle, 10, 20, c.dx, c.dy, x, y));
        EXPECT_EQ(x, c.x) << c.angle << " " << c.dx << "," << c.dy;
        EXPECT_EQ(y, c.y) << c.angle << " " << c.dx << "," << c.dy;
    }
    Common::CAssertCapture asserts;
    // Values no valid turn here would give: a rejected angle must return false and leave both
    // outputs as the caller set them.
    int32_t x = -7;
    int32_t y = -8;
    EXPECT_FALSE(CRoomFootprint::RotateOffset(45, 10, 20, 1, 0, x, y));
    EXPECT_TRUE(asserts.Contains("Incorrect Angle"));
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, -8);
}

TEST(RoomFootprint, PrefabGivesRoomCellsRowByRowThenDoorsFromTheLastGateway)
{
    // Two gateways: the doors of the second come first.
    const auto prefab = RoomTest::MakePrefab(R"(<Version>0</Version><Size X="4" Y="2" />
<Gateways>
<Gateway><Door><Coord X="0" Y="0" /><Coord X="1" Y="0" /><Coord X="2" Y="0" /></Door></Gateway>
<Gateway><Door><Coord X="3" Y="0" /><Coord X="3" Y="1" /><Coord X="3" Y="2" /></Door></Gateway>
</Gateways>
<GroundData>aaaxcbgd</GroundData>)");
    CRoomFootprint footprint;
    footprint.Build(prefab.get());
    // Each entry is x offset, y offset, gateway number (0 for a room cell) and kind bit. Offsets
    // are taken from half the size: in this 4 x 2 room column 0 becomes 0 - 2 = -2 and row 1
    // becomes 1 - 1 = 0. The letters give one bit each, 'b' 0x02, 'c' 0x04, 'd' 0x08 and 'g' 0x40,
    // while 'x' adds no cell. Door cells come from the gateway lists, so (3, 2) is present as (1,
    // 1) although it lies below the two ground rows.
    const CRoomCell expected[] = {
        {-2, 0, 0, 0x04}, {-1, 0, 0, 0x02}, {0, 0, 0, 0x40},   {1, 0, 0, 0x08},   {1, -1, 2, 0x01},
        {1, 0, 2, 0x01},  {1, 1, 2, 0x01},  {-2, -1, 1, 0x01}, {-1, -1, 1, 0x01}, {0, -1, 1, 0x01},
    };
    // Must stop the test on a mismatch, since the loop runs to the footprint's count and would
    // otherwise read past the end of the expected array.
    ASSERT_EQ(footprint.Count(), int32_t(std::size(expected)));
    for (int i = 0; i < footprint.Count(); ++i)
        EXPECT_EQ(footprint.GetCells()[i], expected[i]) << i;

    // Building again replaces the earlier cells, and a null prefab leaves an empty footprint.
    footprint.Build(nullptr);
    EXPECT_EQ(footprint.Count(), 0);
}

TEST(RoomFootprint, PlacementRules)
{
    struct SCase
    {
        const char* what;
        std::string grid;
        int32_t x, y, angle;
        bool placeable;
    };
    // Two rules are at work: every cell must fit the ground it falls on, and three doors of one
    // gateway must touch open ground or a hall order. The rows with a bad cell keep row 1 open, so
    // that the doors are satisfied and the bad cell alone decides. The room's wall cell falls on
    // (3, 4), and unlike its neighbours it may stand on an existing wall.
    const SCase cases[] = {
        {"three doors on open ground", Grid("#.....#"), 3, 3, 0, true},
        {"doors touching a hall order", Grid("#hhhhh#"), 3, 3, 0, true},
        {"two doors on open ground", Grid("#..####"), 3, 3, 0, false},
        {"no open ground", Grid("#######"), 3, 3, 0, false},
        {"a room cell on floor", Grid("#.....#", "#######", "#######", "####.##"), 3, 3, 0, false},
        {"a room cell ordered for a hall", Grid("#.....#", "#######", "##h####"), 3, 3, 0, false},
        {"the wall cell on a wall", Grid("#.....#", "#######", "#######", "###W###"), 3, 3, 0, true},
        {"the wall cell on a trap wall", Grid("#.....#", "#######", "#######", "###T###"), 3, 3, 0, true},
        {"a room cell on a wall", Grid("#.....#", "#######", "##W####"), 3, 3, 0, false},
        {"a door cell on a wall", Grid("#.....#", "##W####"), 3, 3, 0, false},
        {"a door cell on floor", Grid("#.....#", "##.####"), 3, 3, 0, false},
        {"a cell outside the grid", Grid("#.....#"), 0, 3, 0, false},
        // At 90 the doors turn into the column left of the origin.
        {"turned doors on an open column", "#######\n#.#####\n#.#####\n#.#####\n#######\n", 3, 2, 90, true},
        {"turned away from the open column", "#######\n#.#####\n#.#####\n#.#####\n#######\n", 3, 2, 270,
         false},
        {"a bad angle", Grid("#.....#"), 3, 3, 45, false},
    };
    // One footprint serves all rows, because position and angle are passed to each check and the
    // stored offsets stay unturned.
    const CRoomFootprint footprint = TestFootprint();
    Common::CAssertCapture asserts;
    for (const SCase& c : cases)
    {
        const auto grid = NavTest::MakeGrid(c.grid);
        EXPECT_EQ(footprint.CheckCells(*grid, c.x, c.y, c.angle), c.placeable) << c.what;
    }
}

TEST(RoomFootprint, DoorsOfTwoGatewaysDoNotCountTogether)
{
    // Gateway 1's doors on the top row, gateway 2's on the right column; two doors of each
    // touch open ground: five doors touch, but never three of one gateway.
    const auto prefab = RoomTest::MakePrefab(R"(<Version>0</Version><Size X="3" Y="3" />
<Gateways>
<Gateway><Door><Coord X="0" Y="0" /><Coord X="1" Y="0" /><Coord X="2" Y="0" /></Door></Gateway>
<Gateway><Door><Coord X="3" Y="0" /><Coord X="3" Y="1" /><Coord X="3" Y="2" /></Door></Gateway>
</Gateways>
<GroundData>aaabbbbbb</GroundData>)");
    CRoomFootprint footprint;
    footprint.Build(prefab.get());
    // On (3, 3) the doors fall on (2..4, 2) and (5, 2..4). The open cells (3, 1) and (4, 1) lie
    // above two doors of the first gateway, (6, 2) and (6, 3) beside two of the second, so each
    // gateway is one door short.
    const auto grid = NavTest::MakeGrid("#######\n"
                                        "###..##\n"
                                        "######.\n"
                                        "######.\n"
                                        "#######\n"
                                        "#######\n");
    EXPECT_FALSE(footprint.CheckCells(*grid, 3, 3, 0));
    // The check reads the grid's current flags, so opening one cell changes the answer for the
    // same footprint without building it again.
    grid->GetCellAt(6, 4)->m_uFlags = Navigable; // beside the third door of gateway 2
    EXPECT_TRUE(footprint.CheckCells(*grid, 3, 3, 0));
}

TEST(RoomFootprint, CandidatesInOrderClampedAtTheBorder)
{
    using Expected = int32_t[CRoomFootprint::kCandidates][2];
    // In a 5 x 5 grid (2, 2) is the one cell with two cells on every side, the farthest a
    // candidate reaches, so the first list shows the pure order: the cell itself, four direct
    // neighbours, four diagonals, then four cells two steps away.
    const auto grid = NavTest::MakeGrid("#####\n#####\n#####\n#####\n#####\n");
    const auto check = [&grid](int32_t x, int32_t y, const Expected& expected)
    {
        for (int i = 0; i < CRoomFootprint::kCandidates; ++i)
        {
            const CNavCell* cell = CRoomFootprint::PlacementCandidate(*grid, x, y, i);
            // A failed assertion here leaves the lambda, not the test, so the other position is
            // still checked.
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->m_iX, expected[i][0]) << x << "," << y << " " << i;
            EXPECT_EQ(cell->m_iY, expected[i][1]) << x << "," << y << " " << i;
        }
    };
    check(2, 2,
          {{2, 2},
           {3, 2},
           {2, 3},
           {1, 2},
           {2, 1},
           {3, 3},
           {3, 1},
           {1, 3},
           {1, 1},
           {4, 2},
           {2, 4},
           {0, 2},
           {2, 0}});
    // At the corner (0, 0) the offsets that leave the grid retry the border cells.
    check(0, 0,
          {{0, 0},
           {1, 0},
           {0, 1},
           {0, 0},
           {0, 0},
           {1, 1},
           {1, 0},
           {0, 1},
           {0, 0},
           {2, 0},
           {0, 2},
           {0, 0},
           {0, 0}});
    // Valid indexes are 0 to 12; one past the last gives null instead of a clamped cell.
    EXPECT_EQ(CRoomFootprint::PlacementCandidate(*grid, 2, 2, 13), nullptr);
}

TEST(RoomFootprint, PreviewColoursEveryCellButWalls)
{
    const auto grid = NavTest::MakeGrid(Grid("#.....#"));
    const CRoomFootprint footprint = TestFootprint();
    // Both colours go on the same cells in turn. The loop below expects no red at all, so marking
    // a colour has to remove the other one.
    footprint.MarkPreview(*grid, 3, 3, 0, BuildRoomRed);
    footprint.MarkPreview(*grid, 3, 3, 0, BuildRoomGreen);
    for (int32_t y = 0; y < grid->GetHeight(); ++y)
    {
        for (int32_t x = 0; x < grid->GetWidth(); ++x)
        {
            // The 3 x 3 block around (3, 3) includes the door row y = 2; its wall cell at (3, 4)
            // stays uncoloured.
            const bool marked = x >= 2 && x <= 4 && y >= 2 && y <= 4 && !(x == 3 && y == 4);
            const CNavCell& cell = *grid->GetCellAt(x, y);
            EXPECT_EQ(cell.HasFlags(BuildRoomGreen), marked) << x << "," << y;
            EXPECT_FALSE(cell.HasFlags(BuildRoomRed)) << x << "," << y;
        }
    }
}

namespace
{
// The default openRow of -1 matches no row and gives solid rock. Each row ends in a newline, so
// cell (x, y) sits at text index x + y * (width + 1).
std::string RockGrid(int width, int height, int openRow = -1)
{
    std::string text;
    for (int y = 0; y < height; ++y)
        text += std::string(size_t(width), y == openRow ? '.' : '#') + "\n";
    return text;
}
} // namespace

TEST(RoomFootprint, OrderedRoomMarksItsCellsAndTheExitLineOfEachTurn)
{
    // The test room on (7, 7): position 1 of its gateway is the offset (0, -1), position 7
    // (0, -3); each turn puts the exit line on another side with its own values.
    struct SCase
    {
        int32_t angle;
        int32_t x, y, dx, dy; // first cell of the line and the step along it
        // One value for each cell of the line, in rising column or row order whichever way the
        // room is turned. The two end cells have values of their own and the three between share
        // one.
        uint32_t values[5];
    };
    // At angle 0 position 7 lands on (7, 4) and the line runs one cell beyond it, along row 3 from
    // column 5 to 9. Turning by 90 takes the offset (0, -4) to (-4, 0), which puts the line in
    // column 3.
    const SCase cases[] = {
        {0, 5, 3, 1, 0, {3, 6, 6, 6, 2}},
        {90, 3, 5, 0, 1, {1, 5, 5, 5, 2}},
        {180, 5, 11, 1, 0, {0, 4, 4, 4, 1}},
        {270, 11, 5, 0, 1, {0, 7, 7, 7, 3}},
    };
    const auto prefab = RoomTest::MakePrefab(RoomTest::kTestRoomInfos);
    CRoomFootprint footprint;
    footprint.Build(prefab.get());
    for (const SCase& c : cases)
    {
        const auto grid = NavTest::MakeGrid(RockGrid(15, 15));
        Common::TArray<CNavCell*> roomCells;
        Common::TArray<CNavCell*> lacking;
        footprint.MarkCells(*grid, 7, 7, c.angle, &roomCells, &lacking);
        EXPECT_EQ(roomCells.Count(), 5) << c.angle; // the wall cell is not listed
        EXPECT_TRUE(lacking.IsEmpty());
        int32_t wx = 0, wy = 0;
        // The wall cell has the offset (0, 1), so it moves with the turn: (7, 8) at 0, (8, 7) at
        // 90, (7, 6) at 180 and (6, 7) at 270. The origin (7, 7) is a room cell at every angle.
        ASSERT_TRUE(CRoomFootprint::RotateOffset(c.angle, 7, 7, 0, 1, wx, wy));
        EXPECT_TRUE(grid->GetCellAt(wx, wy)->HasFlags(Wall)) << c.angle;
        EXPECT_TRUE(grid->GetCellAt(7, 7)->HasFlags(BuildRoomValidated)) << c.angle;

        Common::TArray<CExitCell> exits;
        CRoomFootprint::MarkExits(*grid, *prefab, 7, 7, c.angle, exits, roomCells);
        ASSERT_EQ(exits.Count(), 5) << c.angle;
        // The exit cells are appended to the same list: five room cells from MarkCells and five
        // from the line.
        EXPECT_EQ(roomCells.Count(), 10) << c.angle;
        for (int i = 0; i < 5; ++i)
        {
            const CNavCell* cell = grid->GetCellAt(c.x + i * c.dx, c.y + i * c.dy);
            // The value sits above bit 10 beside the enable bit. Values reach 7, so they fill bits
            // 11 to 13; a value of 3 adds 3 << 11 = 0x1800.
            const uint32_t bits = ExitRoomCellEnable | (c.values[i] << 11);
            EXPECT_EQ(exits[i].m_pCell, cell) << c.angle << " " << i;
            EXPECT_EQ(exits[i].m_uBits, bits) << c.angle << " " << i;
            EXPECT_EQ(cell->m_uFlags & ExitRoomCellMask, bits) << c.angle << " " << i;
            EXPECT_NE(roomCells.Find(const_cast<CNavCell*>(cell)), -1) << c.angle << " " << i;
        }
    }
}

TEST(RoomFootprint, GatewayCellsLeaveTheRoomCellsAndFloorGetsNoExitMark)
{
    // Doors of kind 0x10 stand on listed cells; the gateway takes them out again.
    const auto prefab = RoomTest::MakePrefab(RoomTest::kTestRoomInfos);
    CRoomFootprint footprint;
    footprint.Build(prefab.get());
    // Row 3 is the exit line of a room on (7, 7) at angle 0, and here it is open ground.
    const auto grid = NavTest::MakeGrid(RockGrid(15, 15, 3));
    Common::TArray<CNavCell*> roomCells;
    roomCells.Add(grid->GetCellAt(7, 6)); // the middle door cell
    roomCells.Add(grid->GetCellAt(6, 5)); // a hall cell of the gateway
    Common::TArray<CExitCell> exits;
    // MarkCells is not called first: MarkExits works from the prefab's gateways and edits whatever
    // list it is handed.
    CRoomFootprint::MarkExits(*grid, *prefab, 7, 7, 0, exits, roomCells);
    EXPECT_TRUE(exits.IsEmpty()); // the exit line lies on floor
    EXPECT_TRUE(roomCells.IsEmpty());
    EXPECT_FALSE(grid->GetCellAt(7, 3)->HasFlags(ExitRoomCellEnable));
}

TEST(RoomFootprint, CellsWithoutGroundAreListed)
{
    const auto prefab = RoomTest::MakePrefab(RoomTest::kTestRoomInfos);
    CRoomFootprint footprint;
    footprint.Build(prefab.get());
    std::string text = RockGrid(15, 15);
    // A row takes 16 characters, 15 cells and the newline, so this is (6, 8), the room cell at
    // offset (-1, 1).
    text[size_t(6 + 8 * 16)] = '_'; // a room cell
    text[size_t(7 + 6 * 16)] = '_'; // the middle door cell
    const auto grid = NavTest::MakeGrid(text);
    Common::TArray<CNavCell*> lacking;
    // The room cell list may be null when the caller wants just the cells lacking ground.
    footprint.MarkCells(*grid, 7, 7, 0, nullptr, &lacking);
    // The door cell (7, 6) has no ground either but is not reported; the list covers room cells.
    ASSERT_EQ(lacking.Count(), 1);
    EXPECT_EQ(lacking[0], grid->GetCellAt(6, 8));
}

TEST(RoomFootprint, VestibuleReachesOutToTheNearestOpenGround)
{
    const auto prefab = RoomTest::MakePrefab(RoomTest::kTestRoomInfos);
    CRoomFootprint footprint;
    footprint.Build(prefab.get());
    struct SCase
    {
        const char* what;
        int openRow;
        bool hall;
        // Row of the last rock cell before the open ground, openRow + 1; not read when no hall is
        // expected.
        int endY;
    };
    const SCase cases[] = {
        {"open ground four rows up", 1, true, 2},
        {"open ground next to the doors' hall cells", 4, true, 5},
        {"no open ground up to the edge", -1, false, 0},
        {"the doors already open", 6, false, 0},
    };
    for (const SCase& c : cases)
    {
        const auto grid = NavTest::MakeGrid(RockGrid(15, 15, c.openRow));
        footprint.MarkCells(*grid, 7, 7, 0, nullptr, nullptr);
        CNavCell* start = nullptr;
        CNavCell* end = nullptr;
        int32_t dx = 0, dy = 0;
        // The search starts at the gateway's middle door (7, 6) and steps away from the room. With
        // row 1 open it passes rows 5, 4 and 3 and ends on row 2, the last cell to dig. Reaching
        // the grid's edge, or starting on a door that is already open, gives no hall.
        ASSERT_EQ(CRoomFootprint::FindVestibule(*grid, *prefab, 0, 7, 7, 0, start, end, dx, dy), c.hall)
            << c.what;
        if (!c.hall)
            continue;
        EXPECT_EQ(start, grid->GetCellAt(7, 6)) << c.what;
        EXPECT_EQ(end, grid->GetCellAt(7, c.endY)) << c.what;
        EXPECT_EQ(dx, 0);
        EXPECT_EQ(dy, -1);
    }
}

TEST(RoomFootprint, ExitAndMiddleDoorCellsOutsideTheGridAreSkipped)
{
    const auto prefab = RoomTest::MakePrefab(RoomTest::kTestRoomInfos);
    CRoomFootprint footprint;
    footprint.Build(prefab.get());
    Common::CAssertCapture asserts;
    // On (7, 3) the exit line is row -1: all five cells lie outside.
    const auto grid = NavTest::MakeGrid(RockGrid(15, 15));
    Common::TArray<CNavCell*> roomCells;
    // Row 3 is the smallest y that keeps the doors and hall cells inside: the farthest hall cell
    // has the offset -3 and falls on row 0.
    footprint.MarkCells(*grid, 7, 3, 0, &roomCells, nullptr);
    Common::TArray<CExitCell> exits;
    CRoomFootprint::MarkExits(*grid, *prefab, 7, 3, 0, exits, roomCells);
    EXPECT_TRUE(exits.IsEmpty());
    EXPECT_EQ(roomCells.Count(), 5);
    // One message for each skipped exit cell and no others, so the rest of the gateway was looked
    // up within the grid.
    EXPECT_EQ(asserts.Messages(), std::vector<std::string>(5, "index out of range."));
    // On (7, 0) the middle door cell is row -1: no hall.
    CNavCell* start = nullptr;
    CNavCell* end = nullptr;
    int32_t dx = 0, dy = 0;
    // Without this the five messages from the exit line would already satisfy the check below.
    asserts.Clear();
    EXPECT_FALSE(CRoomFootprint::FindVestibule(*grid, *prefab, 0, 7, 0, 0, start, end, dx, dy));
    EXPECT_TRUE(asserts.Contains("index out of range."));
    // A failed search leaves the start pointer as the caller set it.
    EXPECT_EQ(start, nullptr);
}
