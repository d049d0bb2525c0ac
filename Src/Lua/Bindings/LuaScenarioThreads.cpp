// The script functions of script threads, cut scenes and dialogs; a function not built yet says so once and
// answers its default.
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkStartNewThread(lua_State* L)
{
    return LuaStub(L, "dkStartNewThread", "-1");
}
int dkStopThread(lua_State* L)
{
    return LuaStub(L, "dkStopThread", "");
}
int dkIsThreadAlive(lua_State* L)
{
    return LuaStub(L, "dkIsThreadAlive", "false");
}
int dkStartCutScene(lua_State* L)
{
    return LuaStub(L, "dkStartCutScene", "yield");
}
int dkStopCutScene(lua_State* L)
{
    return LuaStub(L, "dkStopCutScene", "");
}
int dkStartMegaCutScene(lua_State* L)
{
    return LuaStub(L, "dkStartMegaCutScene", "yield");
}
int dkStopMegaCutScene(lua_State* L)
{
    return LuaStub(L, "dkStopMegaCutScene", "");
}
int dkPlayDialog(lua_State* L)
{
    return LuaStub(L, "dkPlayDialog", "yield");
}
int dkHideDialog(lua_State* L)
{
    return LuaStub(L, "dkHideDialog", "");
}
} // namespace Gnar::LuaBindings
