// The script functions of effects; a function not built yet says so once and answers its default.
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkLaunchFx(lua_State* L)
{
    return LuaStub(L, "dkLaunchFx", "0");
}
int dkLaunchCharacterFx(lua_State* L)
{
    return LuaStub(L, "dkLaunchCharacterFx", "0");
}
int dkLaunchTrapFx(lua_State* L)
{
    return LuaStub(L, "dkLaunchTrapFx", "0");
}
int dkLaunchPropFx(lua_State* L)
{
    return LuaStub(L, "dkLaunchPropFx", "0");
}
int dkStopFx(lua_State* L)
{
    return LuaStub(L, "dkStopFx", "");
}
int dkHideFx(lua_State* L)
{
    return LuaStub(L, "dkHideFx", "");
}
int dkShowFx(lua_State* L)
{
    return LuaStub(L, "dkShowFx", "");
}
int dkDetachFx(lua_State* L)
{
    return LuaStub(L, "dkDetachFx", "");
}
int dkSetFxRadius(lua_State* L)
{
    return LuaStub(L, "dkSetFxRadius", "");
}
int dkSetFxColor(lua_State* L)
{
    return LuaStub(L, "dkSetFxColor", "");
}
} // namespace Gnar::LuaBindings
