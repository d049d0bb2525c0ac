// A unit's combat statistics: the modifier rule, the setters and their slots, attacks resolved
// alike on two worlds of one seed, the logs, damage and heal over time, aggro, the sum.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Common/Random.h"
#include "Common/Serialization/SerialTestSupport.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CharacterDistance.h"
#include "Src/Actors/Character/CharacterSkill.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"
#include "Src/Net/NetSyncCrcs.h"
#include "Src/Session/SessionFixture.h"

using namespace Gnar;

namespace
{
// Seeds the twin host. In the "certain miss" case precision is 0, and a miss needs a roll above
// precision, so a roll of 0 would hit: that row depends on the numbers this seed yields.
constexpr uint32_t kSeed = 1234;

// Two worlds stand ready in every test, though only AttacksResolveAlikeOnTwoWorldsOfOneSeed plays
// on the twin; the others work on World() alone.
class CombatStatsTest : public SessionTest::CSessionTest
{
protected:
    // The twin starts from the same scenario as the first world, and its host gets the sheets
    // pointer before Init, so one sheet name means the same data in both.
    void SetUp() override
    {
        InitWorld();
        m_twinHost.m_pSheets = &m_manager;
        m_twin.Init(Scenario(), 1, false);
    }
    // The twin is emptied by hand while its host and the sheet manager that host points at still
    // exist.
    void TearDown() override { m_twin.Clear(); }

    // Taking the world as a parameter lets one sequence of steps run on either world. The default
    // parent of 1 serves attacks too: ReceiveAttack lands hits between two units of the same
    // parent, as the attack cases show.
    static CActorCharacter* Spawn(CActorSession& world, const char* sheet, int8_t parent = 1,
                                  int32_t cell = 5)
    {
        return world.SpawnCharacter(parent, cell, sheet, 1, 0, 1);
    }
    CActorCharacter* Spawn(const char* sheet, int8_t parent = 1, int32_t cell = 5)
    {
        return Spawn(World(), sheet, parent, cell);
    }
    // Places b at distance units along x from a.
    static void PlaceApart(const CActorCharacter& a, CActorCharacter& b, float distance)
    {
        // Starts from a copy of a's position, so y and z end up equal and the whole distance lies
        // on x. Whatever position b had is lost, while a stays put.
        Common::FixedVector3 position = a.GetPosition();
        position.x += Common::FixedVector3::FromWorld(distance);
        b.SetPosition(position, true);
    }
    // The number the shared generator gives next for a roll of 0..99, without drawing it.
    static int32_t NextRoll(Common::CRandom& live)
    {
        // A second generator takes the live one's seed and is stepped until both indices agree;
        // from there it yields the live one's next number. The live index does not move, which
        // matters because the tests count draws by it.
        Common::CRandom shadow;
        shadow.Seed(live.GetSeed());
        while (shadow.GetIndex() != live.GetIndex())
            shadow.Rand32();
        // The bounds go in as highest first. Callers set precision from this value, so the roll
        // has to be made over the same range as the one in combat or the prediction fails.
        return static_cast<int32_t>(shadow.Rand32Range(99, 0));
    }
    // Lists the set indices in ascending order, so a case can state its complete set, such as {2,
    // 6, 8}, and an extra flag fails the comparison as surely as a missing one.
    static std::vector<int> Flags(const SAttackFlags& flags)
    {
        std::vector<int> set;
        for (int i = 0; i < SAttackFlags::kCount; ++i)
            if (flags.IsSet(i))
                set.push_back(i);
        return set;
    }

