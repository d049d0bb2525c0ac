// The script functions of characters: animations; a function not built yet says so once and answers its
// default.
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkGetStringAnim(lua_State* L)
{
    return LuaStub(L, "dkGetStringAnim", "nil");
}
int dkPlayAnim(lua_State* L)
{
    return LuaStub(L, "dkPlayAnim", "0");
}
int dkPlayAnimKeep(lua_State* L)
{
    return LuaStub(L, "dkPlayAnimKeep", "0");
}
int dkPlayAnimInternalLoop(lua_State* L)
{
    return LuaStub(L, "dkPlayAnimInternalLoop", "0");
}
int dkPlayAnimIfSlack(lua_State* L)
{
    return LuaStub(L, "dkPlayAnimIfSlack", "0");
}
int dkPlayLoop(lua_State* L)
{
    return LuaStub(L, "dkPlayLoop", "false");
}
int dkStopLoop(lua_State* L)
{
    return LuaStub(L, "dkStopLoop", "false");
}
int dkFinishLoop(lua_State* L)
{
    return LuaStub(L, "dkFinishLoop", "false");
}
int dkLoadAnim(lua_State* L)
{
    return LuaStub(L, "dkLoadAnim", "0");
}
int dkGetAnnotationTime(lua_State* L)
{
    return LuaStub(L, "dkGetAnnotationTime", "0");
}
int dkGetAnnotations(lua_State* L)
{
    return LuaStub(L, "dkGetAnnotations", "");
}
int dkGetAnimDuration(lua_State* L)
{
    return LuaStub(L, "dkGetAnimDuration", "0");
}
int dkSetDefaultSlack(lua_State* L)
{
    return LuaStub(L, "dkSetDefaultSlack", "");
}
int dkSetMoveAnim(lua_State* L)
{
    return LuaStub(L, "dkSetMoveAnim", "false");
}
} // namespace Gnar::LuaBindings
