// A unit's skills and their effects on the test's own script host: adding, removing, the
// triggers of attacks and deaths, casting by name, cooldowns, auras, squad skills, and effect
// coroutines that refresh and cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CharacterSkill.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Session/ScriptedSessionFixture.h"
#include "Support/TempFolder.h"
#include "lauxlib.h"

using namespace Gnar;

namespace
{
// The world the script function "RemoveSkills" reaches.
CActorSession* s_pWorld = nullptr;

// RemoveSkills(id): takes every skill from the unit while its skills are being walked.
int RemoveSkills(lua_State* L)
{
    CActorCharacter* unit = s_pWorld ? s_pWorld->GetCharacterById(uint16_t(lua_tonumber(L, 1))) : nullptr;
    if (!unit)
        return 0;
    CCombatStats& stats = *unit->GetCombatStats();
    while (stats.GetSkills().Count() > 0)
        stats.RemoveSkill(stats.GetSkills()[0]->GetSheet());
    return 0;
}

class CharacterSkillTest : public SessionTest::CScriptedSessionTest
{
protected:
    void SetUp() override
    {
        StartRecordingWorld(std::string(kIdleAI) + R"(
function EffectStay(source, target, a, b, c)
    Record("start " .. source .. " " .. target .. " " .. a .. " " .. b .. " " .. c)
    while true do
        local action, x, y, z = coroutine.yield()
        if action == 1 then Record("cancel " .. source .. " on " .. target) return end
        if action == 2 then Record("refresh " .. x .. " " .. y .. " " .. z) end
    end
end
function EffectOnce(source, target) Record("once " .. source .. " on " .. target) end
function EffectRemoving(source, target)
    Record("removing")
    RemoveSkills(target)
    while true do coroutine.yield() end
end
function EffectWithANameOfThirtyTwoCharsX(source) Record("long") end
function EffectWithANameOfThirtyTwoChars(source) Record("cut") end
)",
                            {{"RemoveSkills", RemoveSkills}});
        s_pWorld = &World();
    }
    void TearDown() override
    {
        s_pWorld = nullptr;
        CScriptedSessionTest::TearDown();
    }
    CActorCharacter* Spawn(const char* sheet, int8_t parent = 1)
    {
        return World().SpawnCharacter(parent, 5, sheet, 1, 0, 1);
    }
    // A skill of the test: its trigger, friendly flag, cooldown, effect and values 4, 5, 6.
    CDataSheet_Skill* Skill(int32_t trigger, bool friendly, int32_t cooldown, const char* effect,
                            const char* name = "Test")
    {
        auto skill = std::make_unique<CDataSheet_Skill>();
        skill->Trigger = trigger;
        skill->OnSelf = friendly;
        skill->Cooldown = cooldown;
        skill->EffectFunction.Assign(effect, std::strlen(effect));
        skill->ScriptName.Assign(name, std::strlen(name));
        skill->EffectParam1 = 4;
        skill->EffectParam2 = 5;
        skill->EffectParam3 = 6;
        m_kSkills.push_back(std::move(skill));
        return m_kSkills.back().get();
    }
    static int32_t EffectsOf(const CActorCharacter& unit, const char* name)
    {
        int32_t count = 0;
        for (const CActorCharacter::SEffect& effect : unit.GetEffects())
            count += std::string(effect.m_pCoroutine->GetName()) == name ? 1 : 0;
        return count;
    }

    std::vector<std::unique_ptr<CDataSheet_Skill>> m_kSkills;
};