    // Must be declared before m_twin, which is constructed from a reference to it: members are
    // built in this order and destroyed in reverse, so the session never outlives its host.
    SessionTest::CTestHost m_twinHost{kSeed};
    CActorSession m_twin{m_twinHost};
};

TEST_F(CombatStatsTest, GettersTakeTheStrongestBonusAndTheStrongestMalusWithoutStacking)
{
    CActorCharacter* warrior = Spawn("Warrior.character");
    ASSERT_NE(warrior, nullptr);
    CCombatStats& stats = *warrior->GetCombatStats();
    // The sword's 30 of the first type-1 entry; its poison entry sets nothing.
    EXPECT_EQ(stats.GetBaseDamage(EDamageType::Physical), 30);
    EXPECT_EQ(stats.GetBaseDamage(EDamageType::Poison), 0);
    // A base of 40 replaces the sword's 30; the percentages below are taken of this value.
    stats.SetBaseDamage(EDamageType::Physical, 40);
    // The 20 loses to the 50 and drops out. If bonuses stacked, the result would be (100 + 70 -
    // 30) x 40 / 100 = 56 instead of 48.
    for (const int32_t value : {20, 50, -30})
        stats.SetDamageModifier(EDamageType::Physical, -1, value);
    EXPECT_EQ(stats.GetDamage(EDamageType::Physical), 48); // (100 + 50 - 30) x 40 / 100
    // Strongest bonus 30 and strongest malus -20 leave 10; adding all three would give 20.
    for (const int32_t value : {10, 30, -20})
        stats.SetSpeedModifier(-1, value);
    EXPECT_EQ(stats.GetSpeedModifier(), 10);
    // The sample configuration: precision 75, critical chance 5.
    EXPECT_EQ(stats.GetPrecision(), 75);
    // 75 + 10 - 5 makes 80. The later +4 is weaker than the +10 and has no effect, where stacking
    // would reach 84.
    stats.SetHitModifier(-1, 10);
    stats.SetHitModifier(-1, -5);
    stats.SetHitModifier(-1, 4);
    EXPECT_EQ(stats.GetPrecision(), 80);
    // 5 - 20 would be -15, so this reaches the floor.
    stats.SetCritModifier(-1, -20);
    EXPECT_EQ(stats.GetCriticalChance(), 0); // never below 0
    // The warrior's armour resists 25 physical: 75 taken; a resistance of +10 makes 65, one of
    // -40 (with +10 the bonus) 105: no floor and no cap on what is taken.
    EXPECT_EQ(stats.GetDamageTakenPercent(EDamageType::Physical), 75);
    stats.SetResistanceModifier(EDamageType::Physical, -1, 10);
    EXPECT_EQ(stats.GetDamageTakenPercent(EDamageType::Physical), 65);
    stats.SetResistanceModifier(EDamageType::Physical, -1, -40);
    EXPECT_EQ(stats.GetDamageTakenPercent(EDamageType::Physical), 105);
    // A strong enough malus brings damage to 0, not below.
    stats.SetDamageModifier(EDamageType::Physical, -1, -300);
    // The -300 takes over from the -30 as strongest malus: 100 + 50 - 300 is -150 percent, which
    // is cut to 0 rather than turned into negative damage.
    EXPECT_EQ(stats.GetDamage(EDamageType::Physical), 0);

    // With no entry at all the index is -1, so a caller has to check it before using it as a slot.
    EXPECT_EQ(stats.GetBestHealDOTIndex(), -1);
    // A negative heal is stored and takes a slot, yet it is never chosen as the best entry.
    stats.SetHealDOT(-1, -4);
    EXPECT_EQ(stats.GetBestHealDOTIndex(), -1);
    stats.SetHealDOT(-1, 5);
    const int32_t first = stats.SetHealDOT(-1, 9);
    // This second 9 ties with the first. The earlier slot keeps its place, so the choice between
    // equal entries is fixed and does not vary between worlds.
    stats.SetHealDOT(-1, 9);
    EXPECT_EQ(stats.GetBestHealDOTIndex(), first);
}

TEST_F(CombatStatsTest, SettersAddReplaceAndRefuseBadSlotsAndDamageTypes)
{
    CActorCharacter* warrior = Spawn("Warrior.character");
    ASSERT_NE(warrior, nullptr);
    CCombatStats& stats = *warrior->GetCombatStats();
    // A slot of -1 asks for a new entry, and the return value is the slot that later replaces or
    // removes it.
    const int32_t slot = stats.SetHitModifier(-1, 10);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(stats.SetHitModifier(slot, 20), slot);
    EXPECT_EQ(stats.GetPrecision(), 95);
    // A free slot changes nothing.
    m_asserts.Clear();
    // Slot 5 lies inside the bag's capacity but holds nothing, so being in range is not enough:
    // the slot must be in use. The refusal returns -1, the same value that means "new entry" when
    // passed in.
    EXPECT_EQ(stats.SetHitModifier(5, 40), -1);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Attempting to access a non valid element"});
    EXPECT_EQ(stats.GetPrecision(), 95);
    // Falling all the way back to 75 proves that the 20 replaced the 10 in its slot. Had it been
    // added beside it, one of the two would remain and precision would be 85 or 95.
    stats.RemoveHitModifier(slot);
    EXPECT_EQ(stats.GetPrecision(), 75);
    // A full bag of 8 doubles.
    for (int i = 0; i < CCombatStats::kBagCapacity; ++i)
        stats.SetCritModifier(-1, 1);
    // Cleared after the eighth entry, so the message about resizing can only come from the ninth.
    m_log.Clear();
    // Slots 0 to 7 are taken, so the ninth entry gets 8, the first slot of the doubled bag.
    EXPECT_EQ(stats.SetCritModifier(-1, 1), 8);
    EXPECT_TRUE(m_log.Contains("Bag had to be resized, new bag size = 16"));

    // Taken before the refused calls. The sum is compared between machines, so a call that is
    // turned down must leave it as it was.
    const int32_t term = stats.GetSyncTerm();
    // One below the range, the first value past it, and one far outside. The last valid type is 3.
    for (const int32_t type : {-1, 4, 100})
    {
        SCOPED_TRACE(type);
        m_asserts.Clear();
        EXPECT_EQ(stats.SetDamageModifier(type, -1, 50), -1);
        EXPECT_EQ(stats.SetDamageDOT(type, -1, 5, false), -1);
        stats.RemoveResistanceModifier(type, 0);
        EXPECT_EQ(stats.GetDamage(type), 0);
        EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>(4, "Damage Type out of range"));
    }
    EXPECT_EQ(stats.GetSyncTerm(), term);
    // Entry 0 is reported and kept like the others, but no rule and no sum reads it.
    m_asserts.Clear();
    // Unlike the types in the loop above, 0 has a bag of its own, so the call returns a real slot
    // in spite of the report.
    EXPECT_EQ(stats.SetDamageDOT(0, -1, 5, false), 0);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Damage Type out of range"});
    EXPECT_EQ(stats.GetDamageDOTs(0).Count(), 1);
    EXPECT_EQ(stats.GetSyncTerm(), term);
    // A slot given to the damage over time replaces only the damage.
    const int32_t dot = stats.SetDamageDOT(EDamageType::Poison, -1, 5, true);
    // The false passed here has no effect: damage goes from 5 to 9, but the flag stays true from
    // the call that created the entry. Changing the flag takes a removal and a new entry.
    EXPECT_EQ(stats.SetDamageDOT(EDamageType::Poison, dot, 9, false), dot);
    EXPECT_EQ(stats.GetDamageDOTs(EDamageType::Poison).Get(dot), (CDOTInfo{0, 9, true}));
    stats.RemoveDamageDOT(EDamageType::Poison, dot);
    EXPECT_EQ(stats.GetDamageDOTs(EDamageType::Poison).Count(), 0);
}

