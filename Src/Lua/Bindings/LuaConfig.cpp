// The script functions of the general configuration's values, pure reads of the world's cached
// record (0 without one); two of them add a bonus of a player dungeon.
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
namespace
{
const CDataSheet_Config* ConfigOf(const CLuaArgs& args)
{
    const CActorSession* world = args.World();
    return world ? world->GetConfig() : nullptr;
}

// A value as the record stores it; arguments show the message and the value comes all the same.
template <auto Field> int PushConfigValue(lua_State* L, const char* name)
{
    CLuaArgs args(L, name);
    args.Check(0, 0, "");
    const CDataSheet_Config* config = ConfigOf(args);
    return args.PushNumber(config ? static_cast<double>(config->*Field) : 0.0);
}

// The player dungeon of the one argument (index 0, the central zone, when the count is wrong):
// null, after the world's message, for any other kind of dungeon.
const CActorPlayerDungeon* BonusDungeon(CLuaArgs& args)
{
    const bool counted = args.Check(1, 1, "n");
    return args.PlayerDungeonAt(counted ? args.Dungeon(1) : 0);
}
} // namespace

int dkGetConfigPrisonerTime(lua_State* L)
{
    return PushConfigValue<&CDataSheet_Config::PrisonerTime>(L, "dkGetConfigPrisonerTime");
}
// (dungeon): (the dungeon's prisoner-drop bonus + 100) x the drop quantity / 100, truncated.
int dkGetConfigPrisonerDropQty(lua_State* L)
{
    CLuaArgs args(L, "dkGetConfigPrisonerDropQty");
    const CActorPlayerDungeon* dungeon = BonusDungeon(args);
    const CDataSheet_Config* config = ConfigOf(args);
    if (!dungeon || !config)
        return args.PushInt(0);
    const int64_t bonus = dungeon->GetEconomy().GetCardModifier(PrisonDrop);
    return args.PushInt(static_cast<int32_t>((bonus + 100) * config->PrisonerDropQty / 100));
}
// (dungeon): the configuration's shock loss plus the dungeon's shock bonus; no card or rule
// gives a dungeon one yet, so it adds 0.
int dkGetShockLossAggress(lua_State* L)
{
    CLuaArgs args(L, "dkGetShockLossAggress");
    const CActorPlayerDungeon* dungeon = BonusDungeon(args);
    const CDataSheet_Config* config = ConfigOf(args);
    return args.PushNumber(dungeon && config ? static_cast<double>(config->ShockLossAggress) : 0.0);
}
int dkGetTrainLossAggress(lua_State* L)
{
    return PushConfigValue<&CDataSheet_Config::TrainLossAggress>(L, "dkGetTrainLossAggress");
}
int dkGetPrisonerTrainAggress(lua_State* L)
{
    return PushConfigValue<&CDataSheet_Config::PrisonerTrainAggress>(L, "dkGetPrisonerTrainAggress");
}
int dkGetEatGainAggress(lua_State* L)
{
    return PushConfigValue<&CDataSheet_Config::EatGainAggress>(L, "dkGetEatGainAggress");
}
int dkGetTrainingXP(lua_State* L)
{
    return PushConfigValue<&CDataSheet_Config::TrainingXP>(L, "dkGetTrainingXP");
}
int dkGetMushPerMeal(lua_State* L)
{
    return PushConfigValue<&CDataSheet_Config::MushPerMeal>(L, "dkGetMushPerMeal");
}
int dkGetHPPerMeal(lua_State* L)
{
    return PushConfigValue<&CDataSheet_Config::HPPerMeal>(L, "dkGetHPPerMeal");
}
int dkGetAgressBonusStart(lua_State* L)
{
    return PushConfigValue<&CDataSheet_Config::AgressBonusStart>(L, "dkGetAgressBonusStart");
}
int dkGetAgressMalusStart(lua_State* L)
{
    return PushConfigValue<&CDataSheet_Config::AgressMalusStart>(L, "dkGetAgressMalusStart");
}
int dkGetRaidRefreshTime(lua_State* L)
{
    return PushConfigValue<&CDataSheet_Config::RaidRefreshTime>(L, "dkGetRaidRefreshTime");
}
int dkGetExtraAttackRadius(lua_State* L)
{
    return PushConfigValue<&CDataSheet_Config::ExtraAttackRadius>(L, "dkGetExtraAttackRadius");
}
int dkGetMonsterDenTreasureGain(lua_State* L)
{
    return PushConfigValue<&CDataSheet_Config::MonsterDenTreasureGain>(L, "dkGetMonsterDenTreasureGain");
}
int dkGetMonsterDenWaitTime(lua_State* L)
{
    return PushConfigValue<&CDataSheet_Config::MonsterDenWaitTime>(L, "dkGetMonsterDenWaitTime");
}
int dkGetSpawnPoints(lua_State* L)
{
    return PushConfigValue<&CDataSheet_Config::SpawnPoints>(L, "dkGetSpawnPoints");
}
} // namespace Gnar::LuaBindings
