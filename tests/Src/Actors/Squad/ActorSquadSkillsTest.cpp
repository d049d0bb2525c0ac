// A squad's skills and combos: the cooldown of a squad skill counts simulation steps whatever
// the frames, four different sheets of a combo earn its skills level by level and lose them
// together, and clearing the attack character's aggro hands the target on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Src/Actors/Character/CharacterSkill.h"
#include "Src/Actors/Squad/SquadFixture.h"
#include "Src/Database/Sheets/DataSheet_CharacterCombo.h"
#include "Src/Database/Sheets/DataSheet_Config.h"

using namespace Gnar;

namespace
{
class ActorSquadSkillsTest : public SquadTest::CSquadTest
{
protected:
    void SetUp() override
    {
        StartSquads("function EffectOnce(source, target) Record('once ' .. target) end");
    }
    static int32_t SkillsNamed(const CActorCharacter& unit, const char* sheet)
    {
        int32_t count = 0;
        for (const CCharacterSkill* skill : unit.GetCombatStats()->GetSkills())
            count += std::string(skill->GetSheet()->GetName()) == sheet ? 1 : 0;
        return count;
    }
};

TEST_F(ActorSquadSkillsTest, ASquadSkillsCooldownCountsStepsNotFrames)
{
    CActorSquad* squad = World().CreateSquad(1, -1);
    CActorCharacter* leader = Spawn("Imp.character");
    CActorCharacter* member = Spawn("Imp.character");
    ASSERT_EQ(squad->AddMember(*leader), CActorSquad::kJoinedAsLeader);
    ASSERT_EQ(squad->AddMember(*member), 0);
    squad->ReplaceSkill(Skill(ESkillTrigger::Cast, true, 5, "EffectOnce"), CActorSquad::SquadSkill);
    Got();
    squad->ApplyTriggeredSkills(ESkillTrigger::Cast);
    EXPECT_EQ(Got(), "once " + Id(leader) + ",once " + Id(member));
    ASSERT_EQ(squad->GetCooldownCount(), 1);

    // Frames of any length between the steps change nothing; 5 s are a hundred steps.
    const float frames[] = {1.0f, 16.0f, 250.0f};
    for (int step = 0; step < 99; ++step)
    {
        World().Update(&frames[step % 3]);
        squad->Update(50.0f);
    }
    squad->ApplyTriggeredSkills(ESkillTrigger::Cast);
    EXPECT_EQ(Got(), "");
    EXPECT_EQ(squad->GetCooldownCount(), 1);
    squad->Update(50.0f);
    squad->Update(50.0f);
    EXPECT_EQ(squad->GetCooldownCount(), 0);
    squad->ApplyTriggeredSkills(ESkillTrigger::Cast);
    EXPECT_EQ(Got(), "once " + Id(leader) + ",once " + Id(member));
}

TEST_F(ActorSquadSkillsTest, FourDifferentSheetsOfAComboEarnItsSkillsByLevelAndLoseThemTogether)
{
    const CDataSheet_Config* config = World().GetConfig();
    ASSERT_GE(config->CharacterCombos.Count(), 2);
    const char* level0 = config->CharacterCombos.GetAt(1)->Skills.GetAt(0)->GetName();
    const char* level1 = config->CharacterCombos.GetAt(1)->Skills.GetAt(1)->GetName();
    CActorSquad* squad = World().CreateSquad(1, -1);
    std::vector<CActorCharacter*> units;
    for (const char* sheet : {"Imp.character", "Warrior.character", "Archer.character"})
    {
        units.push_back(Spawn(sheet));
        ASSERT_NE(squad->AddMember(*units.back()), CActorSquad::kJoinRefused);
    }
    EXPECT_EQ(squad->GetComboIndex(), -1) << "three characters make no combo";
    CActorCharacter* twin = Spawn("Warrior.character");
    ASSERT_NE(squad->AddMember(*twin), CActorSquad::kJoinRefused);
    EXPECT_EQ(squad->GetComboIndex(), -1) << "two of one sheet make no combo";
    twin->LeaveSquad();
    units.push_back(Spawn("Avatar.character"));
    ASSERT_EQ(squad->AddMember(*units.back()), 2);

    // The tank leads a squad of no side: the second list's first combo, level 0's skill.
    EXPECT_EQ(squad->GetComboIndex(), 1);
    ASSERT_EQ(squad->GetComboSkills().Count(), 1);
    EXPECT_EQ(SkillsNamed(*units[0], level0), 1);
    EXPECT_EQ(SkillsNamed(*units[1], level0), 1);

    // Experience straight to the second threshold: levels 1 and 2, each noticed, and their
    // combo skills.
    const int32_t second = World().GetExperienceThresholds()[1] * config->SquadXPFactor;
    m_host.m_kStats.clear();
    squad->GainXP(second, units[0]->GetId());
    EXPECT_EQ(squad->GetLevel(), 2);
    EXPECT_EQ(m_host.m_kStats, (std::vector<std::string>{"8,1,0,1", "8,1,0,2"}));
    EXPECT_EQ(squad->GetComboSkills().Count(), 3);
    EXPECT_EQ(SkillsNamed(*units[0], level1), 1);
    EXPECT_TRUE(m_log.Contains("Squad " + std::to_string(squad->GetSquadId()) + " Level UP to level 2"));

    // One leaves: every character loses them.
    units[3]->LeaveSquad();
    EXPECT_EQ(squad->GetComboIndex(), -1);
    EXPECT_EQ(squad->GetComboSkills().Count(), 0);
    for (CActorCharacter* unit : units)
        EXPECT_EQ(SkillsNamed(*unit, level0), 0) << unit->GetSheet()->GetName();
}

TEST_F(ActorSquadSkillsTest, ClearingTheAttackCharactersAggroHandsTheTargetToTheLastPositiveEntry)
{
    CActorSquad* squad = World().CreateSquad(1, -1);
    CActorCharacter* leader = Spawn("Warrior.character");
    ASSERT_EQ(squad->AddMember(*leader), CActorSquad::kJoinedAsLeader);
    CActorCharacter* a = Spawn("Imp.character");
    CActorCharacter* b = Spawn("Imp.character");
    CActorCharacter* c = Spawn("Imp.character");
    CActorCharacter* d = Spawn("Imp.character");
    squad->AddAggro(*a, 10);
    squad->AddAggro(*b, 5);
    squad->AddAggro(*c, 7);
    squad->AddAggro(*d, -3);
    squad->SetAttackCharacter(a->GetId());

    // a leaves its place to d: d, b, c; c is the last with aggro above 0.
    squad->ClearAggro(a->GetId());
    ASSERT_EQ(squad->GetAggro().Count(), 3);
    EXPECT_EQ(squad->GetAggro()[0].first, d->GetId());
    EXPECT_EQ(squad->GetAttackCharacter(), c->GetId());
    // Another id than the attack character's leaves the target alone; 0 empties the list.
    squad->ClearAggro(b->GetId());
    EXPECT_EQ(squad->GetAttackCharacter(), c->GetId());
    squad->ClearAggro(0);
    EXPECT_EQ(squad->GetAggro().Count(), 0);
}
} // namespace
