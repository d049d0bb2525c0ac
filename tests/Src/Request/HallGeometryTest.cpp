// Where a hall may start and end: the start's single open neighbour, the snap of an end one
// row off, the straight run before a turn, clear sides along the path, and the rows the walk
// over a path visits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../Navigation/NavTestWorld.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Request/Build/HallGeometry.h"

using namespace Gnar;
using SDir = CHallGeometry::SDir;

namespace
{
// 30 x 20 cells of rock with an open room at x 0..3, y 5..12; the hall starts at (4, 8)
// heading +x. Extra open cells are given as (x, y) pairs.
std::unique_ptr<CNavMap> RoomGrid(const std::vector<std::pair<int, int>>& open = {},
                                  const std::vector<std::pair<int, int>>& walls = {})
{
    std::string text;
    for (int y = 0; y < 20; ++y)
    {
        for (int x = 0; x < 30; ++x)
            text += (x <= 3 && y >= 5 && y <= 12) ? '.' : '#';
        text += '\n';
    }
    // The text is row by row from y 0, so a character's column is its x and its line is its y.
    auto grid = NavTest::MakeGrid(text);
    // Each listed cell has its flags replaced, not added to. Walls come second, so a cell named in
    // both lists ends up a wall.
    for (const auto& [x, y] : open)
        grid->GetCellAt(x, y)->m_uFlags = Navigable;
    for (const auto& [x, y] : walls)
        grid->GetCellAt(x, y)->m_uFlags = Wall;
    return grid;
}

constexpr SDir kEast{1, 0};
} // namespace

// From (4, 8) the one open neighbour is (3, 8). Opening (4, 13) puts floor five rows from the
// start and refuses it. At (4, 12) and (4, 5) the neighbour is the room's last or first row, so
// one of the cells beside that neighbour is rock.
TEST(HallGeometry, StartNeedsExactlyOneOpenNeighbourAndRockAcross)
{
    struct SCase
    {
        const char* what;
        std::vector<std::pair<int, int>> open;
        std::vector<std::pair<int, int>> walls;
        int x, y;
        bool valid;
    };
    const SCase cases[] = {
        {"beside the room", {}, {}, 4, 8, true},
        {"two open neighbours", {{4, 9}}, {}, 4, 8, false},
        {"no open neighbour", {}, {}, 6, 8, false},
        {"a wall", {}, {{4, 8}}, 4, 8, false},
        {"a wall beside the start", {}, {{4, 9}}, 4, 8, false},
        {"open ground five cells across", {{4, 13}}, {}, 4, 8, false},
        {"the room's row is not open across", {}, {}, 4, 12, false},
        {"at the room's corner", {}, {}, 4, 5, false},
    };
    for (const SCase& c : cases)
    {
        // A fresh grid per case keeps one case's extra cells out of the next.
        const auto grid = RoomGrid(c.open, c.walls);
        EXPECT_EQ(CHallGeometry::CheckStart(*grid, *grid->GetCellAt(c.x, c.y)), c.valid) << c.what;
    }
}

TEST(HallGeometry, AnEndOneRowOffSnapsOntoTheStartsRow)
{
    const auto grid = RoomGrid();
    const CNavCell& start = *grid->GetCellAt(4, 8);
    struct SCase
    {
        SDir d;
        int x, y, snappedX, snappedY;
    };
    // The distance is measured across the direction. Heading +x from row 8, ends on rows 7 and 9
    // move to row 8 while row 10 stays. Heading +y from column 4, column 5 moves to 4 and column 6
    // stays. The coordinate along the hall never changes.
    const SCase cases[] = {{kEast, 15, 9, 15, 8},
                           {kEast, 15, 7, 15, 8},
                           {kEast, 15, 10, 15, 10},
                           {{0, 1}, 5, 15, 4, 15},
                           {{0, 1}, 6, 15, 6, 15}};
    for (const SCase& c : cases)
    {
        const CNavCell* snapped = CHallGeometry::Snap(*grid, start, c.d, *grid->GetCellAt(c.x, c.y));
        // Stops the test on null, since the next lines read through the pointer.
        ASSERT_NE(snapped, nullptr);
        EXPECT_EQ(snapped->m_iX, c.snappedX) << c.x << "," << c.y;
        EXPECT_EQ(snapped->m_iY, c.snappedY) << c.x << "," << c.y;
    }
}

