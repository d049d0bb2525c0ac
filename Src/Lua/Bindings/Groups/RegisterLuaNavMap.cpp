// RegisterLuaNavMap: the navigation map group, every name in its order.
#include "Src/Lua/Bindings/Groups/LuaGroupRegistration.h"
#include "Src/Lua/Bindings/Groups/LuaGroups.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar
{
using namespace LuaBindings;

// Binds the navigation map queries and flag changes to the names scripts call them by, passing
// each pair through one local helper built on the given state. Every string matches its function,
// which keeps a script call easy to trace into C++.
void RegisterLuaNavMap(lua_State* L)
{
    CLuaGroupRegistration group(L);
    group.Function("dkIsNavigable", dkIsNavigable);
    group.Function("dkSetNavMapFlag", dkSetNavMapFlag);
    group.Function("dkRemoveNavMapFlag", dkRemoveNavMapFlag);
    group.Function("dkGetDistBetweenCells", dkGetDistBetweenCells);
    group.Function("dkGetCellsInRange", dkGetCellsInRange);
    group.Function("dkGetCharactersInRange", dkGetCharactersInRange);
    group.Function("dkGetAvailableCellsForPos", dkGetAvailableCellsForPos);
    group.Function("dkGetAvailableCellDiag", dkGetAvailableCellDiag);
    group.Function("dkGetRandomZoneNode", dkGetRandomZoneNode);
    group.Function("dkGetZoneFromCell", dkGetZoneFromCell);
    group.Function("dkGetRoomFromCell", dkGetRoomFromCell);
    group.Function("dkGetAdjacentZones", dkGetAdjacentZones);
    group.Function("dkGetZoneCenterCell", dkGetZoneCenterCell);
    // The owning dungeon and the owning team have separate functions behind parallel names. Keep
    // each string beside its own function, since a swapped pair could still compile.
    group.Function("dkGetDungeonOwningZone", dkGetDungeonOwningZone);
    group.Function("dkGetTeamOwningZone", dkGetTeamOwningZone);
    group.Function("dkRequestZonePath", dkRequestZonePath);
    group.Function("dkGetHallCenterCell", dkGetHallCenterCell);
}
} // namespace Gnar
