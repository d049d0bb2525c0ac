// The cells a trap's type covers at its angle: the decorations removed at activation and the
// TrapWall flags cleared at destruction, with the faults of an angle or type outside the tables
// and of a cell outside the grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Src/Actors/Trap/ActorTrap.h"
#include "Src/Request/BuildOrderFixture.h"

using namespace Gnar;

namespace
{
using Cells = std::vector<std::pair<int, int>>;

// Each test gets a plain 12 by 12 grid. The recorder m_orders collects the cells whose decorations
// are removed, and m_asserts collects the asserts raised, so both halves of a trap's cell handling
// can be read back as coordinates.
class TrapCellsTest : public BuildTest::CBuildOrderTest
{
protected:
    void SetUp() override
    {
        BuildTest::CBuildOrderTest::SetUp();
        std::string text;
        // Twelve rows of twelve dots give a width of 12, so Index(5, 5) is 5 + 5 * 12 = 65.
        for (int y = 0; y < 12; ++y)
            text += std::string(12, '.') + "\n";
        SetGrid(text);
    }
    int32_t Index(int32_t x, int32_t y) { return x + y * Grid().GetWidth(); }
    // Turns the recorded indices back into coordinates, such as 65 into (65 % 12, 65 / 12) = (5,
    // 5). The order of removal is kept, so comparisons with this list also check the order in
    // which the trap walks its cells.
    Cells Removed() const
    {
        Cells cells;
        const int32_t width = m_pSession->GetDungeon(kDungeon)->GetGrid()->GetWidth();
        for (const int32_t cell : m_orders.m_propsRemoved)
            cells.push_back({cell % width, cell / width});
        return cells;
    }
    // The cells whose TrapWall is gone, row by row.
    Cells Cleared()
    {
        // A cell counts as cleared when it lacks the flag, whoever removed it, so MarkAll has to
        // run before the call under test.
        Cells cells;
        for (int32_t y = 0; y < Grid().GetHeight(); ++y)
            for (int32_t x = 0; x < Grid().GetWidth(); ++x)
                if (!At(x, y)->HasFlags(TrapWall))
                    cells.push_back({x, y});
        return cells;
    }
    void MarkAll()
    {
        for (int32_t y = 0; y < Grid().GetHeight(); ++y)
            for (int32_t x = 0; x < Grid().GetWidth(); ++x)
                At(x, y)->m_uFlags |= TrapWall;
    }
};

// Brings an expected list into the row by row order that Cleared() yields: {5,5}, {6,5}, {4,5}
// becomes {4,5}, {5,5}, {6,5}.
Cells Sorted(Cells cells)
{
    std::sort(cells.begin(), cells.end(),
              [](const auto& a, const auto& b)
              { return a.second != b.second ? a.second < b.second : a.first < b.first; });
    return cells;
}
} // namespace