TEST(HallGeometry, EndRules)
{
    struct SCase
    {
        const char* what;
        std::vector<std::pair<int, int>> open;
        std::vector<std::pair<int, int>> walls;
        SDir d;
        int x, y;
        bool valid;
    };
    // A turning path runs along the start's row to the end's column, so (9, 15) turns at (9, 8),
    // five cells out, and (8, 15) only four. The path is wider than its centre line: the wall at
    // (10, 7) blocks a hall on row 8. Floor at (10, 11), three rows off, is refused even as a
    // single cell, while floor two rows off passes for two cells in a row but not for four.
    const SCase cases[] = {
        {"straight", {}, {}, kEast, 15, 8, true},
        {"behind the start", {}, {}, kEast, 2, 8, false},
        {"the start itself", {}, {}, kEast, 4, 8, false},
        {"a direction that is no unit step", {}, {}, {1, 1}, 15, 8, false},
        {"a turn five cells out", {}, {}, kEast, 9, 15, true},
        {"a turn four cells out", {}, {}, kEast, 8, 15, false},
        {"a wall on the path", {}, {{10, 7}}, kEast, 15, 8, false},
        {"a thin wall to open ground beside the path", {{10, 11}}, {}, kEast, 15, 8, false},
        {"open ground right beside the path for two rows", {{10, 10}, {11, 10}}, {}, kEast, 15, 8, true},
        {"open ground right beside the path for four rows",
         {{9, 10}, {10, 10}, {11, 10}, {12, 10}},
         {},
         kEast,
         15,
         8,
         false},
        {"open ground beyond the corner", {{12, 8}}, {}, kEast, 9, 15, false},
        {"open ground beside the leg after the turn", {{11, 12}}, {}, kEast, 9, 15, false},
        {"rock then open ground ahead of the end", {{18, 8}}, {}, kEast, 15, 8, false},
    };
    for (const SCase& c : cases)
    {
        const auto grid = RoomGrid(c.open, c.walls);
        // A reference into the grid, which has to outlive it.
        const CNavCell& start = *grid->GetCellAt(4, 8);
        EXPECT_EQ(CHallGeometry::CheckEnd(*grid, start, c.d, *grid->GetCellAt(c.x, c.y)), c.valid) << c.what;
    }
}

TEST(HallGeometry, WalkVisitsEveryRowAndCoversTheCorner)
{
    const auto grid = RoomGrid();
    std::vector<std::string> rows;
    // Notes each row by its centre cell and the axis it spreads along: "y" for a hall heading
    // along x, "x" after the turn. Returning true asks for the next row.
    const auto record = [&rows](int32_t x, int32_t y, SDir across, bool atEnd)
    {
        rows.push_back(std::to_string(x) + "," + std::to_string(y) + (across.x != 0 ? " x" : " y") +
                       (atEnd ? " end" : ""));
        return true;
    };
    EXPECT_TRUE(
        CHallGeometry::WalkRows(*grid, *grid->GetCellAt(4, 8), kEast, *grid->GetCellAt(7, 8), record));
    EXPECT_EQ(rows, (std::vector<std::string>{"4,8 y", "5,8 y", "6,8 y", "7,8 y end"}));

    // The recorder only appends, so the list is emptied before each new walk.
    rows.clear();
    EXPECT_TRUE(
        CHallGeometry::WalkRows(*grid, *grid->GetCellAt(4, 8), kEast, *grid->GetCellAt(6, 10), record));
    // The corner (6, 8): the row one cell back along the new direction, then the corner row.
    EXPECT_EQ(rows, (std::vector<std::string>{"4,8 y", "5,8 y", "6,7 x", "6,8 x", "6,9 x", "6,10 x end"}));

    // An end behind the start and a diagonal direction both return false before the visitor is
    // called, so the list stays empty.
    rows.clear();
    EXPECT_FALSE(
        CHallGeometry::WalkRows(*grid, *grid->GetCellAt(4, 8), kEast, *grid->GetCellAt(2, 8), record));
    EXPECT_FALSE(
        CHallGeometry::WalkRows(*grid, *grid->GetCellAt(4, 8), {1, 1}, *grid->GetCellAt(9, 9), record));
    EXPECT_TRUE(rows.empty());

    // A visitor that stops the walk.
    int visited = 0;
    // The visitor returns true at 1 and false at 2, so the walk ends on the second of six rows.
    // The result is still true: it tells that the path is valid, not that every row was visited.
    EXPECT_TRUE(CHallGeometry::WalkRows(*grid, *grid->GetCellAt(4, 8), kEast, *grid->GetCellAt(9, 8),
                                        [&visited](int32_t, int32_t, SDir, bool) { return ++visited < 2; }));
    EXPECT_EQ(visited, 2);
    // An end off the start's row gives the direction of the leg after the turn, here from (6, 8)
    // down to (6, 10). A straight hall keeps its starting direction.
    EXPECT_EQ(CHallGeometry::DirectionAtEnd(*grid->GetCellAt(4, 8), kEast, *grid->GetCellAt(6, 10)),
              (SDir{0, 1}));
    EXPECT_EQ(CHallGeometry::DirectionAtEnd(*grid->GetCellAt(4, 8), kEast, *grid->GetCellAt(9, 8)), kEast);
}