TEST_F(CharacterSkillTest, ASkillAppliesOnceAndIsRefreshedFromTheSameSourceButTwiceFromTwo)
{
    CActorCharacter* target = Spawn("Imp.character");
    CActorCharacter* other = Spawn("Imp.character");
    ASSERT_NE(other, nullptr);
    CCharacterSkill skill(Skill(0, false, 0, "EffectStay"));
    const std::string t = std::to_string(target->GetId());
    EXPECT_TRUE(skill.ApplyEffect(World(), 77, *target));
    EXPECT_FALSE(skill.ApplyEffect(World(), 77, *target));
    EXPECT_EQ(EffectsOf(*target, "EffectStay"), 1);
    EXPECT_EQ(Got(), "start 77 " + t + " 4 5 6,refresh 4 5 6");
    EXPECT_TRUE(skill.ApplyEffect(World(), 78, *target));
    EXPECT_EQ(EffectsOf(*target, "EffectStay"), 2);
    // A skill that is cooling down starts nothing; one without an effect counts even then.
    skill.SetCoolingDown(true);
    EXPECT_FALSE(skill.ApplyEffect(World(), 79, *target));
    CCharacterSkill plain(Skill(0, false, 0, ""));
    plain.SetCoolingDown(true);
    EXPECT_TRUE(plain.ApplyEffect(World(), 79, *target));
    // An effect that ends at once leaves nothing, and still counts.
    Got();
    CCharacterSkill once(Skill(0, false, 0, "EffectOnce"));
    EXPECT_TRUE(once.ApplyEffect(World(), 5, *target));
    EXPECT_EQ(EffectsOf(*target, "EffectOnce"), 0);
    EXPECT_EQ(Got(), "once 5 on " + t);
    // A no-target skill hands -1 for the target.
    CDataSheet_Skill* blind = Skill(0, false, 0, "EffectStay");
    blind->NoTarget = true;
    EXPECT_TRUE(CCharacterSkill(blind).ApplyEffect(World(), 9, *other));
    EXPECT_EQ(Got(), "start 9 -1 4 5 6");
}

TEST_F(CharacterSkillTest, AnNPCTakesOnlyItsOwnSkills)
{
    CActorCharacter* npc = Spawn("Imp.character");
    npc->GetData().m_iKind = ECharacterType::NPC;
    CCharacterSkill skill(Skill(0, false, 0, "EffectOnce"));
    EXPECT_FALSE(skill.ApplyEffect(World(), 77, *npc));
    EXPECT_EQ(Got(), "");
    EXPECT_TRUE(skill.ApplyEffect(World(), npc->GetId(), *npc));
    EXPECT_EQ(Got(), "once " + std::to_string(npc->GetId()) + " on " + std::to_string(npc->GetId()));
}

TEST_F(CharacterSkillTest, CancellingSendsOneToEveryEffectOfTheSourceOrOfAll)
{
    CActorCharacter* target = Spawn("Imp.character");
    CCharacterSkill skill(Skill(0, false, 0, "EffectStay"));
    for (const uint16_t source : {7, 8, 9})
        skill.ApplyEffect(World(), source, *target);
    Got();
    const std::string t = std::to_string(target->GetId());
    CCombatStats& stats = *target->GetCombatStats();
    stats.EndEffectsFrom(8);
    EXPECT_EQ(Got(), "cancel 8 on " + t);
    target->Update(50.0f);
    EXPECT_EQ(EffectsOf(*target, "EffectStay"), 2);
    // One effect by source and name: at its next update.
    stats.EndEffect(9, "EffectStay");
    EXPECT_EQ(Got(), "");
    target->Update(50.0f);
    EXPECT_EQ(Got(), "cancel 9 on " + t);
    skill.ApplyEffect(World(), 10, *target);
    Got();
    stats.EndEffectsFrom(0);
    EXPECT_EQ(Got(), "cancel 7 on " + t + ",cancel 10 on " + t);
    target->Update(50.0f);
    EXPECT_EQ(target->GetEffects().Count(), 0);
}

TEST_F(CharacterSkillTest, AnEffectByNameRefreshesAtTheNextUpdateAndNamesAreChecked)
{
    CActorCharacter* target = Spawn("Imp.character");
    CLuaParamsInts pack;
    pack.SetNumParams(5);
    for (int32_t i = 0; i < 5; ++i)
        pack.SetParam(i, 20 + i);
    EXPECT_TRUE(CCharacterSkill::ApplyEffectByName(World(), 20, *target, "EffectStay", pack));
    EXPECT_EQ(Got(), "start 20 21 22 23 24");
    EXPECT_FALSE(CCharacterSkill::ApplyEffectByName(World(), 20, *target, "EffectStay", pack));
    EXPECT_EQ(Got(), "");
    target->Update(50.0f);
    EXPECT_EQ(Got(), "refresh 22 23 24");

    TLuaParams<int32_t> params(1);
    m_asserts.Clear();
    EXPECT_TRUE(CCharacterSkill::StartEffect(World(), 1, *target, "", params));
    EXPECT_EQ(m_asserts.Messages().front(), "coroutine name is empty");
    m_asserts.Clear();
    EXPECT_TRUE(
        CCharacterSkill::StartEffect(World(), 1, *target, "EffectWithANameOfThirtyTwoCharsX", params));
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"coroutine name too large"});
    EXPECT_EQ(Got(), "cut");
}

