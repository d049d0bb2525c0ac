// The script functions of dungeon props; a function not built yet says so once and answers its default.
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkCreateProp(lua_State* L)
{
    return LuaStub(L, "dkCreateProp", "0");
}
int dkDestroyProp(lua_State* L)
{
    return LuaStub(L, "dkDestroyProp", "");
}
int dkHitProp(lua_State* L)
{
    return LuaStub(L, "dkHitProp", "");
}
int dkResetPropHP(lua_State* L)
{
    return LuaStub(L, "dkResetPropHP", "");
}
int dkSetPropState(lua_State* L)
{
    return LuaStub(L, "dkSetPropState", "");
}
int dkGetPropState(lua_State* L)
{
    return LuaStub(L, "dkGetPropState", "0");
}
int dkGetPropStateCount(lua_State* L)
{
    return LuaStub(L, "dkGetPropStateCount", "0");
}
int dkForcePropStateVisible(lua_State* L)
{
    return LuaStub(L, "dkForcePropStateVisible", "");
}
int dkAttachPropStateToMain(lua_State* L)
{
    return LuaStub(L, "dkAttachPropStateToMain", "");
}
int dkSetPropActive(lua_State* L)
{
    return LuaStub(L, "dkSetPropActive", "");
}
int dkIsPropActive(lua_State* L)
{
    return LuaStub(L, "dkIsPropActive", "false");
}
int dkSetPropZoneNavigable(lua_State* L)
{
    return LuaStub(L, "dkSetPropZoneNavigable", "");
}
int dkSetPropFxRadius(lua_State* L)
{
    return LuaStub(L, "dkSetPropFxRadius", "");
}
int dkSetPropTeamColor(lua_State* L)
{
    return LuaStub(L, "dkSetPropTeamColor", "");
}
int dkGetPropsInRange(lua_State* L)
{
    return LuaStub(L, "dkGetPropsInRange", "{}");
}
int dkGetPropCell(lua_State* L)
{
    return LuaStub(L, "dkGetPropCell", "0");
}
int dkSetPropCell(lua_State* L)
{
    return LuaStub(L, "dkSetPropCell", "");
}
int dkPlayPropAnim(lua_State* L)
{
    return LuaStub(L, "dkPlayPropAnim", "");
}
int dkStopPropAnim(lua_State* L)
{
    return LuaStub(L, "dkStopPropAnim", "");
}
int dkPausePropAnim(lua_State* L)
{
    return LuaStub(L, "dkPausePropAnim", "");
}
int dkResumePropAnim(lua_State* L)
{
    return LuaStub(L, "dkResumePropAnim", "");
}
int dkGetPropInterestCell(lua_State* L)
{
    return LuaStub(L, "dkGetPropInterestCell", "0,0");
}
int dkMoveProp(lua_State* L)
{
    return LuaStub(L, "dkMoveProp", "");
}
int dkStopMoveProp(lua_State* L)
{
    return LuaStub(L, "dkStopMoveProp", "");
}
int dkShowProp(lua_State* L)
{
    return LuaStub(L, "dkShowProp", "");
}
} // namespace Gnar::LuaBindings
