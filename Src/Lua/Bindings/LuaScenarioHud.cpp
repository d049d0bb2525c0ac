// The script functions of the scenario HUD and events; a function not built yet says so once and answers its
// default.
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkGoToGameplayState(lua_State* L)
{
    return LuaStub(L, "dkGoToGameplayState", "");
}
int dkGetGameplayState(lua_State* L)
{
    return LuaStub(L, "dkGetGameplayState", "0,0");
}
int dkSetGuiMenuEnable(lua_State* L)
{
    return LuaStub(L, "dkSetGuiMenuEnable", "");
}
int dkSetBlinkingMenu(lua_State* L)
{
    return LuaStub(L, "dkSetBlinkingMenu", "");
}
int dkLockWhenState(lua_State* L)
{
    return LuaStub(L, "dkLockWhenState", "");
}
int dkAddEvent(lua_State* L)
{
    return LuaStub(L, "dkAddEvent", "");
}
int dkAddBigEvent(lua_State* L)
{
    return LuaStub(L, "dkAddBigEvent", "");
}
int dkRecordEvent(lua_State* L)
{
    return LuaStub(L, "dkRecordEvent", "");
}
int dkQuitGame(lua_State* L)
{
    return LuaStub(L, "dkQuitGame", "");
}
int dkAddInfoIconOnCell(lua_State* L)
{
    return LuaStub(L, "dkAddInfoIconOnCell", "-1");
}
int dkAddInfoIconOnCharacter(lua_State* L)
{
    return LuaStub(L, "dkAddInfoIconOnCharacter", "-1");
}
int dkAddInfoIconOnProp(lua_State* L)
{
    return LuaStub(L, "dkAddInfoIconOnProp", "-1");
}
int dkRemoveInfoIcon(lua_State* L)
{
    return LuaStub(L, "dkRemoveInfoIcon", "");
}
} // namespace Gnar::LuaBindings
