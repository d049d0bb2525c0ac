// The script functions of game information and script notices; a function not built yet says so once and
// answers its default.
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkGetCellPos2D(lua_State* L)
{
    return LuaStub(L, "dkGetCellPos2D", "");
}
int dkGetNbPlayer(lua_State* L)
{
    return LuaStub(L, "dkGetNbPlayer", "0");
}
int dkGetDisplayedDungeonId(lua_State* L)
{
    return LuaStub(L, "dkGetDisplayedDungeonId", "0");
}
int dkIsReplay(lua_State* L)
{
    return LuaStub(L, "dkIsReplay", "false");
}
int dkGetPlayerName(lua_State* L)
{
    return LuaStub(L, "dkGetPlayerName", "\"\"");
}
int dkGetRandomPermutation(lua_State* L)
{
    return LuaStub(L, "dkGetRandomPermutation", "");
}
int dkRegisterNotice(lua_State* L)
{
    return LuaStub(L, "dkRegisterNotice", "");
}
int dkUnregisterNotice(lua_State* L)
{
    return LuaStub(L, "dkUnregisterNotice", "");
}
int dkDeliverNotice(lua_State* L)
{
    return LuaStub(L, "dkDeliverNotice", "");
}
int dkWaitForNotice(lua_State* L)
{
    return LuaStub(L, "dkWaitForNotice", "yield");
}
int dkGetElapsedTime(lua_State* L)
{
    return LuaStub(L, "dkGetElapsedTime", "0");
}
int dkCreateTeam(lua_State* L)
{
    return LuaStub(L, "dkCreateTeam", "0");
}
int dkIsCampaign(lua_State* L)
{
    return LuaStub(L, "dkIsCampaign", "false");
}
int dkGetBADiff(lua_State* L)
{
    return LuaStub(L, "dkGetBADiff", "0");
}
int dkGetGADiff(lua_State* L)
{
    return LuaStub(L, "dkGetGADiff", "0");
}
} // namespace Gnar::LuaBindings
