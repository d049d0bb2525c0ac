// RegisterLuaWorldMap: the world map group, every name in its order.
#include "Src/Lua/Bindings/Groups/LuaGroupRegistration.h"
#include "Src/Lua/Bindings/Groups/LuaGroups.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar
{
using namespace LuaBindings;

// Scripts reach each function through its string, while C++ reaches it through the pointer beside
// it. Renaming a C++ function therefore leaves the script name alone, and a string paired with the
// wrong function still compiles.
void RegisterLuaWorldMap(lua_State* L)
{
    CLuaGroupRegistration group(L);
    group.Function("dkWorldMapStartTravel", dkWorldMapStartTravel);
    group.Function("dkWorldMapUpdateTravel", dkWorldMapUpdateTravel);
    group.Function("dkWorldMapGetDungeonRaidId", dkWorldMapGetDungeonRaidId);
    group.Function("dkWorldMapGetRaidDungeonId", dkWorldMapGetRaidDungeonId);
    // This pair puts the verb before WorldMap, so a search for the dkWorldMap prefix misses both.
    group.Function("dkSetWorldMapState", dkSetWorldMapState);
    group.Function("dkGetWorldMapState", dkGetWorldMapState);
    group.Function("dkWorldMapGetRaidDiff", dkWorldMapGetRaidDiff);
    group.Function("dkWorldMapGetRaidType", dkWorldMapGetRaidType);
    group.Function("dkWorldMapSetPointVisible", dkWorldMapSetPointVisible);
    group.Function("dkWorldMapGetPointVisible", dkWorldMapGetPointVisible);
}
} // namespace Gnar
