// Rect: moves, sizes, intersections and point tests of pixel rectangles.
#include "ZorGui/Rect.h"

#include <algorithm>

namespace ZorGui
{
// Moves, resizes and tests rectangles stored as four edges, so width and height are derived by
// subtraction and each move has to shift both opposite edges.
void Rect::SetPosition(float x, float y)
{
    SetLeft(x);
    SetTop(y);
}

void Rect::SetLeft(float x)
{
    // Read before left changes, since the width depends on it: edges 10 and 30 moved to 50 become
    // 50 and 70.
    const float width = Width();
    left = x;
    right = x + width;
}

void Rect::SetTop(float y)
{
    const float height = Height();
    top = y;
    bottom = y + height;
}

void Rect::SetSize(float width, float height)
{
    SetWidth(width);
    SetHeight(height);
}

void Rect::Move(float dx, float dy)
{
    MoveX(dx);
    MoveY(dy);
}

void Rect::MoveX(float dx)
{
    left += dx;
    right += dx;
}

void Rect::MoveY(float dy)
{
    top += dy;
    bottom += dy;
}

bool Rect::Intersects(const Rect& other) const
{
    return other.left < right && other.right > left && other.top < bottom && other.bottom > top;
}

Rect Rect::Intersection(const Rect& other) const
{
    // Without this test, spans 0 to 10 and 20 to 30 would give left 20 and right 10, a negative
    // width.
    if (!Intersects(other))
        return Rect();
    return Rect(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom));
}

bool Rect::Contains(float x, float y) const
{
    // With half-open edges, a point on the border between two adjoining rectangles belongs to one
    // of them, not both.
    return left <= x && x < right && top <= y && y < bottom;
}
} // namespace ZorGui
