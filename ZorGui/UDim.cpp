// Unified dimensions: their pixels and their XML forms.
#include "ZorGui/UDim.h"

#include <tinyxml.h>

#include <cmath>

#include "ZorGui/XmlValues.h"

namespace ZorGui
{
// Turns scale-and-offset dimensions into pixels and moves them to and from XML attributes. Pixel
// conversion runs from the rectangle or pair down to the single axis, where the rounding takes
// place. A rectangle stores four edges while its XML holds position and size, so reading and
// writing go through the accessors that derive one form from the other.
float RoundPixel(float value)
{
    const float floor = std::floor(value);
    return value - floor > 0.5f ? floor + 1.0f : floor;
}

float UDim::ToPixels(float inverseExtent) const
{
    // Just the scaled part is rounded, so a fractional offset survives. Scale 0.5 with inverse
    // 0.00125 (800 pixels) gives 400, and offset 10.25 makes it 410.25.
    return RoundPixel(scale / inverseExtent) + offset;
}

void UDim::ReadXml(const TiXmlElement& element)
{
    ReadFloatAttribute(element, "scale", scale);
    ReadFloatAttribute(element, "offset", offset);
}

void UDim::WriteXml(TiXmlElement& element) const
{
    element.SetDoubleAttribute("scale", scale);
    element.SetDoubleAttribute("offset", offset);
}

void UDim2::ToPixels(float inverseX, float inverseY, float& outX, float& outY) const
{
    outX = x.ToPixels(inverseX);
    outY = y.ToPixels(inverseY);
}

void UDim2::ReadXml(const TiXmlElement& element)
{
    ReadFloatAttribute(element, "scale_x", x.scale);
    ReadFloatAttribute(element, "offset_x", x.offset);
    ReadFloatAttribute(element, "scale_y", y.scale);
    ReadFloatAttribute(element, "offset_y", y.offset);
}

void UDim2::WriteXml(TiXmlElement& element) const
{
    element.SetDoubleAttribute("scale_x", x.scale);
    element.SetDoubleAttribute("offset_x", x.offset);
    element.SetDoubleAttribute("scale_y", y.scale);
    element.SetDoubleAttribute("offset_y", y.offset);
}

Rect URect::ToPixels(float inverseX, float inverseY) const
{
    return Rect(left.ToPixels(inverseX), top.ToPixels(inverseY), right.ToPixels(inverseX),
                bottom.ToPixels(inverseY));
}

void URect::SetPosition(const UDim2& position)
{
    // Taken before the edges move, because the size is right minus left: edges 10 and 30 moved to
    // 50 become 50 and 70, whereas a later read would give a size of -20.
    const UDim2 size = GetSize();
    left = position.x;
    top = position.y;
    SetSize(size);
}

void URect::SetSize(const UDim2& size)
{
    right = left + size.x;
    bottom = top + size.y;
}

void URect::ReadXml(const TiXmlElement& element)
{
    if (const TiXmlElement* position = element.FirstChildElement("Position"))
    {
        // Starting from the current value lets a missing attribute keep what the rectangle already
        // has.
        UDim2 value = GetPosition();
        value.ReadXml(*position);
        SetPosition(value);
    }
    if (const TiXmlElement* size = element.FirstChildElement("Size"))
    {
        UDim2 value = GetSize();
        value.ReadXml(*size);
        SetSize(value);
    }
}

void URect::WriteXml(TiXmlElement& element) const
{
    TiXmlElement position("Position");
    GetPosition().WriteXml(position);
    // InsertEndChild stores a copy, so the local element may go out of scope.
    element.InsertEndChild(position);
    TiXmlElement size("Size");
    GetSize().WriteXml(size);
    element.InsertEndChild(size);
}
} // namespace ZorGui
