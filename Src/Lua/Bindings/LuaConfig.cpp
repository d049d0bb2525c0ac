// The script functions of the general configuration's values; a function not built yet says so once and
// answers its default.
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkGetConfigPrisonerTime(lua_State* L)
{
    return LuaStub(L, "dkGetConfigPrisonerTime", "0");
}
int dkGetConfigPrisonerDropQty(lua_State* L)
{
    return LuaStub(L, "dkGetConfigPrisonerDropQty", "0");
}
int dkGetShockLossAggress(lua_State* L)
{
    return LuaStub(L, "dkGetShockLossAggress", "0");
}
int dkGetTrainLossAggress(lua_State* L)
{
    return LuaStub(L, "dkGetTrainLossAggress", "0");
}
int dkGetPrisonerTrainAggress(lua_State* L)
{
    return LuaStub(L, "dkGetPrisonerTrainAggress", "0");
}
int dkGetEatGainAggress(lua_State* L)
{
    return LuaStub(L, "dkGetEatGainAggress", "0");
}
int dkGetTrainingXP(lua_State* L)
{
    return LuaStub(L, "dkGetTrainingXP", "0");
}
int dkGetMushPerMeal(lua_State* L)
{
    return LuaStub(L, "dkGetMushPerMeal", "0");
}
int dkGetHPPerMeal(lua_State* L)
{
    return LuaStub(L, "dkGetHPPerMeal", "0");
}
int dkGetAgressBonusStart(lua_State* L)
{
    return LuaStub(L, "dkGetAgressBonusStart", "0");
}
int dkGetAgressMalusStart(lua_State* L)
{
    return LuaStub(L, "dkGetAgressMalusStart", "0");
}
int dkGetRaidRefreshTime(lua_State* L)
{
    return LuaStub(L, "dkGetRaidRefreshTime", "0");
}
int dkGetExtraAttackRadius(lua_State* L)
{
    return LuaStub(L, "dkGetExtraAttackRadius", "0");
}
int dkGetMonsterDenTreasureGain(lua_State* L)
{
    return LuaStub(L, "dkGetMonsterDenTreasureGain", "0");
}
int dkGetMonsterDenWaitTime(lua_State* L)
{
    return LuaStub(L, "dkGetMonsterDenWaitTime", "0");
}
int dkGetSpawnPoints(lua_State* L)
{
    return LuaStub(L, "dkGetSpawnPoints", "0");
}
} // namespace Gnar::LuaBindings