TEST_F(CharacterSkillTest, AddingRemovingAndPermanentSkills)
{
    CActorCharacter* imp = Spawn("Imp.character");
    CCombatStats& stats = *imp->GetCombatStats();
    const std::string id = std::to_string(imp->GetId());
    Gfx::CFxManager& fx = *m_host.m_world.GetFxManager();
    const int fxBefore = fx.GetFxCount();
    // The heal's fx goes on the unit once: a second add of the sheet adds nothing.
    const CDataSheet_Skill* heal = GetSheet<CDataSheet_Skill>(&m_manager, "Heal.skill");
    const int32_t own = stats.GetSkills().Count();
    stats.AddSkillFromSheet(heal);
    stats.AddSkillFromSheet(heal);
    EXPECT_EQ(stats.GetSkills().Count(), own + 1);
    EXPECT_EQ(fx.GetFxCount(), fxBefore + 1);
    const int32_t fxId = stats.GetSkills()[own]->GetFxId();
    EXPECT_NE(fxId, 0);
    EXPECT_NE(fx.GetFx(fxId), nullptr);

    // A permanent skill's effect starts on the owner from the owner; a hostile one is reported.
    CDataSheet_Skill* permanent = Skill(ESkillTrigger::Permanent, false, 0, "EffectStay");
    m_asserts.Clear();
    stats.AddSkillFromSheet(permanent);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"A permanent skill must be personal..."});
    EXPECT_EQ(Got(), "start " + id + " " + id + " 4 5 6");
    stats.AddSkillFromSheet(permanent);
    EXPECT_EQ(Got(), "");
    // Applying the permanent skills again refreshes the running effect.
    stats.ApplyPermanentSkills();
    EXPECT_EQ(Got(), "refresh 4 5 6");
    EXPECT_EQ(stats.GetCooldowns().Count(), 0);
    // Removing it cancels the effect at its next update; the heal's fx fades out.
    stats.RemoveSkill(permanent);
    stats.RemoveSkill(heal);
    EXPECT_EQ(stats.GetSkills().Count(), own);
    imp->Update(50.0f);
    EXPECT_EQ(Got(), "cancel " + id + " on " + id);
    EXPECT_EQ(EffectsOf(*imp, "EffectStay"), 0);
    fx.RemoveFinishedFx();
    fx.RemoveFinishedFx();
    EXPECT_EQ(fx.GetFx(fxId), nullptr);
    // A sheet the unit does not have changes nothing.
    stats.RemoveSkill(heal);
    EXPECT_EQ(stats.GetSkills().Count(), own);
    m_asserts.Clear();
    stats.AddSkillFromSheet(nullptr);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Pointer on Skill is NULL"});
}

TEST_F(CharacterSkillTest, DeathSkillsGoToTheOwnerOrTheLastAttackerAndStartTheirCooldown)
{
    CActorCharacter* warrior = Spawn("Warrior.character");
    CActorCharacter* victim = Spawn("Imp.character", 2);
    CActorCharacter* lonely = Spawn("Imp.character", 2);
    ASSERT_NE(lonely, nullptr);
    CDataSheet_Skill* revenge = Skill(ESkillTrigger::Death, false, 5, "EffectOnce");
    CDataSheet_Skill* farewell = Skill(ESkillTrigger::Death, true, 0, "EffectOnce");
    for (CActorCharacter* unit : {victim, lonely})
    {
        unit->GetCombatStats()->AddSkillFromSheet(revenge);
        unit->GetCombatStats()->AddSkillFromSheet(farewell);
    }
    const std::string v = std::to_string(victim->GetId());
    const std::string l = std::to_string(lonely->GetId());
    // Never hit: the hostile skill goes to nobody and cools nothing; a cooldown of 0 is never
    // listed.
    Got();
    lonely->AdjustHealth(-10000, false);
    EXPECT_EQ(Got(), "once " + l + " on " + l);
    EXPECT_EQ(lonely->GetCombatStats()->GetCooldowns().Count(), 0);
    // Killed by the warrior: it takes the hostile one, and that skill cools down.
    victim->GetCombatStats()->SetLastAttacker(warrior->GetId(), 1);
    victim->AdjustHealth(-10000, false);
    EXPECT_EQ(Got(), "once " + v + " on " + std::to_string(warrior->GetId()) + ",once " + v + " on " + v);
    ASSERT_EQ(victim->GetCombatStats()->GetCooldowns().Count(), 1);
    EXPECT_TRUE(victim->GetCombatStats()->IsSkillCoolingDown("Test"));
}

