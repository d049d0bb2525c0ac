// The XML forms of the interface's small values: numbers read from attributes, colours and
// orientation names.
#pragma once

#include <cstdint>

class TiXmlElement;

namespace ZorGui
{
enum EOrientation : uint32_t
{
    ORIENTATION_HORIZONTAL = 0,
    ORIENTATION_VERTICAL = 1,
};

// The attribute as a finite double; false (value untouched) when it is missing or no number.
bool ReadDoubleAttribute(const TiXmlElement& element, const char* name, double& value);
// The same stored as a float; a number beyond the float range counts as no number.
bool ReadFloatAttribute(const TiXmlElement& element, const char* name, float& value);

// Attributes "r", "g", "b", "a" (0..255) into the colour word 0xAARRGGBB; a missing one reads 0.
uint32_t ReadColour(const TiXmlElement& element);
void WriteColour(TiXmlElement& element, uint32_t colour);

// A new child element of that name at the end of the parent's children.
TiXmlElement& AddChildElement(TiXmlElement& parent, const char* name);

// "HORIZONTAL" and "VERTICAL"; null above 1.
const char* GetOrientationName(uint32_t orientation);
// "HORIZONTAL" reads 0, any other name (null too) 1.
uint32_t ReadOrientation(const char* name);
} // namespace ZorGui
