// The sheet name a script function reads: the name given with its kind's suffix, in a buffer of
// a set size with its terminator. A name that does not fit names no sheet (a cut name could name
// another): the message says so and nothing is looked up.
#pragma once

#include <cstddef>
#include <string>

namespace Gnar::LuaBindings
{
// The name with the suffix into out; false, with the message "<function>: sheet name too long",
// when it needs more than size - 1 characters.
bool SuffixedSheetName(const char* function, const char* name, const char* suffix, size_t size,
                       std::string& out);
} // namespace Gnar::LuaBindings