TEST_F(CharacterSkillTest, CastingByNameAppliesToAnExistingTargetAndCoolsDown)
{
    CActorCharacter* imp = Spawn("Imp.character");
    CActorCharacter* friendUnit = Spawn("Imp.character");
    CCombatStats& stats = *imp->GetCombatStats();
    EXPECT_STREQ(stats.GetCastSkillName(), "Frenzy");
    m_asserts.Clear();
    stats.CastSpell(nullptr, friendUnit->GetId());
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Empty skill name!"});
    stats.CastSpell("Frenzy", 999);
    EXPECT_FALSE(stats.IsSkillCoolingDown("Frenzy"));
    EXPECT_EQ(stats.GetCooldowns().Count(), 0);
    stats.CastSpell("frenzy", friendUnit->GetId()); // names are exact
    EXPECT_EQ(stats.GetCooldowns().Count(), 0);
    stats.CastSpell("Frenzy", friendUnit->GetId());
    EXPECT_TRUE(stats.IsSkillCoolingDown("Frenzy"));
    EXPECT_TRUE(stats.GetSkills()[0]->IsCoolingDown());
    // The 30 s cooldown of steps of 0.05 s summed in single precision: still on at 29.9 s, over
    // by 30.1 s.
    for (int step = 0; step < 598; ++step)
        stats.Update(50.0f);
    EXPECT_TRUE(stats.IsSkillCoolingDown("Frenzy"));
    for (int step = 0; step < 4; ++step)
        stats.Update(50.0f);
    EXPECT_FALSE(stats.IsSkillCoolingDown("Frenzy"));
    EXPECT_FALSE(stats.GetSkills()[0]->IsCoolingDown());
}

TEST_F(CharacterSkillTest, AttacksFireTheAttackedSkillsAndTheAttackersSkillsOfTheirFlags)
{
    CActorCharacter* warrior = Spawn("Warrior.character");
    CActorCharacter* imp = Spawn("Imp.character", 2);
    const std::string w = std::to_string(warrior->GetId());
    const std::string i = std::to_string(imp->GetId());
    imp->GetCombatStats()->AddSkillFromSheet(Skill(ESkillTrigger::Attacked, true, 0, "EffectOnce", "Brace"));
    imp->GetCombatStats()->AddSkillFromSheet(Skill(ESkillTrigger::Attacked, false, 0, "EffectStay", "Spite"));
    warrior->GetCombatStats()->AddSkillFromSheet(
        Skill(ESkillTrigger::Missed, true, 0, "EffectOnce", "Curse"));
    Got();
    m_host.m_kScripts.clear();
    // A critical hit: the imp's attacked skills, then the warrior's bleed (a hostile critical
    // skill) on the imp and its aggression skill (a friendly hit skill) on itself.
    imp->GetCombatStats()->ReceiveAttack(EDamageType::Physical, 10, true, warrior);
    EXPECT_EQ(Got(), "once " + i + " on " + i + ",start " + i + " " + w + " 4 5 6");
    EXPECT_EQ(EffectsOf(*imp, "EffectBleed") + EffectsOf(*imp, "EffectAgressHit"), 0); // not on the host
    std::vector<std::string> started;
    for (const std::string& call : m_host.m_kScripts)
        if (call.find("Effect") != std::string::npos)
            started.push_back(call);
    // The imp's own spite (a hostile attacked skill of its sheet) comes first.
    EXPECT_EQ(started, (std::vector<std::string>{"Script:EffectBleed(" + i + "," + w + ",2,3,1)",
                                                 "Script:EffectOnce(" + i + "," + i + ",4,5,6)",
                                                 "Script:EffectStay(" + i + "," + w + ",4,5,6)",
                                                 "Script:EffectBleed(" + w + "," + i + ",4,5,1)",
                                                 "Script:EffectAgressHit(" + w + "," + w + ",2,0,0)"}));
    // Without an attacker the hostile attacked skill has nobody, and no attacker skill fires.
    m_host.m_kScripts.clear();
    imp->GetCombatStats()->ReceiveAttack(EDamageType::Physical, 1, false, nullptr);
    EXPECT_EQ(Got(), "once " + i + " on " + i);
    EXPECT_EQ(m_host.m_kScripts.size(), 1u);
}

