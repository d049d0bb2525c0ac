// The script functions of a player dungeon's economy: mana, reputation, stock, tech points, squads and
// workers; a function not built yet says so once and answers its default.
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Lua/Bindings/LuaArgs.h"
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
// (dungeon, delta): the storehouse count changes by delta, unclamped; the stock rooms follow.
int dkAlterStorehouses(lua_State* L)
{
    CLuaArgs args(L, "dkAlterStorehouses");
    args.Check(2, 2, "nn");
    if (CActorPlayerDungeon* dungeon = args.PlayerDungeonAt(args.Dungeon(1)))
        dungeon->GetEconomy().AlterStorehouses(args.Int(2));
    return 0;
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
// (dungeon, item type, quantity [, record event]): stores up to the room there is; the event is
// recorded unless exactly four arguments end with nil or false.
int dkStoreItem(lua_State* L)
{
    CLuaArgs args(L, "dkStoreItem");
    args.Check(3, -1, "nnn");
    const bool record = args.Count() == 4 ? args.Truth(4) : true;
    if (CActorPlayerDungeon* dungeon = args.PlayerDungeonAt(args.Dungeon(1)))
        dungeon->GetEconomy().StoreItem(args.Int(3), args.Int(2), record);
    return 0;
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
