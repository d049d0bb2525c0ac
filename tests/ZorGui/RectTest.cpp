// Pixel rectangles: extents, half-open point tests, strict intersections, moves and sizes.
#include <gtest/gtest.h>

#include "ZorGui/Rect.h"
#include "ZorGui/Screen.h"

using ZorGui::Rect;

// The left and top edges belong to the rectangle, the right and bottom ones do not, so neighbours
// that share an edge never both contain a point. Here x = 29.9 is inside and x = 30 is outside.
TEST(Rect, ExtentsAndHalfOpenContains)
{
    const Rect rect(10, 20, 30, 60);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
    EXPECT_EQ(rect.right, 30);
    EXPECT_EQ(rect.bottom, 60);
    EXPECT_EQ(rect.Width(), 20);
    EXPECT_EQ(rect.Height(), 40);
    struct Case
    {
        float x, y;
        bool inside;
    };
    const Case cases[] = {
        {10, 20, true},  {29.9f, 59.9f, true}, {30, 20, false},
        {10, 60, false}, {9.9f, 30, false},    {15, 19.9f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rect.Contains(c.x, c.y), c.inside) << c.x << ", " << c.y;
    EXPECT_EQ(Rect::FromPositionSize(10, 20, 20, 40), rect);
    // One more in height moves the bottom edge to 20 + 41 = 61, so the two differ.
    EXPECT_NE(Rect::FromPositionSize(10, 20, 20, 41), rect);
}

TEST(Rect, IntersectionIsStrictAndZeroWhenApart)
{
    const Rect a(0, 0, 10, 10);
    struct Case
    {
        Rect other;
        bool intersects;
        Rect expected;
    };
    // The second case crosses from top to bottom with no corner of either inside the other, so a
    // test of corners alone would miss it.
    const Case cases[] = {
        {Rect(5, 5, 15, 15), true, Rect(5, 5, 10, 10)},
        {Rect(2, -4, 4, 20), true, Rect(2, 0, 4, 10)},
        // Sharing an edge or a corner only.
        {Rect(10, 0, 20, 10), false, Rect()},
        {Rect(0, 10, 10, 20), false, Rect()},
        {Rect(-10, -10, 0, 0), false, Rect()},
        {Rect(30, 30, 40, 40), false, Rect()},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(a.Intersects(c.other), c.intersects) << c.other.left << " " << c.other.top;
        EXPECT_EQ(c.other.Intersects(a), c.intersects);
        EXPECT_EQ(a.Intersection(c.other), c.expected) << c.other.left << " " << c.other.top;
    }
    // Clamping the edges alone would leave an empty strip at x = 10. The result has to be zero on
    // all four sides instead.
    const Rect zero = a.Intersection(Rect(10, 0, 20, 10));
    EXPECT_EQ(zero.top + zero.bottom + zero.left + zero.right, 0.0f);
}

// One rectangle goes through all the steps, so each expectation builds on the one before.
TEST(Rect, MovesAndSizesKeepWhatTheyShould)
{
    Rect rect(10, 20, 30, 60);
    rect.SetPosition(100, 200);
    EXPECT_EQ(rect, Rect(100, 200, 120, 240));
    // Setting an edge moves the whole rectangle and does not stretch it: the width stays 20, so
    // the right edge goes from 120 to 20.
    rect.SetLeft(0);
    EXPECT_EQ(rect, Rect(0, 200, 20, 240));
    rect.SetTop(0);
    EXPECT_EQ(rect, Rect(0, 0, 20, 40));
    rect.SetSize(5, 6);
    EXPECT_EQ(rect, Rect(0, 0, 5, 6));
    rect.SetWidth(7);
    rect.SetHeight(8);
    EXPECT_EQ(rect, Rect(0, 0, 7, 8));
    rect.Move(1, 2);
    EXPECT_EQ(rect, Rect(1, 2, 8, 10));
    rect.MoveX(-1);
    rect.MoveY(-2);
    EXPECT_EQ(rect, Rect(0, 0, 7, 8));
}

TEST(Screen, SizeGivesRectangleInverseAndProjection)
{
    ZorGui::Screen screen;
    EXPECT_EQ(screen.GetWidth(), 0.0f);
    EXPECT_EQ(screen.GetRect(), Rect());
    screen.SetSize(1600, 900);
    EXPECT_EQ(screen.GetWidth(), 1600.0f);
    EXPECT_EQ(screen.GetHeight(), 900.0f);
    EXPECT_EQ(screen.GetRect(), Rect(0, 0, 1600, 900));
    EXPECT_EQ(screen.GetInverseWidth(), 1.0f / 1600);
    EXPECT_EQ(screen.GetInverseHeight(), 1.0f / 900);
    // Pixels map to clip space as 2x / 1600 - 1 and 1 - 2y / 900. The y scale is negative because
    // pixel rows count downwards.
    const float expected[4][4] = {
        {2.0f / 1600, 0, 0, -1},
        {0, -2.0f / 900, 0, 1},
        {0, 0, 1, 0},
        {0, 0, 0, 1},
    };
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(screen.GetProjection()[row][column], expected[row][column]) << row << " " << column;
    // The corners of the screen land on the corners of clip space.
    const auto& m = screen.GetProjection();
    // The right edge gives 2 - 1 = 1 and the bottom edge -2 + 1 = -1, compared with a tolerance
    // because the products are rounded.
    EXPECT_FLOAT_EQ(m[0][0] * 1600 + m[0][3], 1.0f);
    EXPECT_FLOAT_EQ(m[1][1] * 900 + m[1][3], -1.0f);
    screen.SetFrameTime(16.5f);
    EXPECT_EQ(screen.GetFrameTime(), 16.5f);
}