TEST_F(CharacterSkillTest, AnEffectThatTakesTheSkillsAwayInsideAnAttackCorruptsNothing)
{
    CActorCharacter* warrior = Spawn("Warrior.character");
    CActorCharacter* imp = Spawn("Imp.character", 2);
    CCombatStats& stats = *imp->GetCombatStats();
    stats.AddSkillFromSheet(Skill(ESkillTrigger::Attacked, true, 5, "EffectRemoving", "First"));
    stats.AddSkillFromSheet(Skill(ESkillTrigger::Attacked, true, 5, "EffectStay", "Second"));
    Got();
    stats.ReceiveAttack(EDamageType::Physical, 10, false, warrior);
    EXPECT_EQ(Got(), "removing");
    EXPECT_EQ(stats.GetSkills().Count(), 0);
    EXPECT_EQ(stats.GetCooldowns().Count(), 0);
    imp->Update(50.0f);
    stats.ReceiveAttack(EDamageType::Physical, 10, false, warrior);
    EXPECT_EQ(Got(), "");
}

TEST_F(CharacterSkillTest, AnAuraReachesItsTeamInItsRadiusAndWaitsForItsCooldown)
{
    CActorCharacter* warrior = Spawn("Warrior.character"); // its armour's heal: 400 units, 10 s
    CActorCharacter* mate = Spawn("Imp.character");
    CActorCharacter* foe = Spawn("Imp.character", 2);
    ASSERT_NE(foe, nullptr);
    const auto heals = [&]
    {
        std::vector<std::string> calls;
        for (const std::string& call : m_host.m_kScripts)
            if (call.rfind("Script:EffectHeal(", 0) == 0)
                calls.push_back(call);
        m_host.m_kScripts.clear();
        return calls;
    };
    m_host.m_kScripts.clear();
    warrior->Update(50.0f);
    const std::string w = std::to_string(warrior->GetId());
    std::vector<std::string> first = heals();
    std::sort(first.begin(), first.end());
    std::vector<std::string> expected = {"Script:EffectHeal(" + w + "," + w + ",20,0,0)",
                                         "Script:EffectHeal(" + w + "," + std::to_string(mate->GetId()) +
                                             ",20,0,0)"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(first, expected);
    EXPECT_TRUE(warrior->GetCombatStats()->IsSkillCoolingDown("Heal"));
    warrior->Update(50.0f);
    EXPECT_TRUE(heals().empty());
}

TEST_F(CharacterSkillTest, ASquadsFriendlySkillGoesToItsUnitsFromTheSquadAndCoolsWhenAMemberTookIt)
{
    CActorCharacter* leader = Spawn("Imp.character");
    CActorCharacter* member = Spawn("Imp.character");
    CActorSquad* squad = World().CreateSquad(1, 0);
    ASSERT_NE(squad, nullptr);
    ASSERT_EQ(squad->AddMember(*leader), CActorSquad::kJoinedAsLeader);
    const std::string s = std::to_string(squad->GetGenericId());
    Got();
    // A tank below half: the squad's tank skill, on the leader alone, starts no cooldown.
    squad->ReplaceSkill(Skill(ESkillTrigger::TankBelowHalf, true, 5, "EffectOnce"), CActorSquad::PetSkill);
    leader->AdjustHealth(-70, false);
    EXPECT_EQ(Got(), "once " + s + " on " + std::to_string(leader->GetId()));
    EXPECT_EQ(squad->GetCooldownCount(), 0);
    // With a member it does, and runs in the step.
    ASSERT_EQ(squad->AddMember(*member), 0);
    member->AdjustHealth(-70, false);
    EXPECT_EQ(squad->GetCooldownCount(), 1);
    for (int step = 0; step < 101; ++step)
        squad->Update(50.0f);
    EXPECT_EQ(squad->GetCooldownCount(), 0);
    // A permanent squad skill goes on every unit, and ends on them when replaced.
    Got();
    squad->ReplaceSkill(Skill(ESkillTrigger::Permanent, true, 0, "EffectStay"), CActorSquad::SquadSkill);
    EXPECT_EQ(EffectsOf(*leader, "EffectStay") + EffectsOf(*member, "EffectStay"), 2);
    squad->ReplaceSkill(nullptr, CActorSquad::SquadSkill);
    leader->Update(50.0f);
    member->Update(50.0f);
    EXPECT_EQ(EffectsOf(*leader, "EffectStay") + EffectsOf(*member, "EffectStay"), 0);
    // A hostile squad skill on a trigger without an enemy is reported.
    squad->ReplaceSkill(Skill(ESkillTrigger::Death, false, 0, "EffectOnce"), CActorSquad::SquadSkill);
    m_asserts.Clear();
    member->AdjustHealth(-10000, false);
    EXPECT_TRUE(m_asserts.Contains("Squad Skills not friendly but with no enemy"));
}
} // namespace
