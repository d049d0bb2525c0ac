// The permanents of a Lua state for persistence tests and fuzzing: every global and every
// field of a library table, by name, in the global tables "perms" (value -> name) and
// "inverse" (name -> value).
#pragma once

namespace TestSupport
{
inline constexpr const char* kLuaPermanents = R"(
local perms, inverse = {}, {}
local function add(value, name)
    if perms[value] == nil then perms[value] = name; inverse[name] = value end
end
for key, value in pairs(_G) do
    add(value, key)
    if type(value) == "table" and value ~= _G then
        for innerKey, innerValue in pairs(value) do add(innerValue, key .. "." .. innerKey) end
    end
end
-- The iterator pairs hands out is a function of its own, not the global next.
add((pairs({})), "pairs.next")
_G.perms, _G.inverse = perms, inverse
)";
} // namespace TestSupport
