// The script functions of characters: aggressiveness, the recycling of a dead monster's worth
// among its fellows, aura and scan range, attackers, aggro and targets, and skills. Rules: every
// change here is made alike on every peer and reaches the units' sums.
#include <string>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Lua/Bindings/LuaSheetName.h"

namespace Gnar::LuaBindings
{
namespace
{
// The skill name buffer, ".skill" and the terminator included.
constexpr size_t kSkillNameSize = 48;
constexpr const char* kSkillSuffix = ".skill";
// Recycling: the aggressiveness the three least aggressive get, the health the three weakest.
constexpr float kRecycledAggressiveness = 50.0f;
constexpr int32_t kRecycledHealth[3] = {100, 75, 25};
constexpr float kNoRatio = 1000000.0f;

// The three lowest ratios so far, lowest first; a later equal ratio goes before.
class CLowestThree
{
public:
    void Offer(float ratio, CActorCharacter* character)
    {
        int place = 3;
        while (place > 0 && ratio <= m_afRatios[place - 1])
            --place;
        if (place == 3)
            return;
        for (int i = 2; i > place; --i)
        {
            m_afRatios[i] = m_afRatios[i - 1];
            m_apCharacters[i] = m_apCharacters[i - 1];
        }
        m_afRatios[place] = ratio;
        m_apCharacters[place] = character;
    }
    CActorCharacter* At(int place) const { return m_apCharacters[place]; }

private:
    float m_afRatios[3] = {kNoRatio, kNoRatio, kNoRatio};
    CActorCharacter* m_apCharacters[3] = {};
};

// A fellow of a recycled unit competes for the lowest aggressiveness and health ratios (a unit
// without a maximum has no ratio).
void Rank(CActorCharacter& other, CLowestThree& aggressive, CLowestThree& healthy)
{
    const CActorCharacter::SCharacterData& data = other.GetData();
    if (data.m_bHasAggressiveness && data.m_fMaxAggressiveness > 0.0f)
        aggressive.Offer(data.m_fAggressiveness / data.m_fMaxAggressiveness, &other);
    if (data.m_iMaxHealth > 0)
        healthy.Offer(static_cast<float>(data.m_iHealth) / static_cast<float>(data.m_iMaxHealth), &other);
}

// The skill sheet of the name with ".skill"; "Skill not present in DataBase" when there is none.
const CDataSheet_Skill* SkillSheet(const CLuaArgs& args, const char* function)
{
    std::string name;
    CActorSession* world = args.World();
    if (!world || !SuffixedSheetName(function, args.Text(2, ""), kSkillSuffix, kSkillNameSize, name))
        return nullptr;
    const CDataSheet_Skill* sheet = GetSheet<CDataSheet_Skill>(world->GetHost().GetSheets(), name.c_str());
    if (!sheet)
        CLuaArgs::Message("Skill not present in DataBase");
    return sheet;
}

// (id): a float of the unit, the default for nobody.
template <typename Read> int ReadFloat(lua_State* L, const char* function, double missing, Read read)
{
    CLuaArgs args(L, function, kBadArguments);
    args.Check(1, 1, "n");
    const CActorCharacter* character = args.Character(1);
    return args.PushNumber(character ? static_cast<double>(read(*character)) : missing);
}

// (id): a unit id the combat statistics keep, 0 for nobody.
template <typename Read> int ReadStatsId(lua_State* L, const char* function, Read read)
{
    CLuaArgs args(L, function, kBadArguments);
    args.Check(1, 1, "n");
    const CActorCharacter* character = args.Character(1);
    CCombatStats* stats = character ? character->GetCombatStats() : nullptr;
    return args.PushInt(stats ? read(*stats) : 0);
}

// (id, skill name): the unit's statistics and the skill's sheet, or nothing.
template <typename Apply> int ChangeSkill(lua_State* L, const char* function, Apply apply)
{
    CLuaArgs args(L, function, kBadArguments);
    args.Check(2, 2, "ns");
    const CActorCharacter* character = args.Character(1);
    CCombatStats* stats = character ? character->GetCombatStats() : nullptr;
    if (!stats)
        return args.PushNothing();
    if (const CDataSheet_Skill* sheet = SkillSheet(args, function))
        apply(*stats, sheet);
    return args.PushNothing();
}
} // namespace

int dkGetAgressiveness(lua_State* L)
{
    return ReadFloat(L, "dkGetAgressiveness", -1.0,
                     [](const CActorCharacter& c) { return c.GetData().m_fAggressiveness; });
}
int dkGetMaxAgressiveness(lua_State* L)
{
    return ReadFloat(L, "dkGetMaxAgressiveness", -1.0,
                     [](const CActorCharacter& c) { return c.GetData().m_fMaxAggressiveness; });
}
int dkAdjustAgressiveness(lua_State* L)
{
    CLuaArgs args(L, "dkAdjustAgressiveness", kBadArguments);
    args.Check(2, 2, "nn");
    CActorCharacter* character = args.Character(1);
    if (!character)
        return args.PushNumber(-1.0);
    character->AdjustAggressiveness(args.Float(2), false, false);
    return args.PushNumber(character->GetData().m_fAggressiveness);
}
int dkStopAgressivenessLoss(lua_State* L)
{
    CLuaArgs args(L, "dkStopAgressivenessLoss", kBadArguments);
    args.Check(2, 2, "nb");
    if (CActorCharacter* character = args.Character(1))
        character->SetSleeping(args.Truth(2));
    return args.PushNothing();
}
int dkRecycleCharacter(lua_State* L)
{
    CLuaArgs args(L, "dkRecycleCharacter", "Bad Arguments");
    args.Check(1, 1, "n");
    const CActorCharacter* recycled = args.Character(1);
    if (!recycled)
        return args.PushNothing();
    const int8_t parent = recycled->GetParentDungeon();
    CActorSession& world = recycled->GetSession();
    const CActorPlayerDungeon* dungeon =
        parent >= 1 && parent <= world.GetPlayerCount() ? world.GetPlayerDungeon(parent) : nullptr;
    // Only a player dungeon shares a unit's worth.
    if (!dungeon)
    {
        args.Fail();
        return args.PushNothing();
    }
    CLowestThree aggressive;
    CLowestThree healthy;
    for (int kind = 0; kind < CActorDungeon::kKindCount; ++kind)
        for (const uint16_t id : dungeon->GetKindIds(kind))
        {
            CActorCharacter* other = world.GetCharacterById(id);
            if (other && other != recycled && other->GetParentDungeon() == parent)
                Rank(*other, aggressive, healthy);
        }
    for (int place = 0; place < 3; ++place)
        if (CActorCharacter* other = aggressive.At(place))
            other->AdjustAggressiveness(kRecycledAggressiveness, false, false);
    for (int place = 0; place < 3; ++place)
        if (CActorCharacter* other = healthy.At(place))
            other->AdjustHealth(kRecycledHealth[place], false);
    return args.PushNothing();
}
int dkGetAura(lua_State* L)
{
    return ReadFloat(L, "dkGetAura", 0.0, [](const CActorCharacter& c) { return c.GetData().m_fAura; });
}
int dkGetScanRange(lua_State* L)
{
    return ReadFloat(L, "dkGetScanRange", 0.0,
                     [](const CActorCharacter& c) { return c.GetData().m_fScanRange; });
}
int dkLastHitCharacter(lua_State* L)
{
    return ReadStatsId(L, "dkLastHitCharacter",
                       [](CCombatStats& stats) { return stats.GetLastAttackerId(); });
}
int dkGetCharacterMostAggro(lua_State* L)
{
    return ReadStatsId(L, "dkGetCharacterMostAggro",
                       [](CCombatStats& stats) { return stats.GetMostAggroCharacter(); });
}
int dkSetTargetCharacter(lua_State* L)
{
    CLuaArgs args(L, "dkSetTargetCharacter", kBadArguments);
    args.Check(2, 2, "nn");
    CActorCharacter* character = args.Character(1);
    if (!character)
        return args.PushNothing();
    const CActorCharacter* target = args.Character(2);
    CActorCharacter::STarget aim;
    if (target)
        aim = {CActorCharacter::STarget::Character, target->GetId()};
    character->SetCombatTarget(aim);
    return args.PushNothing();
}
int dkGetTargetAsCharacter(lua_State* L)
{
    CLuaArgs args(L, "dkGetTargetAsCharacter", kBadArguments);
    args.Check(1, 1, "n");
    const CActorCharacter* character = args.Character(1);
    return args.PushInt(character ? character->GetCombatTarget().GetCharacterId() : 0);
}
int dkGetTargetAsRoom(lua_State* L)
{
    CLuaArgs args(L, "dkGetTargetAsRoom", kBadArguments);
    args.Check(1, 1, "n");
    const CActorCharacter* character = args.Character(1);
    if (!character)
        return args.PushInt(0);
    const CActorCharacter::STarget& target = character->GetCombatTarget();
    return args.PushInt(target.m_eKind == CActorCharacter::STarget::Room ? target.m_uId : 0);
}
int dkAddSkill(lua_State* L)
{
    return ChangeSkill(L, "dkAddSkill",
                       [](CCombatStats& stats, const CDataSheet_Skill* sheet)
                       { stats.AddSkillFromSheet(sheet); });
}
int dkRemoveSkill(lua_State* L)
{
    return ChangeSkill(L, "dkRemoveSkill",
                       [](CCombatStats& stats, const CDataSheet_Skill* sheet) { stats.RemoveSkill(sheet); });
}
int dkCastSpell(lua_State* L)
{
    CLuaArgs args(L, "dkCastSpell", kBadArguments);
    args.Check(3, 3, "nns");
    const CActorCharacter* character = args.Character(1);
    CCombatStats* stats = character ? character->GetCombatStats() : nullptr;
    const CActorCharacter* target = args.Character(2);
    if (stats && target)
        stats->CastSpell(args.Text(3), target->GetId());
    return args.PushNothing();
}
int dkGetSkillCooldown(lua_State* L)
{
    CLuaArgs args(L, "dkGetSkillCooldown", kBadArguments);
    args.Check(2, 2, "n");
    const CActorCharacter* character = args.Character(1);
    const CCombatStats* stats = character ? character->GetCombatStats() : nullptr;
    const char* name = args.Text(2);
    if (!stats || !name)
        return args.PushInt(-1);
    return args.PushFlag(stats->IsSkillCoolingDown(name));
}
int dkGetCastSkillName(lua_State* L)
{
    CLuaArgs args(L, "dkGetCastSkillName", kBadArguments);
    args.Check(1, 1, "n");
    const CActorCharacter* character = args.Character(1);
    const CCombatStats* stats = character ? character->GetCombatStats() : nullptr;
    if (!stats)
        return args.PushText(nullptr);
    return args.PushText(stats->GetCastSkillName());
}
} // namespace Gnar::LuaBindings
