// The script functions of traps; a function not built yet says so once and answers its default.
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkCreateTrap(lua_State* L)
{
    return LuaStub(L, "dkCreateTrap", "0");
}
int dkCreateTrapFromRecipeId(lua_State* L)
{
    return LuaStub(L, "dkCreateTrapFromRecipeId", "0");
}
int dkActivateTrap(lua_State* L)
{
    return LuaStub(L, "dkActivateTrap", "");
}
int dkDestroyTrap(lua_State* L)
{
    return LuaStub(L, "dkDestroyTrap", "");
}
int dkGetTrapCell(lua_State* L)
{
    return LuaStub(L, "dkGetTrapCell", "0");
}
int dkGetTrapType(lua_State* L)
{
    return LuaStub(L, "dkGetTrapType", "0");
}
int dkAlterTrapCount(lua_State* L)
{
    return LuaStub(L, "dkAlterTrapCount", "");
}
int dkGetCharactersOnTrap(lua_State* L)
{
    return LuaStub(L, "dkGetCharactersOnTrap", "{}");
}
int dkSetTrapVisible(lua_State* L)
{
    return LuaStub(L, "dkSetTrapVisible", "");
}
int dkSetTrapActive(lua_State* L)
{
    return LuaStub(L, "dkSetTrapActive", "");
}
int dkIsTrapActive(lua_State* L)
{
    return LuaStub(L, "dkIsTrapActive", "false");
}
int dkHasTrapBeenActivated(lua_State* L)
{
    return LuaStub(L, "dkHasTrapBeenActivated", "false");
}
int dkGetTrapActionCells(lua_State* L)
{
    return LuaStub(L, "dkGetTrapActionCells", "");
}
int dkPlayTrapAnim(lua_State* L)
{
    return LuaStub(L, "dkPlayTrapAnim", "");
}
int dkSetTrapBuildCells(lua_State* L)
{
    return LuaStub(L, "dkSetTrapBuildCells", "");
}
int dkClearTrapBuildCells(lua_State* L)
{
    return LuaStub(L, "dkClearTrapBuildCells", "");
}
int dkWaitForTrapPose(lua_State* L)
{
    return LuaStub(L, "dkWaitForTrapPose", "yield");
}
} // namespace Gnar::LuaBindings
