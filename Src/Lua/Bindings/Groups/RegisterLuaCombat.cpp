// RegisterLuaCombat: the combat group, every name in its order.
#include "Src/Lua/Bindings/Groups/LuaGroupRegistration.h"
#include "Src/Lua/Bindings/Groups/LuaGroups.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar
{
using namespace LuaBindings;

// Makes the combat functions callable from scripts, each as a global with the same name as its C
// function. One registration object carries the state and the host through the whole list, so the
// host's function hook, if there is a host, sees the names in the order of the calls.
void RegisterLuaCombat(lua_State* L)
{
    CLuaGroupRegistration group(L);
    // The text is what scripts call and the second argument is what runs. Every binding has the
    // same function type, so the compiler does not notice a name paired with the wrong function.
    group.Function("dkGetHealth", dkGetHealth);
    group.Function("dkGetMaxHealth", dkGetMaxHealth);
    group.Function("dkSetMaxHealth", dkSetMaxHealth);
    group.Function("dkGetPercentHealth", dkGetPercentHealth);
    group.Function("dkAdjustHealth", dkAdjustHealth);
    group.Function("dkGetAttackRange", dkGetAttackRange);
    group.Function("dkGetAttackSpeed", dkGetAttackSpeed);
    group.Function("dkGetDamage", dkGetDamage);
    group.Function("dkGetDamageResistance", dkGetDamageResistance);
    group.Function("dkGetMainDamageType", dkGetMainDamageType);
    group.Function("dkApplyAttack", dkApplyAttack);
    group.Function("dkTestMiss", dkTestMiss);
    group.Function("dkTestCritic", dkTestCritic);
    group.Function("dkSpellAttack", dkSpellAttack);
    group.Function("dkCanPerformAttack", dkCanPerformAttack);
    group.Function("dkCanPerformAttackProp", dkCanPerformAttackProp);
    group.Function("dkAreEnemies", dkAreEnemies);
    group.Function("dkGetCombatScript", dkGetCombatScript);
    group.Function("dkSetLastHitCharacter", dkSetLastHitCharacter);
    group.Function("dkGetCurrentHealDOTIndex", dkGetCurrentHealDOTIndex);
    group.Function("dkHealDOT", dkHealDOT);
    // From here to dkResetCombatCritMod the names come in pairs, a Set followed by its Reset, each
    // with a C function of its own. A new pair needs both registered, as a name left out is nil to
    // scripts.
    group.Function("dkSetCombatHealDOT", dkSetCombatHealDOT);
    group.Function("dkResetCombatHealDOT", dkResetCombatHealDOT);
    group.Function("dkSetCombatDamageDOT", dkSetCombatDamageDOT);
    group.Function("dkResetCombatDamageDOT", dkResetCombatDamageDOT);
    group.Function("dkSetCombatSpeedMod", dkSetCombatSpeedMod);
    group.Function("dkResetCombatSpeedMod", dkResetCombatSpeedMod);
    group.Function("dkSetCombatDamageMod", dkSetCombatDamageMod);
    group.Function("dkResetCombatDamageMod", dkResetCombatDamageMod);
    group.Function("dkSetCombatResistanceMod", dkSetCombatResistanceMod);
    group.Function("dkResetCombatResistanceMod", dkResetCombatResistanceMod);
    group.Function("dkSetCombatHitMod", dkSetCombatHitMod);
    group.Function("dkResetCombatHitMod", dkResetCombatHitMod);
    group.Function("dkSetCombatCritMod", dkSetCombatCritMod);
    group.Function("dkResetCombatCritMod", dkResetCombatCritMod);
    group.Function("dkApplySkillEffect", dkApplySkillEffect);
    group.Function("dkApplyEffect", dkApplyEffect);
    group.Function("dkApplyPermanentEffects", dkApplyPermanentEffects);
    group.Function("dkRemoveEffect", dkRemoveEffect);
    // The three projectile names lead to three separate C functions, so a change to one binding
    // does not by itself change the others.
    group.Function("dkAddProjectile", dkAddProjectile);
    group.Function("dkAddTrapProjectile", dkAddTrapProjectile);
    group.Function("dkAddPropProjectile", dkAddPropProjectile);
    group.Function("dkGetCharactersInTrajectory", dkGetCharactersInTrajectory);
    // A later call with a name already used above would replace the earlier global, so names must
    // stay unique within the state.
    group.Function("dkGetCharactersInCellRange", dkGetCharactersInCellRange);
}
} // namespace Gnar
