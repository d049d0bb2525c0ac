// The XML forms of numbers, colours and orientation names.
#include "ZorGui/XmlValues.h"

#include <tinyxml.h>

#include <cfloat>
#include <cmath>
#include <cstring>

namespace ZorGui
{
// Converts small interface values between XML attributes and their stored forms. Number reading is
// layered: the float reader narrows what the double reader accepts, and both write the caller's
// value on success alone, so a default set beforehand survives. Reading a colour or an orientation
// reports no failure and falls back to a fixed value instead.
bool ReadDoubleAttribute(const TiXmlElement& element, const char* name, double& value)
{
    double read = 0.0;
    if (element.QueryDoubleAttribute(name, &read) != TIXML_SUCCESS || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

bool ReadFloatAttribute(const TiXmlElement& element, const char* name, float& value)
{
    double read = 0.0;
    // The range is tested before narrowing, as converting a double outside the float range is
    // undefined; 1e39 is refused here.
    if (!ReadDoubleAttribute(element, name, read) || std::fabs(read) > double(FLT_MAX))
        return false;
    value = float(read);
    return true;
}

namespace
{
uint32_t ReadByte(const TiXmlElement& element, const char* name)
{
    int value = 0;
    if (element.QueryIntAttribute(name, &value) != TIXML_SUCCESS)
        return 0;
    // Keeping the low byte stops one channel from spilling into the next: 300 becomes 44 and -1
    // becomes 255.
    return uint32_t(value) & 0xFFu;
}
} // namespace

uint32_t ReadColour(const TiXmlElement& element)
{
    // For example, a 255, r 16, g 32 and b 48 give 0xFF102030.
    return ReadByte(element, "a") << 24 | ReadByte(element, "r") << 16 | ReadByte(element, "g") << 8 |
           ReadByte(element, "b");
}

void WriteColour(TiXmlElement& element, uint32_t colour)
{
    element.SetAttribute("r", int(colour >> 16 & 0xFFu));
    element.SetAttribute("g", int(colour >> 8 & 0xFFu));
    element.SetAttribute("b", int(colour & 0xFFu));
    element.SetAttribute("a", int(colour >> 24));
}

const char* GetOrientationName(uint32_t orientation)
{
    static const char* const kNames[] = {"HORIZONTAL", "VERTICAL"};
    return orientation <= ORIENTATION_VERTICAL ? kNames[orientation] : nullptr;
}

uint32_t ReadOrientation(const char* name)
{
    // The compare is case-sensitive, so "horizontal" reads as vertical.
    return name && std::strcmp(name, "HORIZONTAL") == 0 ? ORIENTATION_HORIZONTAL : ORIENTATION_VERTICAL;
}

TiXmlElement& AddChildElement(TiXmlElement& parent, const char* name)
{
    // LinkEndChild takes the new element itself, not a copy, so the parent owns it and the caller
    // must not delete it.
    return *parent.LinkEndChild(new TiXmlElement(name))->ToElement();
}
} // namespace ZorGui
