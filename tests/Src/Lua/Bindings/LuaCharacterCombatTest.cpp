// The script functions of aggressiveness, recycling, targets and skills: the threshold effects
// and the end of a strike, a dead unit's worth for the lowest ratios of its dungeon, the tagged
// target read by kind, and skills added, removed, cast and asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Character/CharacterSkill.h"
#include "Src/Actors/Character/CharacterTypes.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"

using namespace Gnar;

namespace
{
// Units are changed partly through scripts and partly by writing their data directly, which sets a
// starting value without setting off its effects. What a call starts is read from the scripts the
// host has recorded.
class LuaCharacterCombatTest : public LuaTest::CLuaWorldTest
{
protected:
    void SetUp() override
    {
        CLuaWorldTest::SetUp();
        DefineJoin();
    }
    void TearDown() override
    {
        World().Clear();
        CLuaWorldTest::TearDown();
    }
    CActorCharacter& Spawn(const char* sheet, int8_t parent = kDungeon)
    {
        CActorCharacter& unit = SpawnAtTwoSix(sheet, parent);
        // Drops the scripts that the spawn itself started, so that they aren't counted among those
        // of the call under test.
        m_host.m_kScripts.clear();
        return unit;
    }
    // Puts the unit's id right after the first bracket, so the calls are written with a gap: for a
    // unit of id 12, "dkAddSkill(, 'Haste')" becomes "dkAddSkill(12, 'Haste')" and "dkGetAura()"
    // becomes "dkGetAura(12)". The text has to contain a bracket.
    std::string Do(const CActorCharacter& unit, const std::string& call)
    {
        const size_t at = call.find('(') + 1;
        return Lua(call.substr(0, at) + std::to_string(unit.GetId()) + call.substr(at));
    }
    size_t Started(const std::string& function) const
    {
        // rfind from position 0 matches just at the start of the entry, and the bracket in the
        // pattern keeps a function with a longer name from being counted.
        return size_t(std::count_if(m_host.m_kScripts.begin(), m_host.m_kScripts.end(),
                                    [&](const std::string& s)
                                    { return s.rfind("Script:" + function + "(", 0) == 0; }));
    }
    static bool HasSkill(const CActorCharacter& unit, const char* sheet)
    {
        // The sheet's name is compared in full, so callers give it with its ending, as in
        // "Haste.skill", while the scripts use the bare "Haste".
        for (const CCharacterSkill* skill : unit.GetCombatStats()->GetSkills())
            if (std::string(skill->GetSheet()->GetName()) == sheet)
                return true;
        return false;
    }
};

TEST_F(LuaCharacterCombatTest, AggressivenessCrossingAThresholdStartsItsEffectOnce)
{
    // The sample thresholds: bonus from 75, malus at 25; the warrior's maximum is 80.
    CActorCharacter& unit = Spawn("Warrior.character");
    struct Case
    {
        float before;
        const char* change;
        const char* after;
        size_t bonus;
        size_t malus;
    };
    // An effect starts when the value arrives at its threshold, not while it lies beyond: 70 + 5
    // reaches 75 and starts the bonus, 75 + 1 starts nothing. On the way down 30 - 5 reaches 25
    // and starts the malus. The results stay within 0 and the maximum: 79 + 10 gives 80, 25 - 30
    // gives 0.
    const Case cases[] = {
        {70.0f, "5", "75", 1, 0},  {75.0f, "1", "76", 0, 0},  {79.0f, "10", "80", 0, 0},
        {30.0f, "-5", "25", 0, 1}, {25.0f, "-30", "0", 0, 0}, {74.5f, "0.5", "75", 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.before) + " by " + c.change);
        unit.GetData().m_fAggressiveness = c.before;
        m_host.m_kScripts.clear();
        EXPECT_EQ(Do(unit, std::string("dkAdjustAgressiveness(, ") + c.change + ")"), c.after);
        EXPECT_EQ(Do(unit, "dkGetAgressiveness()"), c.after);
        EXPECT_EQ(Started("EffectAgressBonus"), c.bonus);
        EXPECT_EQ(Started("EffectAgressMalus"), c.malus);
    }
    EXPECT_EQ(Do(unit, "dkGetMaxAgressiveness()"), "80");
    // No aggressiveness: its value, unchanged, not -1.
    CActorCharacter& lord = Spawn("Avatar.character");
    lord.GetData().m_fAggressiveness = 12.0f;
    EXPECT_EQ(Do(lord, "dkAdjustAgressiveness(, 30)"), "12");
    EXPECT_EQ(Lua("dkAdjustAgressiveness(999, 30)"), "-1");
    EXPECT_EQ(Lua("J(dkGetAgressiveness(999), dkGetMaxAgressiveness(999))"), "-1,-1");
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaCharacterCombatTest, AStrikerRaisedStopsStrikingUnlessTheBonusStartsInstead)
{
    CActorCharacter& unit = Spawn("Warrior.character");
    // From 0, adding 10 stays below the threshold of 75: the strike ends, the bow leaves the hand
    // and the monster's script starts. Adding 76 crosses it: the bonus starts in place of all
    // that, and both the flag and the bow remain.
    for (const bool crossing : {false, true})
    {
        SCOPED_TRACE(crossing ? "crossing the bonus" : "below the bonus");
        unit.GetData().m_fAggressiveness = 0.0f;
        unit.SetStateFlags(unit.GetStateFlags() | ECharacterStatus::Striking);
        Do(unit, "dkEquipWeapon(, 'Bow', 1)");
        ASSERT_NE(unit.GetHand(1)->GetSheet(), nullptr);
        m_host.m_kScripts.clear();
        Do(unit, crossing ? "dkAdjustAgressiveness(, 76)" : "dkAdjustAgressiveness(, 10)");
        EXPECT_EQ(unit.HasStatus(ECharacterStatus::Striking), crossing);
        EXPECT_EQ(unit.GetHand(1)->GetSheet() != nullptr, crossing);
        EXPECT_EQ(Started("AIMonster"), crossing ? 0u : 1u);
        EXPECT_EQ(Started("EffectAgressBonus"), crossing ? 1u : 0u);
        // The crossing case leaves the unit striking, so the flag is taken off by hand before the
        // sleep checks.
        unit.SetStateFlags(unit.GetStateFlags() & ~uint32_t(ECharacterStatus::Striking));
    }
    Do(unit, "dkStopAgressivenessLoss(, true)");
    EXPECT_TRUE(unit.IsSleeping());
    Do(unit, "dkStopAgressivenessLoss(, false)");
    EXPECT_FALSE(unit.IsSleeping());
}

