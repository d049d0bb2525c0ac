// The script functions of characters: position, movement and paths; a function not built yet says so once and
// answers its default.
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkGetCurrentZone(lua_State* L)
{
    return LuaStub(L, "dkGetCurrentZone", "0");
}
int dkGetCurrentCell(lua_State* L)
{
    return LuaStub(L, "dkGetCurrentCell", "0");
}
int dkGetPos2D(lua_State* L)
{
    return LuaStub(L, "dkGetPos2D", "0,0");
}
int dkRequestPath(lua_State* L)
{
    return LuaStub(L, "dkRequestPath", "0");
}
int dkHasMove(lua_State* L)
{
    return LuaStub(L, "dkHasMove", "false");
}
int dkGetPathStatus(lua_State* L)
{
    return LuaStub(L, "dkGetPathStatus", "2");
}
int dkFillPath(lua_State* L)
{
    return LuaStub(L, "dkFillPath", "{}");
}
int dkGetNextMoveCell(lua_State* L)
{
    return LuaStub(L, "dkGetNextMoveCell", "2,0,0");
}
int dkStopCharacterMove(lua_State* L)
{
    return LuaStub(L, "dkStopCharacterMove", "");
}
int dkGetRandomCell(lua_State* L)
{
    return LuaStub(L, "dkGetRandomCell", "0");
}
int dkGetPatrolCell(lua_State* L)
{
    return LuaStub(L, "dkGetPatrolCell", "0");
}
int dkGetOppositeDirectionCell(lua_State* L)
{
    return LuaStub(L, "dkGetOppositeDirectionCell", "0");
}
int dkSetNextWaypoint(lua_State* L)
{
    return LuaStub(L, "dkSetNextWaypoint", "");
}
int dkSetDirectionCell(lua_State* L)
{
    return LuaStub(L, "dkSetDirectionCell", "");
}
int dkSetDirectionChar(lua_State* L)
{
    return LuaStub(L, "dkSetDirectionChar", "");
}
int dkSetHeight(lua_State* L)
{
    return LuaStub(L, "dkSetHeight", "");
}
int dkTeleport(lua_State* L)
{
    return LuaStub(L, "dkTeleport", "");
}
int dkGetRadius(lua_State* L)
{
    return LuaStub(L, "dkGetRadius", "0");
}
int dkGetDistBetween(lua_State* L)
{
    return LuaStub(L, "dkGetDistBetween", "1000000");
}
int dkGetCharacterCellDist(lua_State* L)
{
    return LuaStub(L, "dkGetCharacterCellDist", "1000000");
}
int dkIsOnCell(lua_State* L)
{
    return LuaStub(L, "dkIsOnCell", "false");
}
} // namespace Gnar::LuaBindings
