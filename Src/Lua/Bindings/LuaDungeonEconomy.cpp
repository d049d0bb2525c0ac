// The script functions of a player dungeon's economy: mana, reputation, stock, tech points, squads and
// workers. Every one asks the world for the player dungeon first: an index of another kind of
// dungeon, or past the world's, changes nothing and reads the function's default.
#include <algorithm>
#include <cstdint>

#include "Common/Math/Scalar.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Gui/ColourARGB.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Database/Sheets/DataSheet_DungeonLevel.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/SteamAPI/SteamStats.h"
#include "lua.h"

namespace Gnar::LuaBindings
{
namespace
{
constexpr const char* kLower = "bad Arguments";
constexpr SColourARGB kWhite{255, 255, 255, 255};
// The level table's entry gives three random levels.
constexpr int kRandLevels = 3;

// The economy of the player dungeon the first argument names (rounded), after the checks.
CDungeonEconomy* EconomyAt(CLuaArgs& args, int minimum, int maximum, const char* kinds)
{
    args.Check(minimum, maximum, kinds);
    CActorPlayerDungeon* dungeon = args.PlayerDungeonAt(args.Dungeon(1));
    return dungeon ? &dungeon->GetEconomy() : nullptr;
}

// The same for a dungeon argument taken truncated.
CDungeonEconomy* EconomyAtTruncated(CLuaArgs& args, int minimum, int maximum, const char* kinds)
{
    args.Check(minimum, maximum, kinds);
    CActorPlayerDungeon* dungeon = args.PlayerDungeonAt(int8_t(args.TruncatedInt(1)));
    return dungeon ? &dungeon->GetEconomy() : nullptr;
}

// One value of the economy for the one argument, 0 without the dungeon.
template <typename Read> int PushEconomyValue(lua_State* L, const char* name, const char* suffix, Read read)
{
    CLuaArgs args(L, name, suffix);
    const CDungeonEconomy* economy = EconomyAt(args, 1, 1, "n");
    return args.PushInt(economy ? read(*economy) : 0);
}

// A slot-list position as the level table reads it: past the capacity or the count the message
// and the first entry (null when the list is empty).
template <typename List> int CheckedPosition(const List& list, int position)
{
    if (position < 0 || position >= list.Capacity())
    {
        CLuaArgs::Message("Position out of Max Range");
        return 0;
    }
    if (position >= list.Count())
    {
        CLuaArgs::Message("Position out of Range");
        return 0;
    }
    return position;
}

const CDataSheet_DungeonLevel* LevelEntry(const CActorSession* world, int32_t level)
{
    const CDataSheet_Config* config = world ? world->GetConfig() : nullptr;
    if (!config || config->DungeonLevels.Capacity() == 0)
        return nullptr;
    const int position = CheckedPosition(config->DungeonLevels, level);
    return position < config->DungeonLevels.Count() ? config->DungeonLevels.GetAt(position) : nullptr;
}

void SetField(lua_State* L, const char* key, int32_t value)
{
    lua_pushnumber(L, static_cast<lua_Number>(value));
    lua_setfield(L, -2, key);
}

// The room left in every storehouse together beside the goods stored, and in the treasure pits
// beside the treasure (negative when they hold more).
int32_t StorehouseSpace(const CLuaArgs& args, const CDungeonEconomy& economy)
{
    const CDataSheet_Config* config = args.World() ? args.World()->GetConfig() : nullptr;
    const int64_t total = config ? int64_t(economy.GetStorehouses()) * config->StorehouseSpace : 0;
    return Common::SaturateInt32(total - economy.GetStoredGoods());
}

int32_t TreasureSpace(const CLuaArgs&, const CDungeonEconomy& economy)
{
    return Common::SaturateInt32(int64_t(economy.GetTreasureCapacity()) - economy.GetStoredTreasure());
}

bool IsLocal(const CLuaArgs& args, const CDungeonEconomy& economy)
{
    const CActorSession* world = args.World();
    return world && economy.GetDungeonIndex() == world->GetLocalDungeonIndex();
}
} // namespace

// (dungeon, amount): a spend only when the mana covers it; true when it was made.
int dkAlterMana(lua_State* L)
{
    CLuaArgs args(L, "dkAlterMana", kLower);
    CDungeonEconomy* economy = EconomyAt(args, 2, 2, "nn");
    const int32_t amount = args.Int(2);
    if (!economy || int64_t(economy->GetMana()) < -int64_t(amount))
        return args.PushBool(false);
    economy->AlterMana(amount);
    return args.PushBool(true);
}
int dkGetMana(lua_State* L)
{
    return PushEconomyValue(L, "dkGetMana", kLower, [](const CDungeonEconomy& e) { return e.GetMana(); });
}
// The cap, 50 more while an Arcanium room counts.
int dkGetMaxMana(lua_State* L)
{
    return PushEconomyValue(L, "dkGetMaxMana", kLower,
                            [](const CDungeonEconomy& e) { return e.GetManaCap(); });
}
int dkModMaxMana(lua_State* L)
{
    CLuaArgs args(L, "dkModMaxMana", kLower);
    if (CDungeonEconomy* economy = EconomyAt(args, 2, 2, "nn"))
        economy->ModMaxMana(args.Int(2));
    return 0;
}
// (dungeon, delta): the count of Arcanium rooms; moving between 0 and 1 shows its event, for
// whichever dungeon it is.
int dkAddArcaniumModMana(lua_State* L)
{
    CLuaArgs args(L, "dkAddArcaniumModMana", kLower);
    CDungeonEconomy* economy = EconomyAt(args, 2, 2, "nn");
    if (!economy)
        return 0;
    const int32_t before = economy->AlterArcaniumCount(args.Int(2));
    const int32_t after = economy->GetArcaniumCount();
    if (before <= 1 && after <= 1)
        args.World()->GetHost().AddEventLabel(after == 0 ? "gui:ingameevo.name_3" : "gui:ingameevo.name_2",
                                              kWhite, 0, nullptr, true);
    return 0;
}
// (dungeon, type, amount): the type selects nothing, the amount goes to the Magic counter.
int dkAlterRep(lua_State* L)
{
    CLuaArgs args(L, "dkAlterRep", kLower);
    if (CDungeonEconomy* economy = EconomyAt(args, 3, 3, "nnn"))
        economy->AlterReputation(args.Int(3));
    return 0;
}
int dkGetRep(lua_State* L)
{
    CLuaArgs args(L, "dkGetRep", kLower);
    const CDungeonEconomy* economy = EconomyAt(args, 2, 2, "nn");
    return args.PushInt(economy ? economy->GetReputation(args.Int(2)) : 0);
}
int dkGetTotalRep(lua_State* L)
{
    return PushEconomyValue(L, "dkGetTotalRep", kLower,
                            [](const CDungeonEconomy& e) { return e.GetReputationSum(); });
}
int dkGetDungeonLevel(lua_State* L)
{
    CLuaArgs args(L, "dkGetDungeonLevel", kBadArguments);
    const CDungeonEconomy* economy = EconomyAtTruncated(args, 1, 1, "n");
    return args.PushInt(economy ? economy->GetDungeonLevel() : 0);
}
// (dungeon): { NbHeroMin, NbHeroMax, RandLevel = {three} } of the dungeon's level; zeros without
// a dungeon or an entry.
int dkGetDungeonCurrentTable(lua_State* L)
{
    CLuaArgs args(L, "dkGetDungeonCurrentTable", kBadArguments);
    const CDungeonEconomy* economy = EconomyAtTruncated(args, 1, 1, "n");
    const CDataSheet_DungeonLevel* entry =
        economy ? LevelEntry(args.World(), economy->GetDungeonLevel()) : nullptr;
    int32_t levels[kRandLevels] = {};
    for (int i = 0; entry && i < kRandLevels && entry->RandLevel.Capacity() > 0; ++i)
    {
        const int position = CheckedPosition(entry->RandLevel, i);
        if (position < entry->RandLevel.Count())
            levels[i] = entry->RandLevel.GetAt(position);
    }
    lua_createtable(L, 0, 3);
    SetField(L, "NbHeroMin", entry ? entry->NbHeroMin : 0);
    SetField(L, "NbHeroMax", entry ? entry->NbHeroMax : 0);
    args.PushIntTable(levels, kRandLevels);
    lua_setfield(L, -2, "RandLevel");
    return 1;
}
// Jewels and Contract read the Artifact count.
int dkGetItemQty(lua_State* L)
{
    CLuaArgs args(L, "dkGetItemQty", kLower);
    const CDungeonEconomy* economy = EconomyAt(args, 2, 2, "nn");
    return args.PushInt(economy ? economy->GetItem(args.Int(2)) : 0);
}
// (dungeon, delta): the storehouse count changes by delta, unclamped; the stock rooms follow.
int dkAlterStorehouses(lua_State* L)
{
    CLuaArgs args(L, "dkAlterStorehouses", kBadArgumentsCapital);
    if (CDungeonEconomy* economy = EconomyAt(args, 2, 2, "nn"))
        economy->AlterStorehouses(args.Int(2));
    return 0;
}
int dkAlterTreasurePits(lua_State* L)
{
    CLuaArgs args(L, "dkAlterTreasurePits", kBadArgumentsCapital);
    if (CDungeonEconomy* economy = EconomyAt(args, 2, 2, "nn"))
        economy->AlterTreasurePits(args.Int(2));
    return 0;
}
namespace
{
// (dungeon [, quantity]): whether the space takes the quantity; false, nothing read, for a count
// outside one or two.
template <typename Space> int PushHasSpace(lua_State* L, const char* name, Space space)
{
    CLuaArgs args(L, name, kBadArgumentsCapital);
    if (!args.CountIn(1, 2))
    {
        args.Fail();
        return args.PushBool(false);
    }
    const CDungeonEconomy* economy = EconomyAt(args, 1, 2, "nn");
    return args.PushBool(economy && int64_t(args.Int(2)) <= int64_t(space(args, *economy)));
}

template <typename Space> int PushSpace(lua_State* L, const char* name, Space space)
{
    CLuaArgs args(L, name, kBadArgumentsCapital);
    const CDungeonEconomy* economy = EconomyAt(args, 1, 1, "n");
    return args.PushInt(economy ? space(args, *economy) : 0);
}
} // namespace
int dkHasStorehouseSpace(lua_State* L)
{
    return PushHasSpace(L, "dkHasStorehouseSpace", StorehouseSpace);
}
int dkGetStorehouseSpace(lua_State* L)
{
    return PushSpace(L, "dkGetStorehouseSpace", StorehouseSpace);
}
int dkHasTreasureSpace(lua_State* L)
{
    return PushHasSpace(L, "dkHasTreasureSpace", TreasureSpace);
}
int dkGetTreasureSpace(lua_State* L)
{
    return PushSpace(L, "dkGetTreasureSpace", TreasureSpace);
}
// (dungeon, item type, quantity [, record event]): stores up to the room there is; the event is
// recorded unless exactly four arguments end with nil or false.
int dkStoreItem(lua_State* L)
{
    CLuaArgs args(L, "dkStoreItem", kBadArgumentsCapital);
    CDungeonEconomy* economy = EconomyAt(args, 3, -1, "nnn");
    const bool record = args.Count() == 4 ? args.Truth(4) : true;
    if (economy)
        economy->StoreItem(args.Int(3), args.Int(2), record);
    return 0;
}
// (dungeon, item type, quantity): what was taken.
int dkTakeItem(lua_State* L)
{
    CLuaArgs args(L, "dkTakeItem", kBadArgumentsCapital);
    CDungeonEconomy* economy = EconomyAt(args, 3, 3, "nnn");
    return args.PushInt(economy ? economy->TakeItem(args.Int(2), args.Int(3)) : 0);
}
// (dungeon, amount, show alert [, count statistic]): the points, then one count of the local
// player's statistic per call unless exactly four arguments end with 0.
int dkAlterTechPoints(lua_State* L)
{
    CLuaArgs args(L, "dkAlterTechPoints", kBadArguments);
    CDungeonEconomy* economy = EconomyAt(args, 3, -1, "nnb");
    if (!economy)
        return 0;
    economy->AlterTechPoints(args.Int(2), args.Truth(3));
    if (args.Count() == 4 && args.Int(4) == 0)
        return 0;
    ISessionHost& host = args.World()->GetHost();
    if (host.IsLoadingSave() || !IsLocal(args, *economy))
        return 0;
    host.RaiseStatistic(CSteamStats::Stat_TechPointsEarnedRoom);
    host.StoreStatistics();
    return 0;
}
int dkGetTechPoints(lua_State* L)
{
    CLuaArgs args(L, "dkGetTechPoints", kBadArguments);
    const CDungeonEconomy* economy = EconomyAtTruncated(args, 1, 1, "n");
    return args.PushInt(economy ? economy->GetTechPoints() : 0);
}
int dkGetMaxSquads(lua_State* L)
{
    return PushEconomyValue(L, "dkGetMaxSquads", kBadArguments,
                            [](const CDungeonEconomy& e) { return e.GetSquadSlots(); });
}
// (dungeon): the ids of the occupied squad slots in slot order; {} without the dungeon.
int dkGetPlayerSquads(lua_State* L)
{
    CLuaArgs args(L, "dkGetPlayerSquads", kBadArguments);
    const CDungeonEconomy* economy = EconomyAt(args, 1, 1, "n");
    if (!economy)
        return args.PushEmptyTable();
    int32_t ids[CDungeonEconomy::kSquadSlots] = {};
    int count = 0;
    for (int32_t slot = 0; slot < CDungeonEconomy::kSquadSlots; ++slot)
        if (const int16_t id = economy->GetSquadId(slot); id != -1)
            ids[count++] = id;
    if (count != economy->GetSquadCount())
        CLuaArgs::Message("Squad count has a problem...");
    return args.PushIntTable(ids, count);
}
int dkCanHaveMonsters(lua_State* L)
{
    CLuaArgs args(L, "dkCanHaveMonsters", kBadArguments);
    const CDungeonEconomy* economy = EconomyAt(args, 1, 1, "n");
    return args.PushBool(economy && economy->GetMonsters() < economy->GetMonsterAllowance());
}
int dkGetCurrentWorkerCount(lua_State* L)
{
    return PushEconomyValue(L, "dkGetCurrentWorkerCount", kBadArguments,
                            [](const CDungeonEconomy& e) { return e.GetWorkers(); });
}
int dkGetMaxWorkerCount(lua_State* L)
{
    return PushEconomyValue(L, "dkGetMaxWorkerCount", kBadArguments,
                            [](const CDungeonEconomy& e) { return e.GetWorkerAllowance(); });
}
} // namespace Gnar::LuaBindings
