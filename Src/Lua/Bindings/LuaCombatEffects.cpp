// The script functions of combat: modifiers, over-time effects and skill effects; a function not built yet
// says so once and answers its default.
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkGetCurrentHealDOTIndex(lua_State* L)
{
    return LuaStub(L, "dkGetCurrentHealDOTIndex", "0");
}
int dkHealDOT(lua_State* L)
{
    return LuaStub(L, "dkHealDOT", "");
}
int dkSetCombatHealDOT(lua_State* L)
{
    return LuaStub(L, "dkSetCombatHealDOT", "0");
}
int dkResetCombatHealDOT(lua_State* L)
{
    return LuaStub(L, "dkResetCombatHealDOT", "");
}
int dkSetCombatDamageDOT(lua_State* L)
{
    return LuaStub(L, "dkSetCombatDamageDOT", "0");
}
int dkResetCombatDamageDOT(lua_State* L)
{
    return LuaStub(L, "dkResetCombatDamageDOT", "");
}
int dkSetCombatSpeedMod(lua_State* L)
{
    return LuaStub(L, "dkSetCombatSpeedMod", "0");
}
int dkResetCombatSpeedMod(lua_State* L)
{
    return LuaStub(L, "dkResetCombatSpeedMod", "");
}
int dkSetCombatDamageMod(lua_State* L)
{
    return LuaStub(L, "dkSetCombatDamageMod", "0");
}
int dkResetCombatDamageMod(lua_State* L)
{
    return LuaStub(L, "dkResetCombatDamageMod", "");
}
int dkSetCombatResistanceMod(lua_State* L)
{
    return LuaStub(L, "dkSetCombatResistanceMod", "0");
}
int dkResetCombatResistanceMod(lua_State* L)
{
    return LuaStub(L, "dkResetCombatResistanceMod", "");
}
int dkSetCombatHitMod(lua_State* L)
{
    return LuaStub(L, "dkSetCombatHitMod", "0");
}
int dkResetCombatHitMod(lua_State* L)
{
    return LuaStub(L, "dkResetCombatHitMod", "");
}
int dkSetCombatCritMod(lua_State* L)
{
    return LuaStub(L, "dkSetCombatCritMod", "0");
}
int dkResetCombatCritMod(lua_State* L)
{
    return LuaStub(L, "dkResetCombatCritMod", "");
}
int dkApplySkillEffect(lua_State* L)
{
    return LuaStub(L, "dkApplySkillEffect", "");
}
int dkApplyEffect(lua_State* L)
{
    return LuaStub(L, "dkApplyEffect", "");
}
int dkApplyPermanentEffects(lua_State* L)
{
    return LuaStub(L, "dkApplyPermanentEffects", "");
}
int dkRemoveEffect(lua_State* L)
{
    return LuaStub(L, "dkRemoveEffect", "");
}
} // namespace Gnar::LuaBindings