// One attack case: how the attacker stands and what is asked, and what must come of it.
struct SAttackCase
{
    // Shown by SCOPED_TRACE, so a failure names its row.
    const char* name;
    // When false, the warrior is still spawned and placed, but ReceiveAttack gets a null attacker.
    bool withAttacker;
    // Handed to ReceiveAttack as already decided. Such an attack skips the precision roll, so it
    // expects no draws.
    bool critical;
    float distance;       // between attacker and target
    int32_t hitModifier;  // on the attacker: 25 makes precision 100, -75 makes it 0
    bool untouchable;     // the target
    bool travellingSquad; // the target's squad goes to the world map
    int32_t damage;
    // Ascending ESkillTrigger values. Read across the rows, 2 and 8 come with every hit, 6 with
    // melee and 4 with ranged, 3 with a critical, plus 7 for a melee or 5 for a ranged critical. A
    // miss gives 9 alone, and a hit without an attacker has neither a melee nor a ranged flag.
    std::vector<int> flags;
    // After resistance, cut to a whole number and only then doubled by a critical: 33 x 90 / 100
    // is 29, and twice that is 58. Doubling first would give 59.
    int32_t healthLost;
    // How far the generator's index may move. An extra or missing draw on one machine would shift
    // every later roll there, so the count is checked as strictly as the damage.
    int draws;
};

TEST_F(CombatStatsTest, AttacksResolveAlikeOnTwoWorldsOfOneSeed)
{
    // Imp (radius 60) attacked by a warrior (radius 120): melee up to 60 + 120 + 50 units. The
    // imp's armour resists 5 physical; with +5 more it takes 90 %.
    const SAttackCase cases[] = {
        {"no attacker", false, false, 0, 0, false, false, 33, {2, 8}, 29, 0},
        {"critical melee", true, true, 230, 0, false, false, 33, {2, 3, 6, 7, 8}, 58, 0},
        {"critical ranged", true, true, 231, 0, false, false, 33, {2, 3, 4, 5, 8}, 58, 0},
        {"melee hit", true, false, 100, 25, false, false, 33, {2, 6, 8}, 29, 1},
        {"ranged hit", true, false, 400, 25, false, false, 10, {2, 4, 8}, 9, 1},
        {"certain miss", true, false, 100, -75, false, false, 33, {9}, 0, 1},
        {"untouchable", true, false, 100, 25, true, false, 33, {9}, 0, 1},
        {"travelling", true, true, 100, 0, false, true, 33, {}, 0, 0},
    };
    // Distances 230 and 231 sit on either side of the melee limit, 60 + 120 + 50 = 230, which
    // itself still counts as melee. Units of earlier cases stay in their world, and the generators
    // run on from case to case.
    for (const SAttackCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<int>> flags;
        std::vector<int32_t> health;
        // Both worlds go through identical steps in the same order, since anything done to only
        // one could move its ids or its generator away from the other's.
        for (CActorSession* world : {&World(), &m_twin})
        {
            CActorCharacter* imp = Spawn(*world, "Imp.character");
            CActorCharacter* warrior = Spawn(*world, "Warrior.character");
            ASSERT_NE(imp, nullptr);
            ASSERT_NE(warrior, nullptr);
            PlaceApart(*imp, *warrior, c.distance);
            imp->GetCombatStats()->SetResistanceModifier(EDamageType::Physical, -1, 5);
            warrior->GetCombatStats()->SetHitModifier(-1, c.hitModifier);
            // Precision is 100 in this case, so the status alone causes the miss. The roll is
            // drawn all the same.
            if (c.untouchable)
                imp->SetStateFlags(imp->GetStatus() | ECharacterStatus::Untouchable);
            // An attack on a unit whose squad is on its way to the world map is ignored
            // completely: the flag set stays empty, without even the 9 of a miss.
            if (c.travellingSquad)
            {
                CActorSquad* squad = world->CreateSquad(1, 0);
                ASSERT_NE(squad, nullptr);
                ASSERT_EQ(squad->AddMember(*imp), CActorSquad::kJoinedAsLeader);
                squad->SetStatus(ESquadStatus::GoingWorldMap);
            }
            Common::CRandom& random = world->GetRandom();
            // The index is read after spawning and placing, so only draws made by the attack
            // itself are counted.
            const int before = random.GetIndex();
            const int32_t start = imp->GetHealth();
            flags.push_back(Flags(imp->GetCombatStats()->ReceiveAttack(
                EDamageType::Physical, c.damage, c.critical, c.withAttacker ? warrior : nullptr)));
            health.push_back(start - imp->GetHealth());
            EXPECT_EQ(random.GetIndex() - before, c.draws);
            // The untouchable status is gone after the one attack it stopped; in the other cases
            // it was never set.
            EXPECT_EQ(imp->HasStatus(ECharacterStatus::Untouchable), false);
            // The attacker is remembered only when damage went through. After a miss, an ignored
            // attack or an attack without an attacker the id stays 0.
            EXPECT_EQ(imp->GetCombatStats()->GetLastAttackerId(),
                      c.withAttacker && c.healthLost > 0 ? warrior->GetId() : 0);
        }
        // Each world is held against the table instead of only against the other, so both being
        // wrong in the same way fails too.
        EXPECT_EQ(flags[0], c.flags);
        EXPECT_EQ(flags[1], c.flags);
        EXPECT_EQ(health[0], c.healthLost);
        EXPECT_EQ(health[1], c.healthLost);
    }
}