TEST_F(LuaCharacterCombatTest, RecyclingGivesTheLowestRatiosOfTheDungeonAggressivenessAndHealth)
{
    CActorCharacter& recycled = Spawn("Warrior.character");
    CActorCharacter& other = Spawn("Warrior.character");
    other.GetData().m_fAggressiveness = 10.0f;
    other.GetData().m_iHealth = 100;
    recycled.GetData().m_fAggressiveness = 5.0f;
    recycled.GetData().m_iHealth = 10;
    // With a single fellow, that one gets the largest share: health 100 + 100 = 200 and
    // aggressiveness 10 + 50 = 60. The recycled unit keeps its own values, although they are the
    // lowest in the dungeon.
    Do(recycled, "dkRecycleCharacter()");
    EXPECT_EQ(other.GetData().m_fAggressiveness, 60.0f);
    EXPECT_EQ(other.GetHealth(), 200);
    EXPECT_EQ(recycled.GetData().m_fAggressiveness, 5.0f);
    EXPECT_EQ(recycled.GetHealth(), 10);

    // Four fellows: the three lowest health ratios get 100, 75 and 25, the later of equals first.
    CActorCharacter& second = Spawn("Warrior.character");
    CActorCharacter& third = Spawn("Warrior.character");
    CActorCharacter& fourth = Spawn("Warrior.character");
    const int32_t health[] = {45, 90, 90, 400};
    CActorCharacter* fellows[] = {&other, &second, &third, &fourth};
    for (int i = 0; i < 4; ++i)
    {
        fellows[i]->GetData().m_iHealth = health[i];
        fellows[i]->GetData().m_fAggressiveness = 70.0f;
    }
    // At the maximum of 80 this unit is the highest in aggressiveness as in health, so it falls
    // outside the three lowest in both.
    fourth.GetData().m_fAggressiveness = 80.0f;
    // The health goes 45 + 100 = 145 for the lowest. Of the two at 90 the later one, third, comes
    // first with 90 + 75 = 165, and second gets 90 + 25 = 115. The three with an aggressiveness of
    // 70 are raised and stop at the maximum of 80.
    Do(recycled, "dkRecycleCharacter()");
    EXPECT_EQ(other.GetHealth(), 145);
    EXPECT_EQ(third.GetHealth(), 165);
    EXPECT_EQ(second.GetHealth(), 115);
    EXPECT_EQ(fourth.GetHealth(), 400);
    EXPECT_EQ(fourth.GetData().m_fAggressiveness, 80.0f);
    for (CActorCharacter* fellow : {&other, &second, &third})
        EXPECT_EQ(fellow->GetData().m_fAggressiveness, 80.0f);
    EXPECT_TRUE(m_asserts.Messages().empty());

    // A unit of the central zone shares nothing.
    CActorCharacter& outsider = Spawn("Warrior.character", 0);
    // A weak neighbour in the same zone, so that a fellow to share with does exist. The call is
    // still turned away, with the same text as for a missing argument.
    Spawn("Warrior.character", 0).GetData().m_iHealth = 10;
    Do(outsider, "dkRecycleCharacter()");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkRecycleCharacter: Bad Arguments"});
    EXPECT_EQ(other.GetHealth(), 145);
}

