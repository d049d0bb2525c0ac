// RegisterLuaConfig: the configuration group (three names share one function), every name in its order.
#include "Src/Lua/Bindings/Groups/LuaGroupRegistration.h"
#include "Src/Lua/Bindings/Groups/LuaGroups.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar
{
using namespace LuaBindings;

// Makes the configuration functions callable from scripts as globals, in the order of the calls,
// and reports each name to the script host if there is one. Most names match their C function; the
// prisoner, training and torture times share one.
void RegisterLuaConfig(lua_State* L)
{
    CLuaGroupRegistration group(L);
    group.Function("dkGetConfigPrisonerTime", dkGetConfigPrisonerTime);
    // This name and the next run the function of dkGetConfigPrisonerTime, so a change to it shows
    // under all three names.
    group.Function("dkGetConfigTrainingTime", dkGetConfigPrisonerTime);
    group.Function("dkGetConfigTortureTime", dkGetConfigPrisonerTime);
    group.Function("dkGetConfigPrisonerDropQty", dkGetConfigPrisonerDropQty);
    group.Function("dkGetShockLossAggress", dkGetShockLossAggress);
    group.Function("dkGetTrainLossAggress", dkGetTrainLossAggress);
    group.Function("dkGetPrisonerTrainAggress", dkGetPrisonerTrainAggress);
    group.Function("dkGetEatGainAggress", dkGetEatGainAggress);
    group.Function("dkGetTrainingXP", dkGetTrainingXP);
    group.Function("dkGetMushPerMeal", dkGetMushPerMeal);
    group.Function("dkGetHPPerMeal", dkGetHPPerMeal);
    // Scripts must use the exact spelling: "Agress" in this name and the next, "Aggress" in those
    // above.
    group.Function("dkGetAgressBonusStart", dkGetAgressBonusStart);
    group.Function("dkGetAgressMalusStart", dkGetAgressMalusStart);
    group.Function("dkGetRaidRefreshTime", dkGetRaidRefreshTime);
    group.Function("dkGetExtraAttackRadius", dkGetExtraAttackRadius);
    group.Function("dkGetMonsterDenTreasureGain", dkGetMonsterDenTreasureGain);
    group.Function("dkGetMonsterDenWaitTime", dkGetMonsterDenWaitTime);
    group.Function("dkGetSpawnPoints", dkGetSpawnPoints);
}
} // namespace Gnar