TEST_F(CombatStatsTest, AMissIsARollAbovePrecisionAndShowsMissedInWhite)
{
    CActorCharacter* imp = Spawn("Imp.character");
    CActorCharacter* warrior = Spawn("Warrior.character");
    ASSERT_NE(warrior, nullptr);
    PlaceApart(*imp, *warrior, 100);
    CCombatStats& attacker = *warrior->GetCombatStats();
    for (int attack = 0; attack < 12; ++attack)
    {
        SCOPED_TRACE(attack);
        // Precision on the roll itself hits; one below misses.
        const int32_t roll = NextRoll(World().GetRandom());
        // Makes precision equal to the coming roll on even attacks and one less on odd ones. For a
        // roll of 40 the modifier is -35 (precision 40, a hit) or -36 (precision 39, a miss).
        const int32_t slot = attacker.SetHitModifier(-1, roll - 75 - (attack % 2));
        // Emptied for each attack, so the count below belongs to this attack alone.
        m_host.m_kTexts.clear();
        const SAttackFlags flags =
            imp->GetCombatStats()->ReceiveAttack(EDamageType::Physical, 1, false, warrior);
        // Modifiers left behind would mix with the next one through the strongest-bonus and
        // strongest-malus rule, and precision would no longer follow the roll.
        attacker.RemoveHitModifier(slot);
        const bool missed = attack % 2 == 1;
        EXPECT_EQ(flags.IsSet(ESkillTrigger::Missed), missed);
        EXPECT_EQ(flags.IsSet(ESkillTrigger::Hit), !missed);
        // A hit shows no text here. The assertion is fatal because the lines below read entry 0.
        ASSERT_EQ(m_host.m_kTexts.size(), missed ? 1u : 0u);
        if (missed)
        {
            EXPECT_EQ(m_host.m_kTexts[0].m_text, "Missed");
            EXPECT_EQ(m_host.m_kTexts[0].m_uColour, 0xFFFFFFFFu);
        }
    }
    // The two tests of the script functions: one roll each.
    const int32_t roll = NextRoll(World().GetRandom());
    // The comparisons differ in kind. A miss is a roll strictly above precision, so at 75 the
    // rolls 0 to 75 hit; a critical is a roll strictly below the chance, so at 5 only 0 to 4
    // count. Each peek has to come just before its own test, as every test uses up a roll.
    EXPECT_EQ(attacker.TestMiss(), roll > attacker.GetPrecision());
    const int32_t critical = NextRoll(World().GetRandom());
    EXPECT_EQ(attacker.TestCritic(), critical < attacker.GetCriticalChance());
}

// The lowest damage a script can deal, taken whole, heals no further than the unit's health allows.
TEST_F(CombatStatsTest, AHitOfTheLowestDamageTakenWholeHealsAtMostToTheFull)
{
    CActorCharacter* imp = Spawn("Imp.character");
    ASSERT_NE(imp, nullptr);
    CCombatStats& stats = *imp->GetCombatStats();
    // The imp takes 95 percent, so this adds a resistance of 95 - 100 = -5, which brings it to
    // exactly 100 and lets the damage through unscaled.
    stats.SetResistanceModifier(EDamageType::Physical, -1,
                                stats.GetDamageTakenPercent(EDamageType::Physical) - 100);
    ASSERT_EQ(stats.GetDamageTakenPercent(EDamageType::Physical), 100);
    // Negative damage heals. INT32_MIN has no positive counterpart in 32 bits, so negating it as
    // an int32_t would overflow; the outcome required here is simply full health.
    stats.ReceiveAttack(EDamageType::Physical, INT32_MIN, false, nullptr);
    EXPECT_EQ(imp->GetHealth(), imp->GetMaxHealth());
}

TEST_F(CombatStatsTest, AttacksLogTheirLinesExactly)
{
    CActorCharacter* imp = Spawn("Imp.character");
    CActorCharacter* warrior = Spawn("Warrior.character");
    ASSERT_NE(warrior, nullptr);
    PlaceApart(*imp, *warrior, 100);
    const int a = warrior->GetId();
    const int t = imp->GetId();
    m_log.Clear();
    imp->GetCombatStats()->ReceiveAttack(EDamageType::Physical, 20, true, warrior); // 20 x 95 % x 2
    EXPECT_TRUE(m_log.Contains("Character " + std::to_string(a) +
                               ": CRITICAL (target character: " + std::to_string(t) + ")"));
    EXPECT_TRUE(m_log.Contains(std::to_string(a) + " Attacks " + std::to_string(t) +
                               " for 38 Damage, health is before at = 120"));
    EXPECT_TRUE(m_log.Contains(std::to_string(t) + " Attacked for 38 Damage, health is now at = 82"));
    // Precision one below the next roll: a miss (a roll of 0 always hits, so it is drawn away).
    while (NextRoll(World().GetRandom()) == 0)
        warrior->GetCombatStats()->TestMiss();
    // 75 + roll - 76 is one below the roll: a roll of 30 gives a precision of 29. Peeking leaves
    // the generator alone, so the attack on the next line draws that same roll.
    warrior->GetCombatStats()->SetHitModifier(-1, NextRoll(World().GetRandom()) - 76);
    imp->GetCombatStats()->ReceiveAttack(EDamageType::Physical, 20, false, warrior);
    EXPECT_TRUE(m_log.Contains("Character " + std::to_string(a) +
                               ": MISS (target character: " + std::to_string(t) + ")"));
    imp->SetStateFlags(imp->GetStatus() | ECharacterStatus::Untouchable);
    // Without an attacker the log uses id 0, and the untouchable status still makes the attack a
    // miss.
    imp->GetCombatStats()->ReceiveAttack(EDamageType::Physical, 20, false, nullptr);
    EXPECT_TRUE(m_log.Contains("Character 0: MISS (target character: " + std::to_string(t) + ")"));
}

TEST_F(CombatStatsTest, SpellDamageHasNoRollNoFlagsAndKeepsTheCaster)
{
    CActorCharacter* imp = Spawn("Imp.character");
    CActorCharacter* warrior = Spawn("Warrior.character");
    const int before = World().GetRandom().GetIndex();
    m_log.Clear();
    imp->GetCombatStats()->SpellAttack(EDamageType::Magical, 50, warrior); // 90 % taken
    EXPECT_EQ(imp->GetHealth(), 120 - 45);
    // No draw means a spell cannot miss through precision, and casting one does not shift the
    // rolls that follow.
    EXPECT_EQ(World().GetRandom().GetIndex(), before);
    EXPECT_EQ(imp->GetCombatStats()->GetLastAttackerId(), warrior->GetId());
    ASSERT_EQ(imp->GetCombatStats()->GetAggro().Count(), 1);
    // Aggro grows by the damage after resistance, 45, and not by the 50 asked for.
    EXPECT_EQ(imp->GetCombatStats()->GetAggro()[0].second, 45);
    EXPECT_FALSE(m_log.Contains("Attack"));
    // A resistance above the damage taken heals nothing.
    imp->GetCombatStats()->SetResistanceModifier(EDamageType::Magical, -1, 200);
    // 90 - 200 is -110 percent, which would turn 50 damage into a gain of 55. The spell's damage
    // stops at 0 instead, unlike a negative amount given to ReceiveAttack, which does heal.
    imp->GetCombatStats()->SpellAttack(EDamageType::Magical, 50, nullptr);
    EXPECT_EQ(imp->GetHealth(), 120 - 45);
}

