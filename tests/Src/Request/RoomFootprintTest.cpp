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
    return "#######\n" + row1 + "\n" + row2 + "\n" + row3 + "\n" + row4 + "\n#######\n#######\n";
}

CRoomFootprint TestFootprint()
{
    const auto prefab = RoomTest::MakePrefab(RoomTest::kTestRoomInfos);
    CRoomFootprint footprint;
    footprint.Build(prefab.get());
    return footprint;
}
} // namespace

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
    const CRoomCell expected[] = {
        {-2, 0, 0, 0x04}, {-1, 0, 0, 0x02}, {0, 0, 0, 0x40},   {1, 0, 0, 0x08},   {1, -1, 2, 0x01},
        {1, 0, 2, 0x01},  {1, 1, 2, 0x01},  {-2, -1, 1, 0x01}, {-1, -1, 1, 0x01}, {0, -1, 1, 0x01},
    };
    ASSERT_EQ(footprint.Count(), int32_t(std::size(expected)));
    for (int i = 0; i < footprint.Count(); ++i)
        EXPECT_EQ(footprint.GetCells()[i], expected[i]) << i;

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
    const SCase cases[] = {
        {"three doors on open ground", Grid("#.....#"), 3, 3, 0, true},
        {"doors touching a hall order", Grid("#hhhhh#"), 3, 3, 0, true},
        {"two doors on open ground", Grid("#..####"), 3, 3, 0, false},
        {"no open ground", Grid("#######"), 3, 3, 0, false},
        {"a room cell on floor", Grid("#.....#", "#######", "#######", "####.##"), 3, 3, 0, false},
        {"a room cell ordered for a hall", Grid("#.....#", "#######", "##h####"), 3, 3, 0, false},
        {"the wall cell on a wall", Grid("#.....#", "#######", "###W###"), 3, 3, 0, true},
        {"the wall cell on a trap wall", Grid("#.....#", "#######", "###T###"), 3, 3, 0, true},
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
    const auto grid = NavTest::MakeGrid("#######\n"
                                        "###..##\n"
                                        "######.\n"
                                        "######.\n"
                                        "#######\n"
                                        "#######\n");
    EXPECT_FALSE(footprint.CheckCells(*grid, 3, 3, 0));
    grid->GetCellAt(6, 4)->m_uFlags = Navigable; // beside the third door of gateway 2
    EXPECT_TRUE(footprint.CheckCells(*grid, 3, 3, 0));
}

TEST(RoomFootprint, CandidatesInOrderClampedAtTheBorder)
{
    using Expected = int32_t[CRoomFootprint::kCandidates][2];
    const auto grid = NavTest::MakeGrid("#####\n#####\n#####\n#####\n#####\n");
    const auto check = [&grid](int32_t x, int32_t y, const Expected& expected)
    {
        for (int i = 0; i < CRoomFootprint::kCandidates; ++i)
        {
            const CNavCell* cell = CRoomFootprint::PlacementCandidate(*grid, x, y, i);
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
    EXPECT_EQ(CRoomFootprint::PlacementCandidate(*grid, 2, 2, 13), nullptr);
}

TEST(RoomFootprint, PreviewColoursEveryCellButWalls)
{
    const auto grid = NavTest::MakeGrid(Grid("#.....#"));
    const CRoomFootprint footprint = TestFootprint();
    footprint.MarkPreview(*grid, 3, 3, 0, BuildRoomRed);
    footprint.MarkPreview(*grid, 3, 3, 0, BuildRoomGreen);
    for (int32_t y = 0; y < grid->GetHeight(); ++y)
    {
        for (int32_t x = 0; x < grid->GetWidth(); ++x)
        {
            const bool marked = x >= 2 && x <= 4 && y >= 2 && y <= 4 && !(x == 3 && y == 3);
            const CNavCell& cell = *grid->GetCellAt(x, y);
            EXPECT_EQ(cell.HasFlags(BuildRoomGreen), marked) << x << "," << y;
            EXPECT_FALSE(cell.HasFlags(BuildRoomRed)) << x << "," << y;
        }
    }
}
