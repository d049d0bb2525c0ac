// Unified dimensions: a scale of the parent's (or the screen's) extent plus an offset in pixels,
// for one axis (UDim), a position or size (UDim2) and a rectangle (URect). Extents are given by
// their inverse, as the screen keeps them.
#pragma once

#include "ZorGui/Rect.h"

class TiXmlElement;

namespace ZorGui
{
// The pixel rounding of every conversion: floor, raised by 1 only above a half (2.5 gives 2,
// -2.5 gives -3).
float RoundPixel(float value);

struct UDim
{
    float scale = 0.0f;
    float offset = 0.0f;

    UDim() = default;
    UDim(float scaleValue, float offsetValue) : scale(scaleValue), offset(offsetValue) {}

    // r(scale / inverse) + offset.
    float ToPixels(float inverseExtent) const;

    UDim operator+(const UDim& other) const { return UDim(scale + other.scale, offset + other.offset); }
    UDim operator-(const UDim& other) const { return UDim(scale - other.scale, offset - other.offset); }
    UDim operator*(float factor) const { return UDim(scale * factor, offset * factor); }
    bool operator==(const UDim& other) const = default;

    // Attributes "scale" and "offset"; a missing or bad one leaves its field.
    void ReadXml(const TiXmlElement& element);
    void WriteXml(TiXmlElement& element) const;
};

struct UDim2
{
    UDim x;
    UDim y;

    UDim2() = default;
    UDim2(const UDim& xValue, const UDim& yValue) : x(xValue), y(yValue) {}
    UDim2(float scaleX, float offsetX, float scaleY, float offsetY) : x(scaleX, offsetX), y(scaleY, offsetY)
    {
    }

    // The pixels of each axis over its inverse extent.
    void ToPixels(float inverseX, float inverseY, float& outX, float& outY) const;

    UDim2 operator+(const UDim2& other) const { return UDim2(x + other.x, y + other.y); }
    UDim2 operator-(const UDim2& other) const { return UDim2(x - other.x, y - other.y); }
    UDim2 operator*(float factor) const { return UDim2(x * factor, y * factor); }
    bool operator==(const UDim2& other) const = default;

    // Attributes "scale_x", "offset_x", "scale_y", "offset_y"; a missing or bad one leaves its
    // field.
    void ReadXml(const TiXmlElement& element);
    void WriteXml(TiXmlElement& element) const;
};

struct URect
{
    UDim left;
    UDim top;
    UDim right;
    UDim bottom;

    URect() = default;
    URect(const UDim& leftValue, const UDim& topValue, const UDim& rightValue, const UDim& bottomValue)
        : left(leftValue), top(topValue), right(rightValue), bottom(bottomValue)
    {
    }

    // Left and right over the x extent, top and bottom over the y extent.
    Rect ToPixels(float inverseX, float inverseY) const;

    UDim2 GetPosition() const { return UDim2(left, top); }
    UDim2 GetSize() const { return UDim2(right - left, bottom - top); }
    // Moves left and top there, keeping the size.
    void SetPosition(const UDim2& position);
    // Right = left + width, bottom = top + height.
    void SetSize(const UDim2& size);

    bool operator==(const URect& other) const = default;

    // Child "Position" (sets the position, keeping the size), then child "Size".
    void ReadXml(const TiXmlElement& element);
    void WriteXml(TiXmlElement& element) const;
};
} // namespace ZorGui