TEST_F(CombatStatsTest, OverTimeTicksOnceASecondDroppingTheRemainder)
{
    CActorCharacter* warrior = Spawn("Warrior.character");
    ASSERT_NE(warrior, nullptr);
    CCombatStats& stats = *warrior->GetCombatStats();
    // Several entries per type show that only the strongest of each type acts in a tick, while the
    // types add up: 10 + 7 + 8 = 25.
    stats.SetDamageDOT(EDamageType::Physical, -1, 10, false);
    const int32_t weak = stats.SetDamageDOT(EDamageType::Physical, -1, 4, true);
    stats.SetDamageDOT(EDamageType::Poison, -1, 7, false);
    stats.SetDamageDOT(EDamageType::Magical, -1, 5, false);
    stats.SetDamageDOT(EDamageType::Magical, -1, 8, false);
    stats.SetDamageDOT(EDamageType::Magical, -1, -50, false); // never acts
    const int32_t health = warrior->GetHealth();
    // Time comes in milliseconds, so this is 1.05 s: one tick, after which the timer restarts at 0
    // and the 0.05 s is lost. The values are dealt raw; the warrior's 25 physical resistance does
    // not reduce the 10.
    stats.Update(1000.0f * 1.05f);
    EXPECT_EQ(stats.GetOverTimeTimer(), 0.0f);
    // 10 physical (the weaker remove-after-tick entry goes without damage), 7 poison, 8 magical.
    EXPECT_EQ(warrior->GetHealth(), health - 25);
    // An entry flagged for removal leaves at the tick even when a stronger one acted in its place.
    // The 10, without the flag, stays.
    EXPECT_FALSE(stats.GetDamageDOTs(EDamageType::Physical).IsUsed(weak));
    EXPECT_EQ(stats.GetDamageDOTs(EDamageType::Physical).Count(), 1);
    // Under a second nothing ticks.
    stats.Update(950.0f);
    EXPECT_EQ(warrior->GetHealth(), health - 25);
    EXPECT_FLOAT_EQ(stats.GetOverTimeTimer(), 0.95f);

    // Heal over time: the best entry, only while below the maximum, never removed.
    stats.RemoveDamageDOT(EDamageType::Physical, 0);
    stats.RemoveDamageDOT(EDamageType::Poison, 0);
    // Clears all three magical entries, the inactive -50 included, so that from here on only
    // healing moves the health.
    for (int slot = 0; slot < 3; ++slot)
        stats.RemoveDamageDOT(EDamageType::Magical, slot);
    stats.SetHealDOT(-1, 6);
    stats.SetHealDOT(-1, 12);
    // The 0.95 s already on the timer plus these 50 ms complete the second, so this short update
    // ticks. It heals 12, the best entry, and not 6 + 12.
    stats.Update(50.0f);
    EXPECT_EQ(warrior->GetHealth(), health - 25 + 12);
    // The unit is still 13 short: the first of these ticks leaves 1 missing, and the second would
    // overshoot by 11 but stops at the maximum.
    stats.Update(1000.0f);
    stats.Update(1000.0f);
    EXPECT_EQ(warrior->GetHealth(), warrior->GetMaxHealth());
    EXPECT_EQ(stats.GetBestHealDOTIndex(), 1);
    // A dead unit's timers stand still; only its sum goes on.
    warrior->AdjustHealth(-100000, false);
    // The timer was at 0 after the last tick, so any time counted for the dead unit would show as
    // 0.5.
    stats.Update(500.0f);
    EXPECT_EQ(stats.GetOverTimeTimer(), 0.0f);
}

TEST_F(CombatStatsTest, AggroMultipliesATanksLaterAmountsInASquadAndDropsTheDeadAndTheFar)
{
    CActorCharacter* warrior = Spawn("Warrior.character");
    CActorCharacter* tank = Spawn("Imp.character", 2); // the imp's job is Tank
    CActorCharacter* loner = Spawn("Imp.character", 2);
    CActorCharacter* far = Spawn("Imp.character", 2);
    ASSERT_NE(far, nullptr);
    // Both imps have the same job, and only the first joins a squad, so membership is the one
    // thing that can explain their different totals.
    CActorSquad* squad = World().CreateSquad(2, 0);
    ASSERT_NE(squad, nullptr);
    ASSERT_EQ(squad->AddMember(*tank), CActorSquad::kJoinedAsLeader);
    PlaceApart(*warrior, *tank, 100);
    PlaceApart(*warrior, *loner, 100);
    PlaceApart(*warrior, *far, 100);
    CCombatStats& stats = *warrior->GetCombatStats();
    // The first amount goes in unmultiplied; only additions to an existing entry are tripled,
    // hence 10 + 3 x 10 = 40.
    stats.AddAggro(*tank, 10);
    stats.AddAggro(*tank, 10);  // x 3
    stats.AddAggro(*loner, 10); // not in a squad: never multiplied
    stats.AddAggro(*loner, 10);
    stats.AddAggro(*far, 100);
    ASSERT_EQ(stats.GetAggro().Count(), 3);
    EXPECT_EQ(stats.GetAggro()[0].second, 40);
    EXPECT_EQ(stats.GetAggro()[1].second, 20);
    EXPECT_EQ(stats.GetMostAggroCharacter(), far->GetId());
    // Beyond the scan range of 700 the entry leaves; so does a dead one.
    PlaceApart(*warrior, *far, 701);
    // Asking for the strongest entry also prunes the list: the count drops from 3 to 2 through
    // this call, not through the move itself. Code that holds a position in the list must not keep
    // it across the query.
    EXPECT_EQ(stats.GetMostAggroCharacter(), tank->GetId());
    EXPECT_EQ(stats.GetAggro().Count(), 2);
    tank->AdjustHealth(-100000, false);
    EXPECT_EQ(stats.GetMostAggroCharacter(), loner->GetId());
    EXPECT_EQ(stats.GetAggro().Count(), 1);

    // A forced living target wins and is logged; a dead one clears the order.
    warrior->SetCombatTarget({CActorCharacter::STarget::Character, far->GetId()});
    // The order needs both the combat target and this status. The target has no aggro entry left
    // and stands beyond the scan range, yet it is still returned.
    warrior->SetStateFlags(warrior->GetStatus() | ECharacterStatus::CombatOrdered);
    m_log.Clear();
    EXPECT_EQ(stats.GetMostAggroCharacter(), far->GetId());
    EXPECT_TRUE(m_log.Contains("GetMostAggroCharacter Target = " + std::to_string(far->GetId())));
    // With its target dead, the next query falls back to the aggro list and clears both the status
    // and the stored target.
    far->AdjustHealth(-100000, false);
    EXPECT_EQ(stats.GetMostAggroCharacter(), loner->GetId());
    EXPECT_FALSE(warrior->HasStatus(ECharacterStatus::CombatOrdered));
    EXPECT_EQ(warrior->GetCombatTarget(), CActorCharacter::STarget{});

    // The attacked unit's squad shares the same aggro.
    CActorSquad* guards = World().CreateSquad(1, 0);
    ASSERT_EQ(guards->AddMember(*warrior), CActorSquad::kJoinedAsLeader);
    // Passed as a critical so that no roll can turn it into a miss. The warrior's entry already
    // held 20 for this attacker, while the squad's is new, so the two totals differ by exactly 20.
    warrior->GetCombatStats()->ReceiveAttack(EDamageType::Physical, 20, true, loner);
    ASSERT_EQ(guards->GetAggro().Count(), 1);
    EXPECT_EQ(guards->GetAggro()[0].first, loner->GetId());
    EXPECT_EQ(guards->GetAggro()[0].second, stats.GetAggro()[0].second - 20);
}

