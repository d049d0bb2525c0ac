// The script functions of a player dungeon's economy: mana, reputation, stock, tech points, squads and
// workers; a function not built yet says so once and answers its default.
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkAlterMana(lua_State* L)
{
    return LuaStub(L, "dkAlterMana", "false");
}
int dkGetMana(lua_State* L)
{
    return LuaStub(L, "dkGetMana", "0");
}
int dkGetMaxMana(lua_State* L)
{
    return LuaStub(L, "dkGetMaxMana", "0");
}
int dkModMaxMana(lua_State* L)
{
    return LuaStub(L, "dkModMaxMana", "");
}
int dkAddArcaniumModMana(lua_State* L)
{
    return LuaStub(L, "dkAddArcaniumModMana", "");
}
int dkAlterRep(lua_State* L)
{
    return LuaStub(L, "dkAlterRep", "");
}
int dkGetRep(lua_State* L)
{
    return LuaStub(L, "dkGetRep", "0");
}
int dkGetTotalRep(lua_State* L)
{
    return LuaStub(L, "dkGetTotalRep", "0");
}
int dkGetDungeonLevel(lua_State* L)
{
    return LuaStub(L, "dkGetDungeonLevel", "0");
}
int dkGetDungeonCurrentTable(lua_State* L)
{
    return LuaStub(L, "dkGetDungeonCurrentTable", "{}");
}
int dkGetItemQty(lua_State* L)
{
    return LuaStub(L, "dkGetItemQty", "0");
}
int dkAlterStorehouses(lua_State* L)
{
    return LuaStub(L, "dkAlterStorehouses", "");
}
int dkAlterTreasurePits(lua_State* L)
{
    return LuaStub(L, "dkAlterTreasurePits", "");
}
int dkHasStorehouseSpace(lua_State* L)
{
    return LuaStub(L, "dkHasStorehouseSpace", "false");
}
int dkGetStorehouseSpace(lua_State* L)
{
    return LuaStub(L, "dkGetStorehouseSpace", "0");
}
int dkHasTreasureSpace(lua_State* L)
{
    return LuaStub(L, "dkHasTreasureSpace", "false");
}
int dkGetTreasureSpace(lua_State* L)
{
    return LuaStub(L, "dkGetTreasureSpace", "0");
}
int dkStoreItem(lua_State* L)
{
    return LuaStub(L, "dkStoreItem", "");
}
int dkTakeItem(lua_State* L)
{
    return LuaStub(L, "dkTakeItem", "0");
}
int dkAlterTechPoints(lua_State* L)
{
    return LuaStub(L, "dkAlterTechPoints", "");
}
int dkGetTechPoints(lua_State* L)
{
    return LuaStub(L, "dkGetTechPoints", "0");
}
int dkGetMaxSquads(lua_State* L)
{
    return LuaStub(L, "dkGetMaxSquads", "0");
}
int dkGetPlayerSquads(lua_State* L)
{
    return LuaStub(L, "dkGetPlayerSquads", "{}");
}
int dkCanHaveMonsters(lua_State* L)
{
    return LuaStub(L, "dkCanHaveMonsters", "false");
}
int dkGetCurrentWorkerCount(lua_State* L)
{
    return LuaStub(L, "dkGetCurrentWorkerCount", "0");
}
int dkGetMaxWorkerCount(lua_State* L)
{
    return LuaStub(L, "dkGetMaxWorkerCount", "0");
}
} // namespace Gnar::LuaBindings