TEST_F(TrapCellsTest, EachTypeCoversItsCellsAtItsAngle)
{
    struct SCase
    {
        const char* name;
        int32_t type;
        int32_t angle;
        Cells removed;
        Cells cleared;
        const char* assert;
    };
    // The order is part of the expectation: the trap's own cell, then one step forward, then one
    // step back. Removed() is compared without sorting.
    const Cells wallX = {{5, 5}, {6, 5}, {4, 5}};
    const Cells wallY = {{5, 5}, {5, 6}, {5, 4}};
    // Two lines of three cells, two steps to either side of the centre: x is 5 + 2 = 7 and 5 - 2 =
    // 3. The centre itself is not covered.
    const Cells doubleX = {{7, 5}, {7, 6}, {7, 4}, {3, 5}, {3, 6}, {3, 4}};
    const Cells doubleY = {{5, 7}, {6, 7}, {4, 7}, {5, 3}, {6, 3}, {4, 3}};
    Cells square;
    for (int x = 4; x <= 6; ++x)
        for (int y = 4; y <= 6; ++y)
            square.push_back({x, y});
    const SCase cases[] = {
        {"wall at 0", TrapTypeWall, 0, wallX, wallX, nullptr},
        {"wall at 180", TrapTypeWall, 180, wallX, wallX, nullptr},
        {"wall at 90", TrapTypeWall, 90, wallY, wallY, nullptr},
        {"wall at 270", TrapTypeWall, 270, wallY, wallY, nullptr},
        {"wall at 45: its cell only", TrapTypeWall, 45, {{5, 5}}, {{5, 5}}, "Rotation not in switch"},
        {"double wall at 0", TrapTypeDoubleWall, 0, doubleX, doubleX, nullptr},
        {"double wall at 90", TrapTypeDoubleWall, 90, doubleY, doubleY, nullptr},
        {"double wall at 180, as at 90", TrapTypeDoubleWall, 180, doubleY, doubleY, nullptr},
        {"ground: its square when cleared", TrapTypeGround, 0, {}, square, nullptr},
        {"mobile", TrapTypeMobile, 0, {}, {}, nullptr},
        {"waypoint", TrapTypeWaypoint, 0, {}, {}, nullptr},
        {"a type outside the table", 9, 0, {}, {}, "TrapType not in switch"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The recorders accumulate over calls, so without these resets a case would also see the
        // cells and asserts of the cases before it.
        m_orders.m_propsRemoved.clear();
        m_asserts.Clear();
        CActorTrap::RemoveDecorations(World(), c.type, kDungeon, Index(5, 5), c.angle);
        EXPECT_EQ(Removed(), c.removed);
        // Sets the flags again that the previous case cleared; otherwise its cells would show up
        // in this case's result.
        MarkAll();
        CActorTrap::ClearBuildCells(World(), c.type, kDungeon, Index(5, 5), c.angle);
        EXPECT_EQ(Cleared(), Sorted(c.cleared));
        if (c.assert)
        {
            // One assert comes from RemoveDecorations and one from ClearBuildCells, as both look
            // up the type and the angle.
            EXPECT_EQ(m_asserts.Count(), 2u) << "once each";
            EXPECT_TRUE(m_asserts.Contains(c.assert));
        }
        else
            EXPECT_EQ(m_asserts.Count(), 0u);
    }
}

TEST_F(TrapCellsTest, CellsOutsideTheGridOrTheDungeonsAreLeftAlone)
{
    // A cell index past the grid: nothing is removed or cleared.
    CActorTrap::RemoveDecorations(World(), TrapTypeWall, kDungeon, Grid().GetCellCount(), 0);
    // The cell count is the first index past the grid: 144, where the last valid index is 143.
    EXPECT_TRUE(m_asserts.Contains("index out of range"));
    EXPECT_TRUE(m_orders.m_propsRemoved.empty());
    MarkAll();
    CActorTrap::ClearBuildCells(World(), TrapTypeGround, kDungeon, -1, 0);
    EXPECT_TRUE(Cleared().empty());
    // Covered cells past the border are skipped.
    CActorTrap::RemoveDecorations(World(), TrapTypeDoubleWall, kDungeon, Index(0, 0), 0);
    // Of the six cells around (0, 0), those at x = -2 and the one at (2, -1) fall outside. They
    // must be dropped by coordinate: as a bare index, (-2, 1) would be -2 + 12 = 10, a valid cell
    // in the first row.
    EXPECT_EQ(Removed(), (Cells{{2, 0}, {2, 1}}));
    CActorTrap::ClearBuildCells(World(), TrapTypeGround, kDungeon, Index(0, 0), 0);
    // The flags set by MarkAll above are still complete, because the call with index -1 cleared
    // nothing. Four of the nine cells of the square lie inside the grid.
    EXPECT_EQ(Cleared(), (Cells{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    // Decorations belong to player dungeons only.
    m_orders.m_propsRemoved.clear();
    CActorTrap::RemoveDecorations(World(), TrapTypeWall, 0, Index(5, 5), 0);
    EXPECT_TRUE(m_orders.m_propsRemoved.empty());
}

TEST_F(TrapCellsTest, OnlyGroundTilesSixteenToNineteenTakeWallTraps)
{
    // The values 15 and 20 sit just outside the accepted range, and 255 is the largest value the
    // 8-bit tile type can hold.
    CNavCell cell;
    for (const auto& [tile, takes] : std::vector<std::pair<int, bool>>{
             {15, false}, {16, true}, {17, true}, {19, true}, {20, false}, {255, false}})
    {
        cell.m_uTileType = uint8_t(tile);
        EXPECT_EQ(cell.IsTrapWallTile(), takes) << tile;
    }
}