TEST_F(LuaCharacterCombatTest, TargetsAreReadByTheirKind)
{
    CActorCharacter& unit = Spawn("Warrior.character");
    const CActorCharacter& foe = Spawn("Archer.character");
    Do(unit, "dkSetTargetCharacter(, " + std::to_string(foe.GetId()) + ")");
    EXPECT_EQ(Do(unit, "dkGetTargetAsCharacter()"), std::to_string(foe.GetId()));
    EXPECT_EQ(Do(unit, "dkGetTargetAsRoom()"), "0");
    // A room target is no character, whatever its id.
    unit.SetCombatTarget({CActorCharacter::STarget::Room, foe.GetId()});
    EXPECT_EQ(Do(unit, "dkGetTargetAsCharacter()"), "0");
    EXPECT_EQ(Do(unit, "dkGetTargetAsRoom()"), std::to_string(foe.GetId()));
    // An unknown character doesn't leave the old target in place: it resets it to the default one,
    // which is neither character nor room.
    Do(unit, "dkSetTargetCharacter(, 999)");
    EXPECT_EQ(unit.GetCombatTarget(), CActorCharacter::STarget());
    EXPECT_EQ(Lua("J(dkGetTargetAsCharacter(999), dkGetTargetAsRoom(999))"), "0,0");

    unit.GetCombatStats()->SetLastAttacker(foe.GetId(), kDungeon);
    EXPECT_EQ(Do(unit, "dkLastHitCharacter()"), std::to_string(foe.GetId()));
    EXPECT_EQ(Do(unit, "dkGetScanRange()"), "700");
    EXPECT_EQ(Do(unit, "dkGetAura()"), "0");
    EXPECT_EQ(
        Lua("J(dkLastHitCharacter(999), dkGetCharacterMostAggro(999), dkGetAura(999), dkGetScanRange(999))"),
        "0,0,0,0");
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaCharacterCombatTest, SkillsAreAddedRemovedCastAndAskedForByName)
{
    CActorCharacter& imp = Spawn("Imp.character");
    // The imp brings a skill to cast with it and the warrior below has none, which gives nil and
    // not an empty name.
    EXPECT_EQ(Do(imp, "dkGetCastSkillName()"), "Frenzy");
    EXPECT_EQ(Do(imp, "dkGetSkillCooldown(, 'Frenzy')"), "0");
    Do(imp, "dkAddSkill(, 'Haste')");
    EXPECT_TRUE(HasSkill(imp, "Haste.skill"));
    Do(imp, "dkRemoveSkill(, 'Haste')");
    EXPECT_FALSE(HasSkill(imp, "Haste.skill"));
    EXPECT_TRUE(m_asserts.Messages().empty());

    CActorCharacter& warrior = Spawn("Warrior.character");
    EXPECT_EQ(Lua("tostring(dkGetCastSkillName(" + std::to_string(warrior.GetId()) + "))"), "nil");
    struct Case
    {
        std::string call;
        std::string result;
        std::vector<std::string> messages;
    };
    const std::string id = std::to_string(warrior.GetId());
    // The limit for a skill's name lies between 41 and 42 characters: 41 still go to the lookup
    // and fail there, 42 are refused before it. A missing name is reported and then looked up all
    // the same, hence two messages. For the cooldown, -1 stands for an unknown unit or bad
    // arguments, 0 for a skill that isn't cooling down.
    const Case cases[] = {
        {"dkAddSkill(" + id + ", 'Gargoyle')", "", {"Skill not present in DataBase"}},
        {"dkRemoveSkill(" + id + ", 'Gargoyle')", "", {"Skill not present in DataBase"}},
        {"dkAddSkill(" + id + ", '" + std::string(42, 's') + "')", "", {"dkAddSkill: sheet name too long"}},
        {"dkAddSkill(" + id + ", '" + std::string(41, 's') + "')", "", {"Skill not present in DataBase"}},
        {"dkAddSkill(" + id + ")", "", {"dkAddSkill: Bad arguments", "Skill not present in DataBase"}},
        {"dkCastSpell(" + id + ", 999, 'Bleed')", "", {}},
        {"dkCastSpell(" + id + ", " + id + ")", "", {"dkCastSpell: Bad arguments", "Empty skill name!"}},
        {"dkGetSkillCooldown(999, 'Bleed')", "-1", {}},
        {"dkGetSkillCooldown(" + id + ")", "-1", {"dkGetSkillCooldown: Bad arguments"}},
        {"dkGetSkillCooldown(" + id + ", 'Bleed')", "0", {}},
        {"tostring(dkGetCastSkillName(999))", "nil", {}},
        {"dkRecycleCharacter()", "", {"dkRecycleCharacter: Bad Arguments"}},
        {"dkAdjustAgressiveness(" + id + ")", "40", {"dkAdjustAgressiveness: Bad arguments"}},
        {"dkStopAgressivenessLoss(" + id + ", 1)", "", {"dkStopAgressivenessLoss: Bad arguments"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        m_asserts.Clear();
        // Wrapped in J because some of these functions return nothing; the result is then an empty
        // text, and one comparison serves for every row.
        EXPECT_EQ(Lua("J(" + c.call + ")"), c.result);
        EXPECT_EQ(m_asserts.Messages(), c.messages);
    }
    EXPECT_FALSE(HasSkill(warrior, "Gargoyle.skill"));
}
} // namespace
