// Rect: a pixel rectangle of the interface, kept as top, bottom, left, right.
#pragma once

namespace ZorGui
{
struct Rect
{
    float top = 0.0f;
    float bottom = 0.0f;
    float left = 0.0f;
    float right = 0.0f;

    Rect() = default;
    Rect(float leftValue, float topValue, float rightValue, float bottomValue)
        : top(topValue), bottom(bottomValue), left(leftValue), right(rightValue)
    {
    }
    // Left x, top y, right x + w, bottom y + h.
    static Rect FromPositionSize(float x, float y, float width, float height)
    {
        return Rect(x, y, x + width, y + height);
    }

    float Width() const { return right - left; }
    float Height() const { return bottom - top; }

    // Moves the top-left corner there, keeping the size.
    void SetPosition(float x, float y);
    // One edge moved, its extent kept.
    void SetLeft(float x);
    void SetTop(float y);
    // Right and bottom from left and top.
    void SetSize(float width, float height);
    void SetWidth(float width) { right = left + width; }
    void SetHeight(float height) { bottom = top + height; }
    void Move(float dx, float dy);
    void MoveX(float dx);
    void MoveY(float dy);

    // Strict: rectangles that only share an edge do not intersect.
    bool Intersects(const Rect& other) const;
    // The common part, or all zeros when they do not intersect.
    Rect Intersection(const Rect& other) const;
    // Half-open: left <= x < right and top <= y < bottom.
    bool Contains(float x, float y) const;

    bool operator==(const Rect& other) const = default;
};
} // namespace ZorGui
