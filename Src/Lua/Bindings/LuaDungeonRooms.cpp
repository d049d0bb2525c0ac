// The script functions of rooms, build restrictions and the grid of a dungeon; a function not built yet says
// so once and answers its default.
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkAllowRoom(lua_State* L)
{
    return LuaStub(L, "dkAllowRoom", "");
}
int dkCountRooms(lua_State* L)
{
    return LuaStub(L, "dkCountRooms", "0");
}
int dkHasActiveRoomType(lua_State* L)
{
    return LuaStub(L, "dkHasActiveRoomType", "false");
}
int dkGetExitCell(lua_State* L)
{
    return LuaStub(L, "dkGetExitCell", "0");
}
int dkGetDungeonDim(lua_State* L)
{
    return LuaStub(L, "dkGetDungeonDim", "0,0");
}
int dkSetBuildRestriction(lua_State* L)
{
    return LuaStub(L, "dkSetBuildRestriction", "");
}
int dkRemoveBuildRestriction(lua_State* L)
{
    return LuaStub(L, "dkRemoveBuildRestriction", "");
}
int dkSetWaitForCell(lua_State* L)
{
    return LuaStub(L, "dkSetWaitForCell", "");
}
int dkSetZoneNavigable(lua_State* L)
{
    return LuaStub(L, "dkSetZoneNavigable", "");
}
int dkIsInFogOfWar(lua_State* L)
{
    return LuaStub(L, "dkIsInFogOfWar", "false");
}
} // namespace Gnar::LuaBindings
