// The script functions of combat: the modifier, damage-over-time and heal-over-time bags of a
// unit (a Set answers the slot it filled, the matching Reset frees it) and the effect scripts
// that skills and scripts start on, refresh on and end on a unit. Every rule here runs in the
// step, alike on every peer.
#include <cstdio>
#include <cstring>

#include "Common/Assert.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CharacterSkill.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Lua/LuaParams.h"

namespace Gnar::LuaBindings
{
namespace
{
constexpr const char* kSkillSuffix = ".skill";
constexpr int kSkillNameSize = 256;
constexpr int kEffectParams = 3;
constexpr int kFirstEffectParam = 4;

using SetSlot = int32_t (CCombatStats::*)(int32_t slot, int32_t value);
using ResetSlot = void (CCombatStats::*)(int32_t slot);
using SetTypedSlot = int32_t (CCombatStats::*)(int32_t type, int32_t slot, int32_t value);
using ResetTypedSlot = void (CCombatStats::*)(int32_t type, int32_t slot);

CCombatStats* StatsAt(const CLuaArgs& args, int index)
{
    CActorCharacter* character = args.Character(index);
    return character ? character->GetCombatStats() : nullptr;
}

// A damage type outside 1..3 touches no bag.
bool IsDamageType(int32_t type)
{
    if (type >= EDamageType::Physical && type <= EDamageType::Magical)
        return true;
    Common::ShowAssert("Damage Type out of range");
    return false;
}

// The slot argument at index, -1 (a new entry) unless exactly the maximum count is given.
int32_t SlotArgument(const CLuaArgs& args, int index)
{
    return args.Count() == index ? args.Int(index) : -1;
}

// A new entry answers its slot; a replaced one the slot it was given.
int32_t SlotResult(int32_t given, int32_t result)
{
    return given == -1 ? result : given;
}

// (unit, value, [slot]).
int SetModifier(lua_State* L, const char* name, SetSlot set)
{
    CLuaArgs args(L, name);
    args.Check(2, 3, "nnn");
    const int32_t slot = SlotArgument(args, 3);
    CCombatStats* stats = StatsAt(args, 1);
    if (!stats)
        return args.PushInt(0);
    return args.PushInt(SlotResult(slot, (stats->*set)(slot, args.Int(2))));
}
// (unit, slot).
int ResetModifier(lua_State* L, const char* name, ResetSlot reset)
{
    CLuaArgs args(L, name);
    args.Check(2, 2, "nn");
    if (CCombatStats* stats = StatsAt(args, 1))
        (stats->*reset)(args.Int(2));
    return 0;
}
// (damage type, unit, value, [slot]).
int SetTypedModifier(lua_State* L, const char* name, SetTypedSlot set)
{
    CLuaArgs args(L, name);
    args.Check(3, 4, "nnnn");
    const int32_t slot = SlotArgument(args, 4);
    CCombatStats* stats = StatsAt(args, 2);
    const int32_t type = args.Int(1);
    if (!stats || !IsDamageType(type))
        return args.PushInt(0);
    return args.PushInt(SlotResult(slot, (stats->*set)(type, slot, args.Int(3))));
}
// (damage type, unit, slot).
int ResetTypedModifier(lua_State* L, const char* name, ResetTypedSlot reset)
{
    CLuaArgs args(L, name);
    args.Check(3, 3, "nnn");
    CCombatStats* stats = StatsAt(args, 2);
    const int32_t type = args.Int(1);
    if (stats && IsDamageType(type))
        (stats->*reset)(type, args.Int(3));
    return 0;
}
} // namespace

// Heal over time.

// (unit): the slot of its strongest heal, -1 for none or no unit.
int dkGetCurrentHealDOTIndex(lua_State* L)
{
    CLuaArgs args(L, "dkGetCurrentHealDOTIndex");
    args.Check(1, 1, "n");
    const CCombatStats* stats = StatsAt(args, 1);
    return args.PushInt(stats ? stats->GetBestHealDOTIndex() : -1);
}
// (unit): a hurt unit heals at once by its strongest heal, shown.
int dkHealDOT(lua_State* L)
{
    CLuaArgs args(L, "dkHealDOT");
    args.Check(1, 1, "n");
    CActorCharacter* character = args.Character(1);
    const CCombatStats* stats = character ? character->GetCombatStats() : nullptr;
    const int32_t best = stats ? stats->GetBestHealDOTIndex() : -1;
    if (best < 0 || character->GetHealth() >= character->GetMaxHealth())
        return 0;
    character->AdjustHealth(stats->GetHealDOT(best), true);
    return 0;
}
int dkSetCombatHealDOT(lua_State* L)
{
    return SetModifier(L, "dkSetCombatHealDOT", &CCombatStats::SetHealDOT);
}
int dkResetCombatHealDOT(lua_State* L)
{
    return ResetModifier(L, "dkResetCombatHealDOT", &CCombatStats::RemoveHealDOT);
}

// Damage over time.

// (damage type, unit, damage per second, repeat, [slot]): a new entry {0, damage, once unless
// repeat}, or a new damage in the slot; 0 for no unit or fewer than four arguments.
int dkSetCombatDamageDOT(lua_State* L)
{
    CLuaArgs args(L, "dkSetCombatDamageDOT");
    args.Check(4, 5, "nnn.n");
    const int32_t slot = SlotArgument(args, 5);
    CCombatStats* stats = StatsAt(args, 2);
    const int32_t type = args.Int(1);
    if (args.Count() < 4 || !stats || !IsDamageType(type))
        return args.PushInt(0);
    return args.PushInt(SlotResult(slot, stats->SetDamageDOT(type, slot, args.Int(3), !args.Truth(4))));
}
int dkResetCombatDamageDOT(lua_State* L)
{
    return ResetTypedModifier(L, "dkResetCombatDamageDOT", &CCombatStats::RemoveDamageDOT);
}

// Modifiers.

int dkSetCombatSpeedMod(lua_State* L)
{
    return SetModifier(L, "dkSetCombatSpeedMod", &CCombatStats::SetSpeedModifier);
}
int dkResetCombatSpeedMod(lua_State* L)
{
    return ResetModifier(L, "dkResetCombatSpeedMod", &CCombatStats::RemoveSpeedModifier);
}
int dkSetCombatDamageMod(lua_State* L)
{
    return SetTypedModifier(L, "dkSetCombatDamageMod", &CCombatStats::SetDamageModifier);
}
int dkResetCombatDamageMod(lua_State* L)
{
    return ResetTypedModifier(L, "dkResetCombatDamageMod", &CCombatStats::RemoveDamageModifier);
}
int dkSetCombatResistanceMod(lua_State* L)
{
    return SetTypedModifier(L, "dkSetCombatResistanceMod", &CCombatStats::SetResistanceModifier);
}
int dkResetCombatResistanceMod(lua_State* L)
{
    return ResetTypedModifier(L, "dkResetCombatResistanceMod", &CCombatStats::RemoveResistanceModifier);
}
int dkSetCombatHitMod(lua_State* L)
{
    return SetModifier(L, "dkSetCombatHitMod", &CCombatStats::SetHitModifier);
}
int dkResetCombatHitMod(lua_State* L)
{
    return ResetModifier(L, "dkResetCombatHitMod", &CCombatStats::RemoveHitModifier);
}
int dkSetCombatCritMod(lua_State* L)
{
    return SetModifier(L, "dkSetCombatCritMod", &CCombatStats::SetCritModifier);
}
int dkResetCombatCritMod(lua_State* L)
{
    return ResetModifier(L, "dkResetCombatCritMod", &CCombatStats::RemoveCritModifier);
}

// Effects.

// (source, target, skill sheet name with or without ".skill"): the sheet's effect, as a skill
// of the source that is not cooling down, on the target.
int dkApplySkillEffect(lua_State* L)
{
    CLuaArgs args(L, "dkApplySkillEffect");
    args.Check(3, 3, "nns");
    const char* name = args.Text(3, "");
    char sheetName[kSkillNameSize];
    std::snprintf(sheetName, sizeof(sheetName), "%s%s", name,
                  std::strstr(name, kSkillSuffix) ? "" : kSkillSuffix);
    CActorSession* world = args.World();
    CActorCharacter* target = args.Character(2);
    const CDataSheet_Skill* sheet =
        target ? GetSheet<CDataSheet_Skill>(world->GetHost().GetSheets(), sheetName) : nullptr;
    if (!sheet)
        return 0;
    const CCharacterSkill skill(sheet);
    skill.ApplyEffect(*world, args.Id(1), *target);
    return 0;
}
// (source, target, effect function, [p1], [p2], [p3]): starts the effect with (source, target,
// the parameters given), or hands the source's running one of that name 2 and p1..p3 (0 for
// those not given) at its next update.
int dkApplyEffect(lua_State* L)
{
    CLuaArgs args(L, "dkApplyEffect");
    args.Check(3, -1, "nnsnnn");
    CActorSession* world = args.World();
    CActorCharacter* target = args.Character(2);
    if (!target)
        return 0;
    const uint16_t source = args.Id(1);
    CLuaParamsInts pack;
    int32_t count = 2;
    pack.SetParam(0, source);
    pack.SetParam(1, target->GetId());
    for (int index = kFirstEffectParam; index < kFirstEffectParam + kEffectParams && args.IsPresent(index);
         ++index)
        pack.SetParam(count++, args.Int(index));
    pack.SetNumParams(count);
    CCharacterSkill::ApplyEffectByName(*world, source, *target, args.Text(3, ""), pack);
    return 0;
}
// (unit): every permanent skill of the unit applies its effect to the unit itself.
int dkApplyPermanentEffects(lua_State* L)
{
    CLuaArgs args(L, "dkApplyPermanentEffects");
    args.Check(1, -1, "n");
    if (CCombatStats* stats = StatsAt(args, 1))
        stats->ApplyPermanentSkills();
    return 0;
}
// (unit, source, effect function): the source's effects of that name on the unit receive 1, the
// end, at their next update.
int dkRemoveEffect(lua_State* L)
{
    CLuaArgs args(L, "dkRemoveEffect");
    args.Check(3, -1, "nns");
    CActorCharacter* character = args.Character(1);
    if (!character)
        return 0;
    CCombatStats* stats = character->GetCombatStats();
    if (!stats)
    {
        CLuaArgs::Message("Failed to retrieve pointer on Combat stats. Impending crash!");
        return 0;
    }
    stats->EndEffect(args.Id(2), args.Text(3, ""));
    return 0;
}
} // namespace Gnar::LuaBindings
