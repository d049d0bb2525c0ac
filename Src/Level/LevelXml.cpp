// Level XML values.
#include "Src/Level/LevelXml.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Gnar
{
namespace
{
// Turns children of a level XML element into values and back. The text, number and boolean readers
// go through LevelChildText, where null means a missing child and "" an empty one; the vector
// readers take attributes of the child instead. The writers format into a local buffer of this
// size, terminator included, and append a new child without looking for one of the same name.
// Writing a name twice therefore leaves two children, of which the readers see the first.
constexpr size_t kNumberBuffer = 25;

float Attribute(const TiXmlElement& element, const char* name)
{
    const char* text = element.Attribute(name);
    // atof stops at the first character it cannot use: "1.5m" gives 1.5 and "abc" gives 0.
    return text ? float(std::atof(text)) : 0.0f;
}

void AddChildWithText(TiXmlElement& parent, const char* name, const char* text)
{
    TiXmlElement child(name);
    // InsertEndChild stores a copy, so the local objects may go out of scope, but the text must be
    // in the child before the child is copied into the parent.
    child.InsertEndChild(TiXmlText(text));
    parent.InsertEndChild(child);
}
// A child with the attributes X, Y, Z (and W) of count values, each "%f".
void AddAxes(TiXmlElement& parent, const char* name, const float* values, int count)
{
    // Bounds count to 4; the values must come in this order.
    static const char* const kAxes[4] = {"X", "Y", "Z", "W"};
    TiXmlElement child(name);
    for (int i = 0; i < count; ++i)
    {
        char buffer[kNumberBuffer];
        // Six decimals are kept, so 0.0000004 is written as 0.000000.
        std::snprintf(buffer, sizeof(buffer), "%f", double(values[i]));
        child.SetAttribute(kAxes[i], buffer);
    }
    parent.InsertEndChild(child);
}
} // namespace

const char* LevelChildText(const TiXmlElement& parent, const char* name)
{
    const TiXmlElement* child = parent.FirstChildElement(name);
    if (!child)
        return nullptr;
    const char* text = child->GetText();
    // GetText also gives null when the first thing in the child is another element, so that case
    // reads as "" too.
    return text ? text : "";
}

void ReadLevelText(const TiXmlElement& parent, const char* name, char* buffer, size_t size)
{
    if (size == 0)
        return;
    const char* text = LevelChildText(parent, name);
    // The size includes the terminator: a 64-byte buffer keeps 63 characters.
    std::snprintf(buffer, size, "%s", text ? text : "");
}

uint32_t ReadLevelUInt(const TiXmlElement& parent, const char* name)
{
    const char* text = LevelChildText(parent, name);
    // Base 0 follows the prefix: "0x1F" gives 31, "010" gives 8 and "12" gives 12.
    return text ? uint32_t(std::strtoul(text, nullptr, 0)) : 0u;
}

int32_t ReadLevelInt(const TiXmlElement& parent, const char* name)
{
    const char* text = LevelChildText(parent, name);
    // Decimal only, unlike ReadLevelUInt: "010" gives 10 and "0x1F" gives 0.
    return text ? int32_t(std::atoi(text)) : 0;
}

float ReadLevelFloat(const TiXmlElement& parent, const char* name, float fallback)
{
    const char* text = LevelChildText(parent, name);
    // The fallback is for a missing child only; an empty one reads 0.
    return text ? float(std::atof(text)) : fallback;
}

bool ReadLevelBool(const TiXmlElement& parent, const char* name, bool fallback)
{
    const char* text = LevelChildText(parent, name);
    // "True" and "1" are false, and so is an empty child even when the fallback is true.
    return text ? std::strcmp(text, "true") == 0 : fallback;
}

Common::Vector3 ReadLevelVector(const TiXmlElement& parent, const char* name, const Common::Vector3& fallback)
{
    const TiXmlElement* child = parent.FirstChildElement(name);
    if (!child)
        return fallback;
    // The fallback is not mixed in by axis: a child with only X="2" gives (2, 0, 0) whatever the
    // fallback holds.
    return {Attribute(*child, "X"), Attribute(*child, "Y"), Attribute(*child, "Z")};
}

Common::Quaternion ReadLevelQuaternion(const TiXmlElement& parent, const char* name,
                                       const Common::Quaternion& fallback)
{
    const TiXmlElement* child = parent.FirstChildElement(name);
    if (!child)
        return fallback;
    // A child without attributes gives four zeros, not the identity rotation.
    return {Attribute(*child, "X"), Attribute(*child, "Y"), Attribute(*child, "Z"), Attribute(*child, "W")};
}

Common::Vector4 ReadLevelVector4(const TiXmlElement& parent, const char* name,
                                 const Common::Vector4& fallback)
{
    // The quaternion serves only to carry four numbers through the shared reader.
    const Common::Quaternion read =
        ReadLevelQuaternion(parent, name, {fallback.x, fallback.y, fallback.z, fallback.w});
    return {read.x, read.y, read.z, read.w};
}

void AddLevelText(TiXmlElement& parent, const char* name, const char* text)
{
    AddChildWithText(parent, name, text ? text : "");
}

void AddLevelUInt(TiXmlElement& parent, const char* name, uint32_t value)
{
    char buffer[kNumberBuffer];
    // The longest value, 4294967295, takes 10 characters and fits whole.
    std::snprintf(buffer, sizeof(buffer), "%u", value);
    AddChildWithText(parent, name, buffer);
}

void AddLevelInt(TiXmlElement& parent, const char* name, int32_t value)
{
    char buffer[kNumberBuffer];
    std::snprintf(buffer, sizeof(buffer), "%i", value);
    AddChildWithText(parent, name, buffer);
}

void AddLevelFloat(TiXmlElement& parent, const char* name, float value)
{
    char buffer[kNumberBuffer];
    std::snprintf(buffer, sizeof(buffer), "%f", double(value));
    AddChildWithText(parent, name, buffer);
}

void AddLevelVector(TiXmlElement& parent, const char* name, const Common::Vector3& value)
{
    const float values[3] = {value.x, value.y, value.z};
    AddAxes(parent, name, values, 3);
}

void AddLevelQuaternion(TiXmlElement& parent, const char* name, const Common::Quaternion& value)
{
    const float values[4] = {value.x, value.y, value.z, value.w};
    AddAxes(parent, name, values, 4);
}

void AddLevelVector4(TiXmlElement& parent, const char* name, const Common::Vector4& value)
{
    AddLevelQuaternion(parent, name, {value.x, value.y, value.z, value.w});
}
} // namespace Gnar