TEST_F(CombatStatsTest, TheSumCountsItsFieldsAndTheBagsOfTypesOneToThree)
{
    CActorCharacter* warrior = Spawn("Warrior.character");
    ASSERT_NE(warrior, nullptr);
    CCombatStats& stats = *warrior->GetCombatStats();
    // Dungeon 255 counts -1; the sword's interval 1.5 counts 1 and its range 120.
    const int32_t skills = stats.GetSkills().Count();
    int32_t expected = -1 + 0 + 0 + 1 + 120 + skills;
    EXPECT_EQ(stats.GetSyncTerm(), expected);
    struct SChange
    {
        const char* what;
        std::function<void()> change;
        // Change in the sum against the state the previous row left, so the order of the rows
        // matters. The timer counts in whole hundredths (0.456 s gives 45), and the aggro entry of
        // 5 adds just 1 because entries are counted, not their amounts.
        int32_t delta;
    };
    CActorCharacter* imp = Spawn("Imp.character");
    const SChange changes[] = {
        {"timer 0.456 s counts 45", [&] { stats.SetOverTimeTimer(0.456f); }, 45},
        {"attacker 3 of dungeon 2", [&] { stats.SetLastAttacker(3, 2); }, 3 + 3}, // the dungeon from -1 to 2
        {"aggro entry", [&] { stats.AddAggro(*imp, 5); }, 1},
        {"hit, crit, speed and heal",
         [&]
         {
             stats.SetHitModifier(-1, 1);
             stats.SetCritModifier(-1, 1);
             stats.SetSpeedModifier(-1, 1);
             stats.SetHealDOT(-1, 1);
         },
         4},
        {"typed bags of types 1 to 3",
         [&]
         {
             // Three bags for each of three types, one entry apiece, make the 9.
             for (int32_t type = 1; type <= 3; ++type)
             {
                 stats.SetDamageModifier(type, -1, 1);
                 stats.SetResistanceModifier(type, -1, 1);
                 stats.SetDamageDOT(type, -1, 1, false);
             }
         },
         9},
        {"entry 0 is not counted", [&] { stats.SetDamageModifier(0, -1, 1); }, 0},
    };
    for (const SChange& c : changes)
    {
        SCOPED_TRACE(c.what);
        c.change();
        expected += c.delta;
        EXPECT_EQ(stats.GetSyncTerm(), expected);
    }
    NetSyncCrcs sums;
    // The same term goes both into the slot for combat statistics and into the overall one, so a
    // mismatch shows in the total and can be traced to its part.
    stats.AddToSyncChecksum(sums);
    EXPECT_EQ(sums.m_aiValues[NetSyncCrcs::SYNC_COMBAT_STATS], expected);
    EXPECT_EQ(sums.m_aiValues[NetSyncCrcs::SYNC_CRC], expected);
}

TEST_F(CombatStatsTest, TheDistanceIsHorizontal)
{
    CActorCharacter* a = Spawn("Imp.character");
    CActorCharacter* b = Spawn("Imp.character");
    Common::FixedVector3 position = a->GetPosition();
    // A 3-4-5 triangle: 30 along x and 40 along y make 50. If the 900 of height counted, the
    // distance would be above 900.
    position.x += Common::FixedVector3::FromWorld(30.0f);
    position.y -= Common::FixedVector3::FromWorld(40.0f);
    position.z += Common::FixedVector3::FromWorld(900.0f);
    b->SetPosition(position, true);
    EXPECT_EQ(GetCharacterDistance(*a, *b), 50.0f);
    EXPECT_EQ(GetCharacterDistance(*b, *a), 50.0f);
}
} // namespace

