// Reading and writing the values of level XML: texts of child elements and attributes,
// integers as C atoi and strtoul (base 0), floats as C atof written with "%f", booleans true
// only for the exact text "true", every written number in a 25-character buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Common/Math/Quaternion.h"
#include "Common/Math/Vector3.h"
#include "Common/Math/Vector4.h"

class TiXmlElement;

namespace Gnar
{
// The text of the first child element named name: "" when it has no text, null when the
// child is missing.
const char* LevelChildText(const TiXmlElement& parent, const char* name);
// Copies the child's text into a buffer of size bytes, cut to fit; "" when missing.
void ReadLevelText(const TiXmlElement& parent, const char* name, char* buffer, size_t size);
// strtoul with base 0; 0 when missing.
uint32_t ReadLevelUInt(const TiXmlElement& parent, const char* name);
// atoi; 0 when missing.
int32_t ReadLevelInt(const TiXmlElement& parent, const char* name);
// atof; fallback when missing.
float ReadLevelFloat(const TiXmlElement& parent, const char* name, float fallback);
// Only "true" is true; fallback when missing.
bool ReadLevelBool(const TiXmlElement& parent, const char* name, bool fallback);
// Attributes X, Y, Z (W) of a child; a missing attribute reads 0, a missing child gives fallback.
Common::Vector3 ReadLevelVector(const TiXmlElement& parent, const char* name,
                                const Common::Vector3& fallback);
Common::Quaternion ReadLevelQuaternion(const TiXmlElement& parent, const char* name,
                                       const Common::Quaternion& fallback);
Common::Vector4 ReadLevelVector4(const TiXmlElement& parent, const char* name,
                                 const Common::Vector4& fallback);

void AddLevelText(TiXmlElement& parent, const char* name, const char* text);
void AddLevelUInt(TiXmlElement& parent, const char* name, uint32_t value);
void AddLevelInt(TiXmlElement& parent, const char* name, int32_t value);
void AddLevelFloat(TiXmlElement& parent, const char* name, float value);
void AddLevelVector(TiXmlElement& parent, const char* name, const Common::Vector3& value);
void AddLevelQuaternion(TiXmlElement& parent, const char* name, const Common::Quaternion& value);
void AddLevelVector4(TiXmlElement& parent, const char* name, const Common::Vector4& value);
} // namespace Gnar
