// LuaStub: the body of a script function that is not built yet. Its first call on a script host
// logs "<name>: not available yet"; every call answers the function's default for a missing
// object, given as a list: numbers, true, false, nil, "" or a text in quotes, {} (an empty
// table), nothing (an empty list), or yield (the caller resumes at its next update).
#pragma once

#include "lua.h"

namespace Gnar::LuaBindings
{
int LuaStub(lua_State* L, const char* name, const char* defaults);
} // namespace Gnar::LuaBindings