namespace
{
using SerialTest::Bytes;

// A unit's combat statistics as the root of a save run of their own.
struct SCombatRecord
{
    // A reference, so reading a record fills the caller's statistics directly; they must outlive
    // this wrapper.
    CCombatStats& m_stats;
    void Serialize(ZorRenderer::Serializer s) { m_stats.Serialize(s); }
};

void PutFloat(Bytes& bytes, float value)
{
    // The float's bits are copied unchanged into an integer, so it goes out through Put32 in the
    // same byte order as the integers.
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    SerialTest::Put32(bytes, bits);
}

void PutName(Bytes& bytes, const std::string& name)
{
    // A name always takes 48 bytes, padded with zeros; a longer one would be cut. The offsets used
    // by the tests below rely on this fixed width.
    for (size_t i = 0; i < 48; ++i)
        bytes.push_back(i < name.size() ? uint8_t(name[i]) : 0);
}

// A bag of 8 int32 slots in the bag form: capacity, the slots as an array, capacity, the used
// flags as an array, the free hint, the count and the empty value 0.
void PutIntBag(Bytes& bytes, int64_t& id, const std::vector<int32_t>& used)
{
    SerialTest::Put32(bytes, 8);
    // Every array has its own id, so a bag uses up two. The counter is passed by reference and
    // runs on through the whole record.
    SerialTest::Put64(bytes, uint64_t(id++));
    for (size_t slot = 0; slot < 8; ++slot)
        SerialTest::Put32(bytes, slot < used.size() ? uint32_t(used[slot]) : 0);
    SerialTest::Put32(bytes, 8);
    SerialTest::Put64(bytes, uint64_t(id++));
    for (size_t slot = 0; slot < 8; ++slot)
        bytes.push_back(slot < used.size() ? 1 : 0);
    // The used slots are filled from 0 without gaps, so the free hint equals the count. A bag with
    // a hole or with all 8 slots taken could not be described by this helper.
    SerialTest::Put32(bytes, uint32_t(used.size()));
    SerialTest::Put32(bytes, uint32_t(used.size()));
    SerialTest::Put32(bytes, 0);
}

void PutDOT(Bytes& bytes, int32_t damage, bool removeAfterTick)
{
    SerialTest::Put32(bytes, 0);
    SerialTest::Put32(bytes, uint32_t(damage));
    // The flag is one byte followed by three zeros, which brings an entry to 12 bytes.
    bytes.insert(bytes.end(), {uint8_t(removeAfterTick ? 1 : 0), 0, 0, 0});
}

void PutDOTBag(Bytes& bytes, int64_t& id, const std::vector<std::pair<int32_t, bool>>& used)
{
    // Same form as PutIntBag with 12-byte entries, including the empty value at the end, which is
    // a whole entry here rather than a single number.
    SerialTest::Put32(bytes, 8);
    SerialTest::Put64(bytes, uint64_t(id++));
    for (size_t slot = 0; slot < 8; ++slot)
        PutDOT(bytes, slot < used.size() ? used[slot].first : 0, slot < used.size() && used[slot].second);
    SerialTest::Put32(bytes, 8);
    SerialTest::Put64(bytes, uint64_t(id++));
    for (size_t slot = 0; slot < 8; ++slot)
        bytes.push_back(slot < used.size() ? 1 : 0);
    SerialTest::Put32(bytes, uint32_t(used.size()));
    SerialTest::Put32(bytes, uint32_t(used.size()));
    PutDOT(bytes, 0, false);
}

class CombatStatsSaveTest : public CombatStatsTest
{
protected:
    // Puts something different in most parts of the record, so fields written in the wrong order
    // would change the bytes.
    void SetUp() override
    {
        CombatStatsTest::SetUp();
        m_pWarrior = Spawn("Warrior.character");
        m_pImp = Spawn("Imp.character");
        ASSERT_NE(m_pImp, nullptr);
        CCombatStats& stats = Stats();
        // The armour's heal, the bleed and the stoneskin of the sheet (the sword's same bleed adds
        // nothing) and the aggression skill of every monster.
        ASSERT_EQ(stats.GetSkills().Count(), 4);
        stats.SetLastAttacker(m_pImp->GetId(), 1);
        stats.SetHitModifier(-1, 7);
        stats.SetDamageDOT(EDamageType::Poison, -1, 4, true);
        // The argument is the skill's position, so this cools down the first skill, the armour's
        // heal.
        stats.StartCooldown(0);
        // Chosen to stay below a second after the update: 0.25 + 0.5 = 0.75. A tick would remove
        // the poison entry, which is flagged for removal, and the saved record would lack it.
        stats.SetOverTimeTimer(0.25f);
        stats.AddAggro(*m_pImp, 33);
        stats.Update(500.0f); // the cooldown has run 0.5 s, the timer 0.75 s
    }
    CCombatStats& Stats() { return *m_pWarrior->GetCombatStats(); }
    Bytes Written(CCombatStats& stats)
    {
        SCombatRecord record{stats};
        return SerialTest::WriteBytes(record);
    }
    // Returns whether the record was accepted; a refused one gives false.
    bool Read(CCombatStats& stats, const Bytes& bytes)
    {
        SCombatRecord record{stats};
        return SerialTest::ReadBytes(record, bytes);
    }
    // The offset of the first cooldown's position in the record.
    static constexpr size_t kCooldownPosition = 2 + 16 + 16 + 4 + 4 + 2 + 1 + 4 + 4 * 48 + 4 + 4;

