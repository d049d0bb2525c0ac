// The script functions of combat: health, attacks and hit tests; a function not built yet says so once and
// answers its default.
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkGetHealth(lua_State* L)
{
    return LuaStub(L, "dkGetHealth", "-1");
}
int dkGetMaxHealth(lua_State* L)
{
    return LuaStub(L, "dkGetMaxHealth", "-1");
}
int dkSetMaxHealth(lua_State* L)
{
    return LuaStub(L, "dkSetMaxHealth", "");
}
int dkGetPercentHealth(lua_State* L)
{
    return LuaStub(L, "dkGetPercentHealth", "0");
}
int dkAdjustHealth(lua_State* L)
{
    return LuaStub(L, "dkAdjustHealth", "-1");
}
int dkGetAttackRange(lua_State* L)
{
    return LuaStub(L, "dkGetAttackRange", "0");
}
int dkGetAttackSpeed(lua_State* L)
{
    return LuaStub(L, "dkGetAttackSpeed", "1");
}
int dkGetDamage(lua_State* L)
{
    return LuaStub(L, "dkGetDamage", "1");
}
int dkGetDamageResistance(lua_State* L)
{
    return LuaStub(L, "dkGetDamageResistance", "1");
}
int dkGetMainDamageType(lua_State* L)
{
    return LuaStub(L, "dkGetMainDamageType", "0,0");
}
int dkApplyAttack(lua_State* L)
{
    return LuaStub(L, "dkApplyAttack", "0");
}
int dkTestMiss(lua_State* L)
{
    return LuaStub(L, "dkTestMiss", "false");
}
int dkTestCritic(lua_State* L)
{
    return LuaStub(L, "dkTestCritic", "false");
}
int dkSpellAttack(lua_State* L)
{
    return LuaStub(L, "dkSpellAttack", "0");
}
int dkCanPerformAttack(lua_State* L)
{
    return LuaStub(L, "dkCanPerformAttack", "false");
}
int dkCanPerformAttackProp(lua_State* L)
{
    return LuaStub(L, "dkCanPerformAttackProp", "false");
}
int dkAreEnemies(lua_State* L)
{
    return LuaStub(L, "dkAreEnemies", "false");
}
int dkGetCombatScript(lua_State* L)
{
    return LuaStub(L, "dkGetCombatScript", "\"AttackDefault\"");
}
int dkSetLastHitCharacter(lua_State* L)
{
    return LuaStub(L, "dkSetLastHitCharacter", "");
}
} // namespace Gnar::LuaBindings
