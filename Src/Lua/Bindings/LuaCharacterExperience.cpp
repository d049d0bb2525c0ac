// The script functions of characters: experience and levels; a function not built yet says so once and
// answers its default.
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkCharacterDeathXP(lua_State* L)
{
    return LuaStub(L, "dkCharacterDeathXP", "");
}
int dkGainXP(lua_State* L)
{
    return LuaStub(L, "dkGainXP", "0");
}
int dkGainOneLevel(lua_State* L)
{
    return LuaStub(L, "dkGainOneLevel", "");
}
int dkGetCharacterLevel(lua_State* L)
{
    return LuaStub(L, "dkGetCharacterLevel", "0");
}
} // namespace Gnar::LuaBindings