    CActorCharacter* m_pWarrior = nullptr;
    CActorCharacter* m_pImp = nullptr;
};

TEST_F(CombatStatsSaveTest, TheRecordHasItsFieldsInOrderAndReadsBackToTheSameBytes)
{
    CCombatStats& stats = Stats();
    Bytes expected;
    SerialTest::Put(expected, m_pWarrior->GetId(), 2);
    // One value for each damage type from 0 to 3, with the sword's 30 at physical.
    for (const uint32_t damage : {0u, 30u, 0u, 0u})
        SerialTest::Put32(expected, damage);
    // These are percentages taken, not resistances: 75 stands for the armour's 25 physical.
    for (const uint32_t taken : {100u, 75u, 90u, 95u})
        SerialTest::Put32(expected, taken);
    PutFloat(expected, 1.5f);
    SerialTest::Put32(expected, 120);
    SerialTest::Put(expected, m_pImp->GetId(), 2);
    expected.push_back(1);
    SerialTest::Put32(expected, 4);
    PutName(expected, "Heal.skill");
    PutName(expected, "Bleed.skill");
    PutName(expected, "Stoneskin.skill");
    PutName(expected, "SkillAgressHit.skill");
    // One cooldown follows: the time it has run, then the position of its skill in the list above.
    // The reader therefore needs the skills first.
    SerialTest::Put32(expected, 1);
    PutFloat(expected, 0.5f);
    SerialTest::Put32(expected, 0);
    PutFloat(expected, 0.75f);
    // Array ids start at 1. The four plain bags use 8 and the twelve typed ones 24, so the aggro
    // list at the end gets 33.
    int64_t id = 1;
    PutIntBag(expected, id, {7});
    for (int bag = 0; bag < 3; ++bag)
        PutIntBag(expected, id, {});
    // Type 0 is saved like the others, though the sync sum leaves it out.
    for (int type = 0; type < 4; ++type)
    {
        PutIntBag(expected, id, {});
        PutIntBag(expected, id, {});
        PutDOTBag(expected, id,
                  type == EDamageType::Poison ? std::vector<std::pair<int32_t, bool>>{{4, true}}
                                              : std::vector<std::pair<int32_t, bool>>{});
    }
    SerialTest::Put32(expected, 1);
    SerialTest::Put64(expected, uint64_t(id));
    SerialTest::Put(expected, m_pImp->GetId(), 2);
    SerialTest::Put32(expected, 33);
    const Bytes written = Written(stats);
    EXPECT_EQ(written, expected);

    // Read into fresh statistics of the same unit: the same bytes again; a skill with a cooldown
    // entry is cooling down again (the game goes on as saved), the others are not, and none has
    // an fx.
    CCombatStats read(World(), *m_pWarrior);
    ASSERT_TRUE(Read(read, written));
    // Writing again compares every saved field at once, the ones without a check of their own
    // below included.
    EXPECT_EQ(Written(read), written);
    ASSERT_EQ(read.GetSkills().Count(), 4);
    EXPECT_TRUE(read.GetSkills()[0]->IsCoolingDown());
    EXPECT_FALSE(read.GetSkills()[1]->IsCoolingDown());
    EXPECT_EQ(read.GetSkills()[0]->GetFxId(), 0);
    ASSERT_EQ(read.GetCooldowns().Count(), 1);
    // The cooldown must point at the skill object just created by the read, and not at the one in
    // the statistics that were saved.
    EXPECT_EQ(read.GetCooldowns()[0].m_pSkill, read.GetSkills()[0]);
    EXPECT_TRUE(read.IsSkillCoolingDown("Heal"));
    EXPECT_EQ(read.GetSyncTerm(), stats.GetSyncTerm());
}

TEST_F(CombatStatsSaveTest, ASkillWhoseSheetIsGoneIsDroppedWithItsCooldowns)
{
    Bytes bytes = Written(Stats());
    // Steps back from the first cooldown's position over the time run, the cooldown count and the
    // four 48-byte names, landing on the first name at byte 49. Another skill on the warrior would
    // move all of this.
    const size_t heal = kCooldownPosition - 4 - 4 - 4 * 48;
    const std::string gone = "Gone.skill";
    // The whole field is zeroed first, so no tail of the old name could survive behind a shorter
    // new one.
    std::fill(bytes.begin() + long(heal), bytes.begin() + long(heal + 48), 0);
    std::copy(gone.begin(), gone.end(), bytes.begin() + long(heal));
    CCombatStats read(World(), *m_pWarrior);
    m_log.Clear();
    // A sheet that no longer exists does not make the record bad: the read succeeds with the other
    // three skills. The only cooldown belonged to position 0, the dropped skill, so none is left.
    ASSERT_TRUE(Read(read, bytes));
    ASSERT_EQ(read.GetSkills().Count(), 3);
    EXPECT_EQ(read.GetCooldowns().Count(), 0);
    EXPECT_TRUE(m_log.Contains("skill Gone.skill no longer exists, dropped with its cooldowns"));
}

TEST_F(CombatStatsSaveTest, BadRecordsAreRefused)
{
    const Bytes good = Written(Stats());
    struct SCase
    {
        const char* what;
        // Edits the bytes in place, each in one spot, so the refusal can be put down to that
        // change.
        std::function<void(Bytes&)> damage;
    };
    // With four skills the valid positions are 0 to 3, so 4 is the first one outside. The 0x7F
    // goes into the second byte of the skill count and raises it beyond 32000, far more names than
    // the stream holds.
    const SCase cases[] = {
        {"a cooldown position past the skills", [](Bytes& b) { b[kCooldownPosition] = 4; }},
        {"a negative cooldown position",
         [](Bytes& b) { std::fill_n(b.begin() + long(kCooldownPosition), 4, 0xFF); }},
        {"another unit's id", [](Bytes& b) { b[0] ^= 0x40; }},
        {"a skill count past the stream", [](Bytes& b) { b[2 + 16 + 16 + 4 + 4 + 2 + 1 + 1] = 0x7F; }},
        {"a cut stream", [](Bytes& b) { b.resize(b.size() - 3); }},
        {"a bag count that disagrees with its flags",
         [](Bytes& b)
         {
             // Walks from the cooldown's position over that field, the timer and the first bag's
             // capacity, id, 8 slots, capacity, id, 8 flags and free hint. The bag has one used
             // flag, so a count of 2 contradicts it.
             const size_t count = kCooldownPosition + 4 + 4 + 4 + 8 + 32 + 4 + 8 + 8 + 4;
             b[count] = 2;
         }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new copy for each case, so the damage of one does not carry over into the next.
        Bytes bytes = good;
        c.damage(bytes);
        CCombatStats read(World(), *m_pWarrior);
        // Only the refusal is checked; what a failed read leaves in the statistics is not, and
        // they are built anew for each case.
        EXPECT_FALSE(Read(read, bytes));
    }
}
} // namespace
