// The process-wide shader defines added to every shader that asks for them, by the key of
// their name (CRC-32 with the register from 0, inverted).
#pragma once

#include <string>
#include <vector>

#include "ZorRenderer/ShaderDefine.h"

namespace ZorRenderer
{
// Both must be non-null ("NULL shader define name or value"); replaces a define of that name.
void AddGlobalDefine(const char* name, const char* value);
// Null reports "NULL shader define name".
void RemoveGlobalDefine(const char* name);
// The value of a global define; false when there is none.
bool FindGlobalDefine(const char* name, std::string& value);
// Copies of every global define, in ascending order of their keys.
std::vector<ShaderDefine> GetGlobalDefines();
} // namespace ZorRenderer
