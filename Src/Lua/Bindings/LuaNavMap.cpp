// The script functions of navigation: cells, zones, ranges and paths of a dungeon grid; a function not built
// yet says so once and answers its default.
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkIsNavigable(lua_State* L)
{
    return LuaStub(L, "dkIsNavigable", "false");
}
int dkSetNavMapFlag(lua_State* L)
{
    return LuaStub(L, "dkSetNavMapFlag", "");
}
int dkRemoveNavMapFlag(lua_State* L)
{
    return LuaStub(L, "dkRemoveNavMapFlag", "");
}
int dkGetDistBetweenCells(lua_State* L)
{
    return LuaStub(L, "dkGetDistBetweenCells", "0");
}
int dkGetCellsInRange(lua_State* L)
{
    return LuaStub(L, "dkGetCellsInRange", "{}");
}
int dkGetCharactersInRange(lua_State* L)
{
    return LuaStub(L, "dkGetCharactersInRange", "{}");
}
int dkGetAvailableCellsForPos(lua_State* L)
{
    return LuaStub(L, "dkGetAvailableCellsForPos", "{}");
}
int dkGetAvailableCellDiag(lua_State* L)
{
    return LuaStub(L, "dkGetAvailableCellDiag", "{}");
}
int dkGetRandomZoneNode(lua_State* L)
{
    return LuaStub(L, "dkGetRandomZoneNode", "0");
}
int dkGetZoneFromCell(lua_State* L)
{
    return LuaStub(L, "dkGetZoneFromCell", "0");
}
int dkGetRoomFromCell(lua_State* L)
{
    return LuaStub(L, "dkGetRoomFromCell", "0");
}
int dkGetAdjacentZones(lua_State* L)
{
    return LuaStub(L, "dkGetAdjacentZones", "{}");
}
int dkGetZoneCenterCell(lua_State* L)
{
    return LuaStub(L, "dkGetZoneCenterCell", "0");
}
int dkGetDungeonOwningZone(lua_State* L)
{
    return LuaStub(L, "dkGetDungeonOwningZone", "-1");
}
int dkGetTeamOwningZone(lua_State* L)
{
    return LuaStub(L, "dkGetTeamOwningZone", "-1");
}
int dkRequestZonePath(lua_State* L)
{
    return LuaStub(L, "dkRequestZonePath", "false");
}
int dkGetHallCenterCell(lua_State* L)
{
    return LuaStub(L, "dkGetHallCenterCell", "0");
}
} // namespace Gnar::LuaBindings
