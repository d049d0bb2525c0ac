// The script functions of combat: a unit's health and attack values, the resolution of attacks
// and spells, the hit and critical rolls (one word of the shared generator each) and the reach
// tests an attack makes against a unit or a prop. Every rule here runs in the step, alike on every
// peer.
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CharacterDistance.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Character/DungeonLordModel.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/DungeonProps.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Database/Sheets/DataSheet_Model.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Navigation/CellDistance.h"
#include "Src/Navigation/NavMap.h"

namespace Gnar::LuaBindings
{
namespace
{
// The health functions show this suffix, the others the usual "Bad Arguments".
constexpr const char* kHealthSuffix = "Bad arguments";
constexpr const char* kDefaultAttack = "AttackDefault";
// World units a prop adds to the reach of an attack on it.
constexpr int32_t kPropReach = 50;

// The unit whose id is the argument truncated toward zero.
CActorCharacter* TruncatedCharacter(const CLuaArgs& args, int index)
{
    args.Id(index); // raises the script error of an id that is no finite number
    CActorSession* world = args.World();
    const uint16_t id = static_cast<uint16_t>(static_cast<uint32_t>(args.TruncatedInt(index)) & 0xFFFFu);
    return world ? world->GetCharacterById(id) : nullptr;
}

int32_t ExtraAttackRadius(const CLuaArgs& args)
{
    const CActorSession* world = args.World();
    const CDataSheet_Config* config = world ? world->GetConfig() : nullptr;
    return config ? config->ExtraAttackRadius : 0;
}

// A third argument, read only when exactly three are given, switches off what it names.
bool OptionalThird(const CLuaArgs& args)
{
    return args.Count() == 3 ? args.Truth(3) : true;
}

// The health of the unit after an attack, 0 when it is gone.
int PushHealthOf(const CLuaArgs& args, uint16_t id)
{
    const CActorSession* world = args.World();
    const CActorCharacter* character = world ? world->GetCharacterById(id) : nullptr;
    return args.PushInt(character ? character->GetHealth() : 0);
}

// The model entry the rules read a unit's attacks from: a lord's body, else the character sheet's
// own entry of its armour level (a profile's replacement changes only what is shown).
const CDataSheet_Model* RulesModel(const CActorCharacter& character)
{
    if (const CDungeonLordModel* lord = character.GetLordModel())
        return lord->GetBodySheet();
    const CDataSheet_Character* sheet = character.GetSheet();
    const int32_t level = character.GetArmorLevel();
    if (!sheet || level < 0 || level >= sheet->Armours.Count())
        return nullptr;
    return sheet->Armours.GetAt(level);
}

// A ranged attacker needs a clear line from its cell to the target cell in its dungeon's grid.
bool HasLineFrom(CActorSession& world, const CActorCharacter& attacker, int32_t range, int32_t cell)
{
    if (range == 0)
        return true;
    const CNavMap* grid = world.GetDungeonGrid(attacker.GetCurrentDungeon());
    return grid && CNavMap::HasLineOfAttack(attacker.GetCurrentCellIndex(), *grid, cell);
}
} // namespace

// Health.

// (unit): its health, -1 for no unit.
int dkGetHealth(lua_State* L)
{
    CLuaArgs args(L, "dkGetHealth", kHealthSuffix);
    args.Check(1, 1, "n");
    const CActorCharacter* character = TruncatedCharacter(args, 1);
    return args.PushInt(character ? character->GetHealth() : -1);
}
// (unit): its maximum health, -1 for no unit.
int dkGetMaxHealth(lua_State* L)
{
    CLuaArgs args(L, "dkGetMaxHealth", kHealthSuffix);
    args.Check(1, 1, "n");
    const CActorCharacter* character = TruncatedCharacter(args, 1);
    return args.PushInt(character ? character->GetMaxHealth() : -1);
}
// (unit, maximum, [also the health]): the health follows unless the third argument is false.
int dkSetMaxHealth(lua_State* L)
{
    CLuaArgs args(L, "dkSetMaxHealth", kHealthSuffix);
    args.Check(2, -1, "nn");
    CActorCharacter* character = args.Character(1);
    if (!character)
        return 0;
    const int32_t maximum = args.Int(2);
    character->GetData().m_iMaxHealth = maximum;
    if (OptionalThird(args))
        character->GetData().m_iHealth = maximum;
    return 0;
}
// (unit): health / maximum as a fraction 0..1 in single precision; 0 for no unit or no maximum.
int dkGetPercentHealth(lua_State* L)
{
    CLuaArgs args(L, "dkGetPercentHealth", kHealthSuffix);
    args.Check(1, 1, "n");
    const CActorCharacter* character = TruncatedCharacter(args, 1);
    if (!character || character->GetMaxHealth() <= 0)
        return args.PushNumber(0.0);
    const float fraction =
        static_cast<float>(character->GetHealth()) / static_cast<float>(character->GetMaxHealth());
    return args.PushNumber(fraction);
}
// (unit, amount, [show]): adds the amount within 0..maximum; the new health, -1 for no unit.
int dkAdjustHealth(lua_State* L)
{
    CLuaArgs args(L, "dkAdjustHealth", kHealthSuffix);
    args.Check(2, -1, "nn");
    CActorCharacter* character = TruncatedCharacter(args, 1);
    if (!character)
        return args.PushInt(-1);
    return args.PushInt(character->AdjustHealth(args.TruncatedInt(2), OptionalThird(args)));
}

// Attack values.

// (unit): its attack range in world units, 0 for no unit.
int dkGetAttackRange(lua_State* L)
{
    CLuaArgs args(L, "dkGetAttackRange");
    args.Check(1, 1, "n");
    const CActorCharacter* character = TruncatedCharacter(args, 1);
    const CCombatStats* stats = character ? character->GetCombatStats() : nullptr;
    return args.PushInt(stats ? stats->GetAttackRange() : 0);
}
// (unit): its attack period, the base period shortened by the speed modifier; 1 for no unit.
int dkGetAttackSpeed(lua_State* L)
{
    CLuaArgs args(L, "dkGetAttackSpeed");
    args.Check(1, 1, "n");
    const CActorCharacter* character = TruncatedCharacter(args, 1);
    const CCombatStats* stats = character ? character->GetCombatStats() : nullptr;
    if (!stats)
        return args.PushNumber(1.0);
    const int64_t percent = 100 - static_cast<int64_t>(stats->GetSpeedModifier());
    const float period = stats->GetAttackInterval() * static_cast<float>(percent) / 100.0f;
    return args.PushNumber(period);
}
// (unit, damage type): its damage of the type, 1 for no unit.
int dkGetDamage(lua_State* L)
{
    CLuaArgs args(L, "dkGetDamage");
    args.Check(2, 2, "nn");
    const CActorCharacter* character = args.Character(1);
    const CCombatStats* stats = character ? character->GetCombatStats() : nullptr;
    return args.PushInt(stats ? stats->GetDamage(args.Int(2)) : 1);
}
// (unit, damage type): the percentage of that damage it takes, 1 for no unit.
int dkGetDamageResistance(lua_State* L)
{
    CLuaArgs args(L, "dkGetDamageResistance", kHealthSuffix);
    args.Check(2, 2, "nn");
    const CActorCharacter* character = TruncatedCharacter(args, 1);
    const CCombatStats* stats = character ? character->GetCombatStats() : nullptr;
    return args.PushInt(stats ? stats->GetDamageTakenPercent(args.Int(2)) : 1);
}
// (unit): the damage type 1..3 that deals the most and that damage (the lower type on a tie);
// 0, 0 when none deals anything.
int dkGetMainDamageType(lua_State* L)
{
    CLuaArgs args(L, "dkGetMainDamageType");
    args.Check(1, 1, "n");
    const CActorCharacter* character = TruncatedCharacter(args, 1);
    const CCombatStats* stats = character ? character->GetCombatStats() : nullptr;
    int32_t bestType = 0;
    int32_t bestDamage = 0;
    for (int32_t type = EDamageType::Physical; stats && type <= EDamageType::Magical; ++type)
    {
        const int32_t damage = stats->GetDamage(type);
        if (damage <= bestDamage)
            continue;
        bestDamage = damage;
        bestType = type;
    }
    args.PushInt(bestType);
    return 1 + args.PushInt(bestDamage);
}

// Attacks and rolls.

// (attacker, target, damage, damage type, critical): the target takes the attack (an unknown
// attacker attacks as nobody); the target's health afterwards, 0 for no target.
int dkApplyAttack(lua_State* L)
{
    CLuaArgs args(L, "dkApplyAttack");
    args.Check(5, 5, "nnnnb");
    CActorCharacter* target = args.Character(2);
    CCombatStats* stats = target ? target->GetCombatStats() : nullptr;
    if (!stats)
        return args.PushInt(0);
    const uint16_t id = target->GetId();
    stats->ReceiveAttack(args.Int(4), args.Int(3), args.IsBoolean(5) && args.Truth(5), args.Character(1));
    return PushHealthOf(args, id);
}
// (unit): true when its attack misses; no unit misses without a roll.
int dkTestMiss(lua_State* L)
{
    CLuaArgs args(L, "dkTestMiss");
    args.Check(1, 1, "n");
    const CActorCharacter* character = TruncatedCharacter(args, 1);
    const CCombatStats* stats = character ? character->GetCombatStats() : nullptr;
    return args.PushBool(stats ? stats->TestMiss() : true);
}
// (unit): true when its attack is critical; no unit is never critical, without a roll.
int dkTestCritic(lua_State* L)
{
    CLuaArgs args(L, "dkTestCritic");
    args.Check(1, 1, "n");
    const CActorCharacter* character = TruncatedCharacter(args, 1);
    const CCombatStats* stats = character ? character->GetCombatStats() : nullptr;
    return args.PushBool(stats ? stats->TestCritic() : false);
}
// (caster, damage type, damage, target): spell damage without a roll (the caster may be gone);
// the target's health afterwards, 0 for no target.
int dkSpellAttack(lua_State* L)
{
    CLuaArgs args(L, "dkSpellAttack");
    args.Check(4, 4, "nnnn");
    CActorCharacter* target = TruncatedCharacter(args, 4);
    CCombatStats* stats = target ? target->GetCombatStats() : nullptr;
    if (!stats)
        return args.PushInt(0);
    const uint16_t id = target->GetId();
    stats->SpellAttack(args.Int(2), args.Int(3), TruncatedCharacter(args, 1));
    return PushHealthOf(args, id);
}

// Reach.

// (attacker, target): both in one dungeon, a ranged attacker with a clear line, and the target
// within the extra radius + the range + its radius.
int dkCanPerformAttack(lua_State* L)
{
    CLuaArgs args(L, "dkCanPerformAttack");
    args.Check(2, 2, "nn");
    const CActorCharacter* attacker = args.Character(1);
    const CActorCharacter* target = args.Character(2);
    const CCombatStats* stats = attacker ? attacker->GetCombatStats() : nullptr;
    if (!stats || !target || attacker->GetCurrentDungeon() != target->GetCurrentDungeon())
        return args.PushBool(false);
    const int32_t range = stats->GetAttackRange();
    if (!HasLineFrom(*args.World(), *attacker, range, target->GetCurrentCellIndex()))
        return args.PushBool(false);
    const float reach = static_cast<float>(ExtraAttackRadius(args) + range) + target->GetData().m_fRadius;
    return args.PushBool(GetCharacterDistance(*attacker, *target) <= reach);
}
// (attacker, dungeon, prop): a ranged attacker with a clear line, and the prop's cell within the
// extra radius + the range + 50 of the attacker's cell.
int dkCanPerformAttackProp(lua_State* L)
{
    CLuaArgs args(L, "dkCanPerformAttackProp");
    args.Check(3, 3, "nnn");
    const CActorCharacter* attacker = args.Character(1);
    const CActorDungeon* dungeon = args.DungeonAt(args.Dungeon(2));
    const CDungeonProps* prop = dungeon ? dungeon->GetProp(args.Id(3)) : nullptr;
    const CCombatStats* stats = attacker ? attacker->GetCombatStats() : nullptr;
    if (!stats || !prop)
        return args.PushBool(false);
    const int32_t range = stats->GetAttackRange();
    if (!HasLineFrom(*args.World(), *attacker, range, prop->GetCell()))
        return args.PushBool(false);
    const CNavMap* grid = dungeon->GetGrid();
    const CNavCell* from = grid ? grid->GetCell(attacker->GetCurrentCellIndex()) : nullptr;
    const CNavCell* to = grid ? grid->GetCell(prop->GetCell()) : nullptr;
    if (!from || !to)
        return args.PushBool(false);
    const int32_t reach = ExtraAttackRadius(args) + range + kPropReach;
    return args.PushBool(GetCellDistance(*from, *to) <= static_cast<float>(reach));
}
// (unit, unit): true when both exist and their teams differ.
int dkAreEnemies(lua_State* L)
{
    CLuaArgs args(L, "dkAreEnemies");
    args.Check(2, 2, "nn");
    const CActorCharacter* a = args.Character(1);
    const CActorCharacter* b = args.Character(2);
    return args.PushBool(a && b && a->GetTeam() != b->GetTeam());
}
// (unit, attack name): the script function of the unit's attack of that name; "AttackDefault"
// for no unit or no such attack, nil for an attack without a script.
int dkGetCombatScript(lua_State* L)
{
    CLuaArgs args(L, "dkGetCombatScript");
    args.Check(2, 2, "ns");
    const CActorCharacter* character = args.Character(1);
    const CDataSheet_Model* model = character ? RulesModel(*character) : nullptr;
    if (!model)
        return args.PushText(kDefaultAttack);
    const char* script = model->GetCombatScript(args.Text(2));
    return args.PushText(script && *script ? script : nullptr);
}
// (target, attacker): the target remembers the attacker and its parent dungeon as the last to
// hit it.
int dkSetLastHitCharacter(lua_State* L)
{
    CLuaArgs args(L, "dkSetLastHitCharacter");
    args.Check(2, 2, "nn");
    const CActorCharacter* target = args.Character(1);
    const CActorCharacter* attacker = args.Character(2);
    CCombatStats* stats = target ? target->GetCombatStats() : nullptr;
    if (stats && attacker)
        stats->SetLastAttacker(attacker->GetId(), static_cast<uint8_t>(attacker->GetParentDungeon()));
    return 0;
}
} // namespace Gnar::LuaBindings
