// The script functions of the world map: travels and raid points; a function not built yet says so once and
// answers its default.
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkWorldMapStartTravel(lua_State* L)
{
    return LuaStub(L, "dkWorldMapStartTravel", "");
}
int dkWorldMapUpdateTravel(lua_State* L)
{
    return LuaStub(L, "dkWorldMapUpdateTravel", "0");
}
int dkWorldMapGetDungeonRaidId(lua_State* L)
{
    return LuaStub(L, "dkWorldMapGetDungeonRaidId", "0");
}
int dkWorldMapGetRaidDungeonId(lua_State* L)
{
    return LuaStub(L, "dkWorldMapGetRaidDungeonId", "0");
}
int dkSetWorldMapState(lua_State* L)
{
    return LuaStub(L, "dkSetWorldMapState", "");
}
int dkGetWorldMapState(lua_State* L)
{
    return LuaStub(L, "dkGetWorldMapState", "0");
}
int dkWorldMapGetRaidDiff(lua_State* L)
{
    return LuaStub(L, "dkWorldMapGetRaidDiff", "0");
}
int dkWorldMapGetRaidType(lua_State* L)
{
    return LuaStub(L, "dkWorldMapGetRaidType", "0");
}
int dkWorldMapSetPointVisible(lua_State* L)
{
    return LuaStub(L, "dkWorldMapSetPointVisible", "");
}
int dkWorldMapGetPointVisible(lua_State* L)
{
    return LuaStub(L, "dkWorldMapGetPointVisible", "false");
}
} // namespace Gnar::LuaBindings
