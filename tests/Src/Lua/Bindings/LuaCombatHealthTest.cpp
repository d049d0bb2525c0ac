// The health, attack and roll script functions on the room-build fixture's world: health reads
// and writes with their truncated ids, the attack values, the hit and critical rolls against a
// shadow of the shared generator (one word each), attacks and spells with their draws, the reach
// of units and props past walls, enemies, combat scripts and the last attacker.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Common/Math/FixedVector3.h"
#include "Common/Random.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Session/WorldRules.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Database/Sheets/DataSheet_Model.h"
#include "Src/Game/Profile.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"

using namespace Gnar;

namespace
{
// Fixture for tests that drive the script functions by text: a helper places a unit on a cell, a
// call is written as Lua source with "@" for the unit's id, and the answer is compared as a
// string. Tests that involve chance peek at the generator's next word first, so the expected
// outcome is computed and not guessed.
class LuaCombatHealthTest : public LuaTest::CLuaWorldTest
{
protected:
    void SetUp() override
    {
        CLuaWorldTest::SetUp();
        SetOpenGrid(12);
        DefineJoin();
    }

    // A unit of the sheet holding its weapon, on the centre of the cell.
    CActorCharacter* Unit(const char* sheet, int32_t x, int32_t y, int8_t parent = kDungeon)
    {
        // The cell goes in as an index here and again as a position below, so the unit ends on the
        // centre from which the reach tests measure their distances.
        CActorCharacter* unit = World().SpawnCharacter(parent, Index(x, y), sheet, kDungeon, 0, 1);
        EXPECT_NE(unit, nullptr) << sheet;
        // EXPECT_NE does not leave the function, so without this guard a failed spawn would
        // dereference null here. The caller still receives the null pointer.
        if (unit)
            unit->SetPosition(Grid().CellToPosition(x, y), true);
        return unit;
    }
    // A unit whose attack range is 0: the imp sheet of this test's databases fights in melee.
    CActorCharacter* Melee(int32_t x, int32_t y)
    {
        // This writes to the sheet in the database, not to one unit, so other imps of the same
        // test share the range of 0. It is set before the spawn so that the new unit starts with
        // it.
        GetSheet<CDataSheet_Character>(&m_manager, "Imp.character")->Range = 0;
        return Unit("Imp.character", x, y);
    }
    static std::string Id(const CActorCharacter* unit) { return std::to_string(unit->GetId()); }
    // A call ("@" for the unit) and the text of what it answers.
    struct SCall
    {
        std::string call;
        std::string result;
    };
    void ExpectResults(const std::vector<SCall>& calls, const CActorCharacter* unit)
    {
        // The calls run in order on one world, so a call that changes something is seen by the
        // ones after it.
        for (const SCall& c : calls)
        {
            SCOPED_TRACE(c.call);
            EXPECT_EQ(Lua(With(c.call, unit)), c.result);
        }
    }
    // The call with every "@" replaced by the unit's id.
    std::string With(std::string call, const CActorCharacter* unit)
    {
        // Each pass searches from the start again. It ends because an id is plain digits and
        // cannot bring in a new "@". A call without "@" never touches the unit, so null may be
        // passed for it.
        for (size_t at = call.find('@'); at != std::string::npos; at = call.find('@'))
            call.replace(at, 1, Id(unit));
        return call;
    }
    // The roll of 0..99 the shared generator gives next: the next word of its state (a spent
    // state is regenerated first by drawing a word the test throws away).
    int32_t NextRoll()
    {
        // Peeks without drawing, so the script call that follows receives the very word read here.
        // On a spent state this does draw one word, which is why it has to run before Mark(), or
        // that word would be counted against the call.
        Common::CRandom& live = World().GetRandom();
        if (live.GetIndex() >= Common::CRandom::kWords)
            live.Rand32();
        // The remainder is taken unsigned, which keeps it within 0..99 even for words with the top
        // bit set. The cast then lets it be compared with signed precisions and chances.
        return static_cast<int32_t>(live.GetState()[live.GetIndex()] % 100u);
    }
    // Words drawn from the shared generator since the mark.
    struct SDraws
    {
        Common::CRandom* m_pRandom;
        int m_iIndex;
        int Since() const
        {
            // Adding kWords before the remainder handles an index that started over. A mark on a
            // spent state (index kWords) followed by one draw leaves index 1: 1 - kWords + kWords
            // = 1. A full round of kWords draws would read as 0, so this suits small counts.
            const int now = m_pRandom->GetIndex();
            return (now - m_iIndex + Common::CRandom::kWords) % Common::CRandom::kWords;
        }
    };
    // Holds a pointer to the live generator and a copy of its index, so Since() can be asked after
    // the call under test.
    SDraws Mark() { return {&World().GetRandom(), World().GetRandom().GetIndex()}; }
    // The hit modifier that makes the precision p (the base is the configuration's).
    static int32_t HitFor(int32_t precision) { return precision - GetWorldRules().m_iBasePrecision; }
    // Open ground of 12 x 12 with a wall on column 5 from row 0 to row 8.
    static std::string WallGrid()
    {
        std::string text;
        // Each row is 5 + 1 + 6 = 12 cells. Rows 9 to 11 have no wall, which gives units on row 10
        // a clear line across column 5.
        for (int y = 0; y < 12; ++y)
            text += std::string(5, '.') + (y <= 8 ? "#" : ".") + std::string(6, '.') + "\n";
        return text;
    }
    static std::string Float(float value)
    {
        char text[32];
        // "%.14g" is Lua's usual number format. Widening the float to double first keeps its
        // single-precision error visible: 1.0f / 3.0f prints as 0.33333334326744, which a result
        // computed in double would not match.
        std::snprintf(text, sizeof(text), "%.14g", double(value));
        return text;
    }
};

TEST_F(LuaCombatHealthTest, HealthReadsTruncateTheIdAndAbsentUnitsGiveTheirDefaults)
{
    CActorCharacter* imp = Unit("Imp.character", 3, 3);
    // 60 of the sheet's 120 makes the fraction below exactly 0.5.
    imp->GetData().m_iHealth = 60;
    // Lua does the sum before the call, so "@ + 65536" reaches the unit only if the id is cut to
    // 16 bits, and "@ + 0.9" only if the fraction is dropped. 4242 is an id without a unit. The
    // select('#') form counts returned values, here none.
    ExpectResults(
        {
            {"dkGetHealth(@)", "60"},
            {"dkGetHealth(@ + 0.9)", "60"},
            {"dkGetHealth(@ + 65536)", "60"},
            {"dkGetMaxHealth(@ + 0.9)", "120"},
            {"dkGetPercentHealth(@ + 0.9)", "0.5"},
            {"dkGetHealth(4242)", "-1"},
            {"dkGetMaxHealth(4242)", "-1"},
            {"dkGetPercentHealth(4242)", "0"},
            {"dkAdjustHealth(4242, 5)", "-1"},
            {"dkGetAttackRange(4242)", "0"},
            {"dkGetAttackSpeed(4242)", "1"},
            {"dkGetDamage(4242, 1)", "1"},
            {"dkGetDamageResistance(4242, 1)", "1"},
            {"J(dkGetMainDamageType(4242))", "0,0"},
            {"dkApplyAttack(4242, 4243, 10, 1, false)", "0"},
            {"dkSpellAttack(4242, 1, 10, 4243)", "0"},
            {"dkCanPerformAttack(4242, @)", "false"},
            {"dkCanPerformAttack(@, 4242)", "false"},
            {"dkAreEnemies(@, 4242)", "false"},
            {"dkGetCombatScript(4242, 'Attack')", "AttackDefault"},
            {"select('#', dkSetMaxHealth(4242, 5))", "0"},
        },
        imp);
    // The rounding functions round the id.
    EXPECT_EQ(Lua(With("dkGetDamage(@ + 0.9, 1)", imp)), "1");
    // An absent unit is an ordinary case with a default answer and raises no message, unlike a
    // wrong argument list.
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaCombatHealthTest, PercentHealthIsAFractionAndNoMaximumGivesZero)
{
    CActorCharacter* imp = Unit("Imp.character", 3, 3);
    struct SCase
    {
        int32_t health;
        int32_t maximum;
        std::string result;
    };
    // Zero health and a missing maximum both give 0. The last two cases have health left but a
    // maximum of 0 or below, where a plain division would give infinity or a negative fraction.
    const SCase kCases[] = {
        {120, 120, "1"}, {1, 3, Float(1.0f / 3.0f)}, {0, 120, "0"}, {5, 0, "0"}, {5, -10, "0"},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.maximum);
        // Both fields are written directly, because going through the script functions could clamp
        // or refill the values the case needs.
        imp->GetData().m_iHealth = c.health;
        imp->GetData().m_iMaxHealth = c.maximum;
        EXPECT_EQ(Lua(With("dkGetPercentHealth(@)", imp)), c.result);
    }
}

TEST_F(LuaCombatHealthTest, TheThirdArgumentCountsOnlyWhenExactlyThreeAreGiven)
{
    CActorCharacter* imp = Unit("Imp.character", 3, 3);
    struct SCase
    {
        std::string call;
        int32_t health;
        int32_t maximum;
    };
    // Health starts at 100 of 120 in each case.
    const SCase kCases[] = {
        {"dkSetMaxHealth(@, 50, false)", 100, 50},  {"dkSetMaxHealth(@, 50, nil)", 100, 50},
        {"dkSetMaxHealth(@, 200)", 200, 200},       {"dkSetMaxHealth(@, 200, true)", 200, 200},
        {"dkSetMaxHealth(@, 200, 0)", 200, 200},    {"dkSetMaxHealth(@, 300, false, 1)", 300, 300},
        {"dkSetMaxHealth(@ + 0.6, 300)", 100, 120},
    };
    // Without a counted third argument the health is filled to the new maximum. With false or nil
    // it stays at 100, even above a maximum of 50. An explicit nil counts because three arguments
    // were passed, 0 is true in Lua, and a fourth argument makes the false ignored. "@ + 0.6"
    // rounds to the next id, so the unit is unchanged.
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.call);
        imp->GetData().m_iHealth = 100;
        imp->GetData().m_iMaxHealth = 120;
        Run(With(c.call, imp));
        EXPECT_EQ(imp->GetHealth(), c.health);
        EXPECT_EQ(imp->GetMaxHealth(), c.maximum);
    }
    // The call with four arguments is accepted without a message too.
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaCombatHealthTest, AdjustingHealthClampsTruncatesAndShowsUnlessTold)
{
    CActorCharacter* imp = Unit("Imp.character", 3, 3);
    struct SCase
    {
        std::string call;
        std::string result;
        bool shown;
    };
    // Health starts at 100 of 120 in each case.
    const SCase kCases[] = {
        {"dkAdjustHealth(@, -30)", "70", true},
        {"dkAdjustHealth(@, -30.9)", "70", true},
        {"dkAdjustHealth(@, 50)", "120", true},
        {"dkAdjustHealth(@, -10, false)", "90", false},
        {"dkAdjustHealth(@, -10, nil)", "90", false},
        {"dkAdjustHealth(@, -10, false, 1)", "90", true},
        {"dkAdjustHealth(@ + 0.9, 5, true)", "105", true},
    };
    // 100 - 30.9 gives 70 because the amount is cut to -30 before it is added, and 100 + 50 stops
    // at the maximum of 120. The false hides the text only as the last of exactly three arguments:
    // with a fourth one the text shows again.
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.call);
        imp->GetData().m_iHealth = 100;
        // Cleared for each case, so that a text found afterwards comes from this call.
        m_host.m_kTexts.clear();
        EXPECT_EQ(Lua(With(c.call, imp)), c.result);
        // The answer has to be the health actually stored, not just the computed sum.
        EXPECT_EQ(imp->GetHealth(), std::stoi(c.result));
        EXPECT_EQ(!m_host.m_kTexts.empty(), c.shown);
    }
}

TEST_F(LuaCombatHealthTest, AttackValuesComeFromTheCombatStatistics)
{
    CActorCharacter* warrior = Unit("Warrior.character", 3, 3);
    // A reference into the unit's own statistics, so the changes below are what the script
    // functions read.
    CCombatStats& stats = *warrior->GetCombatStats();
    stats.SetSpeedModifier(-1, 20);
    // Resistance is answered as the percentage of damage still taken: 100 - 10 of the armour - 30
    // = 60. Magic has no modifier here and stays at 100 - 5 = 95.
    stats.SetResistanceModifier(EDamageType::Poison, -1, 30);
    stats.SetBaseDamage(EDamageType::Poison, 40);
    // The modifier is a percentage on top of the base: 40 * 150 / 100 = 60.
    stats.SetDamageModifier(EDamageType::Poison, -1, 50);
    // "@ + 0.9" still finds the warrior in dkGetDamageResistance, which drops the fraction, while
    // dkGetDamage rounds the id.
    ExpectResults(
        {
            {"dkGetAttackRange(@)", "120"},
            // The sword's 1.5 s, 20 % faster, in single precision.
            {"dkGetAttackSpeed(@)", Float(1.5f * 80.0f / 100.0f)},
            // The sword's 30; 40 of poison, 50 % more.
            {"dkGetDamage(@, 1)", "30"},
            {"dkGetDamage(@, 2)", "60"},
            // The armour's 10 of poison and 30 more resisted; 5 of magic.
            {"dkGetDamageResistance(@, 2)", "60"},
            {"dkGetDamageResistance(@ + 0.9, 3)", "95"},
        },
        warrior);
    // The types run from 1 to 3, so 4 is the first one past the end. Clearing first makes the
    // comparison below cover just this call.
    m_asserts.Clear();
    EXPECT_EQ(Lua(With("dkGetDamage(@, 4)", warrior)), "0");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Damage Type out of range"});
}

TEST_F(LuaCombatHealthTest, TheMainDamageTypeIsTheStrongestAndTheLowerOnATie)
{
    CActorCharacter* warrior = Unit("Warrior.character", 3, 3);
    CCombatStats& stats = *warrior->GetCombatStats();
    struct SCase
    {
        int32_t physical;
        int32_t poison;
        int32_t magical;
        std::string result;
    };
    // The pair reads type, then damage. A type has to beat the best so far, starting from type 0
    // with damage 0. So 7 against 7 stays with type 2, and all zeros or a lone -5 leave "0,0".
    const SCase kCases[] = {
        {30, 5, 0, "1,30"}, {0, 0, 0, "0,0"}, {0, 7, 7, "2,7"}, {4, 4, 9, "3,9"}, {-5, 0, 0, "0,0"},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.result);
        // All three bases are set in every case, because the sword's own physical damage would
        // otherwise win over the small values used here.
        stats.SetBaseDamage(EDamageType::Physical, c.physical);
        stats.SetBaseDamage(EDamageType::Poison, c.poison);
        stats.SetBaseDamage(EDamageType::Magical, c.magical);
        EXPECT_EQ(Lua(With("J(dkGetMainDamageType(@))", warrior)), c.result);
    }
}

TEST_F(LuaCombatHealthTest, AMissIsARollAbovePrecisionAndEachTestTakesExactlyOneWord)
{
    CActorCharacter* warrior = Unit("Warrior.character", 3, 3);
    CCombatStats& stats = *warrior->GetCombatStats();
    // The values sit around the edges: at 0 just a roll of 0 hits, at 98 just a 99 misses, and
    // from 99 up no roll can exceed the precision.
    for (const int32_t precision : {0, 50, 98, 99, 150})
    {
        SCOPED_TRACE(precision);
        // The returned slot is needed to take the modifier off again. Left in place, it would add
        // to the one of the next round and the assertion on the precision would fail.
        const int32_t slot = stats.SetHitModifier(-1, HitFor(precision));
        ASSERT_EQ(stats.GetPrecision(), precision);
        int32_t misses = 0;
        for (int call = 0; call < 300; ++call)
        {
            // The roll is peeked before the mark, since peeking may itself draw a word when the
            // state is spent.
            const int32_t roll = NextRoll();
            const SDraws draws = Mark();
            const bool missed = Lua(With("dkTestMiss(@)", warrior)) == "true";
            ASSERT_EQ(draws.Since(), 1);
            // The comparison is strict: a roll equal to the precision still hits.
            ASSERT_EQ(missed, roll > precision) << "roll " << roll;
            misses += missed ? 1 : 0;
        }
        if (precision >= 99)
        {
            EXPECT_EQ(misses, 0);
        }
        stats.RemoveHitModifier(slot);
    }
    // A precision of 98 misses on a 99 alone: find one in the stream.
    const int32_t slot = stats.SetHitModifier(-1, HitFor(98));
    // Each dkTestMiss draws the word that was just peeked, which is what moves the loop on. When
    // it stops, the 99 has been seen but not drawn, so the next call is the one that gets it.
    while (NextRoll() != 99)
        EXPECT_EQ(Lua(With("dkTestMiss(@)", warrior)), "false");
    EXPECT_EQ(Lua(With("dkTestMiss(@)", warrior)), "true");
    stats.RemoveHitModifier(slot);
    // No unit: a miss, without a draw.
    const SDraws draws = Mark();
    EXPECT_EQ(Lua("dkTestMiss(4242)"), "true");
    EXPECT_EQ(Lua("dkTestCritic(4242)"), "false");
    // Covers both calls above: the absent unit is settled before the generator is touched, so the
    // stream stays the same for later rolls.
    EXPECT_EQ(draws.Since(), 0);
}

TEST_F(LuaCombatHealthTest, ACriticalIsARollBelowTheChanceAndLogsBoth)
{
    CActorCharacter* warrior = Unit("Warrior.character", 3, 3);
    CCombatStats& stats = *warrior->GetCombatStats();
    const int32_t base = GetWorldRules().m_iBaseCriticalChance;
    for (const int32_t chance : {0, 5, 60, 100})
    {
        SCOPED_TRACE(chance);
        // The modifier is relative to the configured base chance, so the difference makes the
        // total exactly the chance of this round.
        const int32_t slot = stats.SetCritModifier(-1, chance - base);
        ASSERT_EQ(stats.GetCriticalChance(), chance);
        for (int call = 0; call < 200; ++call)
        {
            const int32_t roll = NextRoll();
            const SDraws draws = Mark();
            // Emptied before the call because the whole log is compared below, and must hold
            // exactly one line.
            m_log.Clear();
            const std::string critical = Lua(With("dkTestCritic(@ + 0.5)", warrior));
            ASSERT_EQ(draws.Since(), 1);
            // Strictly below: a chance of 5 is met by rolls 0 to 4, five in a hundred. Rolls end
            // at 99, so 0 can never succeed and 100 cannot fail.
            ASSERT_EQ(critical, roll < chance ? "true" : "false") << "roll " << roll;
            ASSERT_EQ(m_log.Lines(), std::vector<std::string>{"Crit Chance = " + std::to_string(chance) +
                                                              ", Random = " + std::to_string(roll)});
            if (chance == 0)
            {
                ASSERT_EQ(critical, "false");
            }
            if (chance == 100)
            {
                ASSERT_EQ(critical, "true");
            }
        }
        stats.RemoveCritModifier(slot);
    }
}

TEST_F(LuaCombatHealthTest, AnAttackDrawsOnlyForAKnownAttackerWithoutTheCriticalFlag)
{
    CActorCharacter* warrior = Unit("Warrior.character", 3, 3);
    CActorCharacter* imp = Unit("Imp.character", 4, 3);
    // The warrior always hits: its precision is far above every roll.
    warrior->GetCombatStats()->SetHitModifier(-1, 200);
    // Read from the target so that the expected losses follow the imp's armour instead of
    // repeating a number from its sheet.
    const int32_t taken = imp->GetCombatStats()->GetDamageTakenPercent(EDamageType::Physical);
    const int32_t multiplier = GetWorldRules().m_iCriticalDamageMultiplier;
    struct SCase
    {
        std::string call;
        int draws;
        int32_t loss;
    };
    const std::string w = Id(warrior);
    // The percentage is applied in whole numbers before the critical multiplier, so a fraction is
    // lost first and not multiplied. An absent attacker still deals its damage, but without a
    // draw. dkSpellAttack takes its target last, after the type and the amount.
    const SCase kCases[] = {
        {"dkApplyAttack(" + w + ", @, 20, 1, false)", 1, 20 * taken / 100},
        {"dkApplyAttack(" + w + ", @ + 0.2, 20, 1, true)", 0, 20 * taken / 100 * multiplier},
        {"dkApplyAttack(4242, @, 20, 1, false)", 0, 20 * taken / 100},
        {"dkSpellAttack(" + w + ", 1, 10, @ + 0.9)", 0, 10 * taken / 100},
        {"dkSpellAttack(4242, 1, 10, @)", 0, 10 * taken / 100},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.call);
        // Back to 100 each time, so that a loss is measured alone and earlier cases cannot bring
        // the imp down to zero.
        imp->GetData().m_iHealth = 100;
        const SDraws draws = Mark();
        const std::string health = Lua(With(c.call, imp));
        EXPECT_EQ(draws.Since(), c.draws);
        // Both attack functions answer the health the target has left, not the damage dealt.
        EXPECT_EQ(health, std::to_string(imp->GetHealth()));
        EXPECT_EQ(imp->GetHealth(), 100 - c.loss);
    }
    // The last case came from the absent 4242, so this also shows that such a call leaves the
    // earlier record in place.
    EXPECT_EQ(imp->GetCombatStats()->GetLastAttackerId(), warrior->GetId()) << "the caster is recorded";
}

TEST_F(LuaCombatHealthTest, ReachNeedsOneDungeonAndALineForRangedAttackersOnly)
{
    SetGrid(WallGrid());
    // The radii in the table are worked out from this 50. If the configuration changes, the test
    // stops here instead of failing case by case.
    ASSERT_EQ(World().GetConfig()->ExtraAttackRadius, 50);
    CActorCharacter* melee = Melee(4, 3);
    // On the same cell as the melee unit, so both stand equally far from the target and differ in
    // range and the need for a clear line.
    CActorCharacter* warrior = Unit("Warrior.character", 4, 3);
    CActorCharacter* across = Unit("Imp.character", 6, 3);
    CActorCharacter* lowArcher = Unit("Warrior.character", 4, 10);
    CActorCharacter* below = Unit("Imp.character", 6, 10);
    ASSERT_EQ(melee->GetCombatStats()->GetAttackRange(), 0);
    ASSERT_EQ(warrior->GetCombatStats()->GetAttackRange(), 120);
    struct SCase
    {
        CActorCharacter* attacker;
        CActorCharacter* target;
        float radius;
        bool result;
    };
    // The units stand 200 apart; the reach is 50 + the range + the target's radius.
    const SCase kCases[] = {
        {melee, across, 150.0f, true},    // past the wall, just within
        {melee, across, 149.5f, false},   // just beyond
        {warrior, across, 150.0f, false}, // the wall stops a ranged attacker
        {warrior, across, 30.0f, false},  //
        {lowArcher, below, 30.0f, true},  // a clear line below the wall
        {lowArcher, below, 29.0f, false}, // 50 + 120 + 29 is short of 200
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.attacker->GetId()) + " at radius " + std::to_string(c.radius));
        // Set per case in place of the sheet's radius to put the reach right on the edge. 50 + 0 +
        // 150 = 200 just touches, so equality counts, while 149.5 falls short. For the warrior a
        // radius of 150 gives 320, so only the wall can be the reason for its refusal.
        c.target->GetData().m_fRadius = c.radius;
        EXPECT_EQ(Lua("dkCanPerformAttack(" + Id(c.attacker) + ", " + Id(c.target) + ")"),
                  c.result ? "true" : "false");
    }
    // Units in different dungeons never reach, even on one spot.
    CActorCharacter* elsewhere = World().SpawnCharacter(kDungeon, 0, "Imp.character", 0, 0, 1);
    ASSERT_NE(elsewhere, nullptr);
    ASSERT_NE(elsewhere->GetCurrentDungeon(), melee->GetCurrentDungeon());
    // With the distance down to zero, the differing dungeons are the one reason left to refuse. It
    // is asked in both directions.
    elsewhere->SetPosition(melee->GetPosition(), true);
    EXPECT_EQ(Lua("dkCanPerformAttack(" + Id(melee) + ", " + Id(elsewhere) + ")"), "false");
    EXPECT_EQ(Lua("dkCanPerformAttack(" + Id(elsewhere) + ", " + Id(melee) + ")"), "false");
}

TEST_F(LuaCombatHealthTest, APropIsReachedWithinTheRangeAndFiftyFromCellToCell)
{
    SetGrid(WallGrid());
    ASSERT_EQ(World().GetConfig()->ExtraAttackRadius, 50);
    CActorCharacter* melee = Melee(4, 3);
    CActorCharacter* warrior = Unit("Warrior.character", 4, 3);
    CActorCharacter* lowArcher = Unit("Warrior.character", 4, 10);
    struct SCase
    {
        CActorCharacter* attacker;
        int32_t x;
        int32_t y;
        bool result;
    };
    // Cells lie 100 apart; the melee reach is 50 + 50, the warrior's 50 + 120 + 50.
    const SCase kCases[] = {
        {melee, 3, 3, true},    {melee, 4, 4, true},      {melee, 3, 4, false},   // 141
        {melee, 2, 3, false},   {warrior, 2, 3, true},    {warrior, 2, 5, false}, // 200, 283 > 220
        {warrior, 6, 3, false}, {lowArcher, 6, 10, true}, {lowArcher, 4, 8, true}, {lowArcher, 1, 10, false},
    };
    // A diagonal neighbour is about 141 away, past the melee reach of 100. The warrior's 220
    // covers two cells (200), but not three (300) nor two each way (283). At 6,3 the distance
    // would do and the wall refuses.
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.attacker->GetId()) + " at " + std::to_string(c.x) + "," +
                     std::to_string(c.y));
        // The script answers the new prop's id as text, which goes straight into the next call.
        // "0" means that none was created.
        const std::string prop = Call("dkCreateProp('Crate', 1, %d, 0)", Index(c.x, c.y));
        ASSERT_NE(prop, "0");
        EXPECT_EQ(Lua("dkCanPerformAttackProp(" + Id(c.attacker) + ", 1, " + prop + ")"),
                  c.result ? "true" : "false");
    }
    EXPECT_TRUE(m_asserts.Messages().empty());
    // An unknown prop or unit: false; a dungeon outside the world: its message as well.
    const std::string prop = Call("dkCreateProp('Crate', 1, %d, 0)", Index(3, 3));
    EXPECT_EQ(Lua("dkCanPerformAttackProp(" + Id(melee) + ", 1, 4242)"), "false");
    EXPECT_EQ(Lua("dkCanPerformAttackProp(4242, 1, " + prop + ")"), "false");
    EXPECT_TRUE(m_asserts.Messages().empty());
    // Unit and prop both exist here, so the message can only come from the dungeon number, one
    // below the range and one above it.
    for (const char* dungeon : {"-1", "300"})
    {
        SCOPED_TRACE(dungeon);
        m_asserts.Clear();
        EXPECT_EQ(Lua("dkCanPerformAttackProp(" + Id(melee) + ", " + dungeon + ", " + prop + ")"), "false");
        EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"TArray Index out of range"});
    }
}

TEST_F(LuaCombatHealthTest, EnemiesAreUnitsOfTwoTeams)
{
    CActorCharacter* ours = Unit("Imp.character", 3, 3);
    CActorCharacter* mate = Unit("Warrior.character", 4, 3);
    // The last argument is the parent, which places this unit on another team although it stands
    // in the same dungeon as the others.
    CActorCharacter* theirs = Unit("Warrior.character", 5, 3, 2);
    ASSERT_NE(ours->GetTeam(), theirs->GetTeam());
    EXPECT_EQ(Lua("dkAreEnemies(" + Id(ours) + ", " + Id(mate) + ")"), "false");
    EXPECT_EQ(Lua("dkAreEnemies(" + Id(ours) + ", " + Id(theirs) + ")"), "true");
    EXPECT_EQ(Lua("dkAreEnemies(" + Id(theirs) + ", " + Id(ours) + ")"), "true");
    // Changing the team alone turns the answer around, so it is read at the time of the call and
    // not fixed at the spawn.
    theirs->SetTeam(ours->GetTeam());
    EXPECT_EQ(Lua("dkAreEnemies(" + Id(ours) + ", " + Id(theirs) + ")"), "false");
}

TEST_F(LuaCombatHealthTest, TheCombatScriptIsTheFirstAttackOfTheNameInTheSheetsOwnEntry)
{
    CActorCharacter* imp = Unit("Imp.character", 3, 3);
    CActorCharacter* warrior = Unit("Warrior.character", 4, 3);
    CActorCharacter* knight = Unit("Knight.character", 5, 3);
    // Levels count from 0, so 2 selects the third armour entry.
    knight->SetArmorLevel(2, false);
    // This machine's profile shows the knight's third armour as the imp's body: the rules still
    // read the knight sheet's own third entry.
    CProfile profile(&m_manager);
    ModelReplacements replacements;
    replacements.Set(GetSheet<CDataSheet_Character>(&m_manager, "Knight.character"),
                     GetSheet<CDataSheet_Model>(&m_manager, "Imp.model"));
    profile.SetModelReplacements(replacements);
    // The host lets the profile go before it is gone, also when a check below stops the test.
    struct SShown
    {
        // Declared after the profile, so it is destroyed before it. A failing ASSERT returns from
        // the test early, and this destructor then still clears the pointer before the profile's
        // storage ends.
        SessionTest::CTestHost& host;
        ~SShown() { host.m_pProfile = nullptr; }
    } shown{m_host};
    m_host.m_pProfile = &profile;
    // Confirms that the replacement is in effect. Without it, the knight's cases below would pass
    // without testing anything about replaced models.
    ASSERT_STREQ(knight->GetModelSheet()->GetName(), "Imp.model");
    const std::string i = Id(imp);
    const std::string w = Id(warrior);
    const std::string k = Id(knight);
    // Names are matched by case, so 'attack' finds nothing. Unknown and empty names fall back to
    // AttackDefault, while the knight's 'Bash' answers nil and not the fallback. The ids are
    // already in the text, so no unit is passed.
    ExpectResults(
        {
            {"dkGetCombatScript(" + i + ", 'Attack')", "AttackClaws"},
            {"dkGetCombatScript(" + w + ", 'Attack')", "AttackSword"},
            {"dkGetCombatScript(" + w + ", 'Shoot')", "AttackBow"},
            {"dkGetCombatScript(" + w + ", 'attack')", "AttackDefault"},
            {"dkGetCombatScript(" + w + ", 'Fly')", "AttackDefault"},
            {"dkGetCombatScript(" + w + ", '')", "AttackDefault"},
            {"dkGetCombatScript(" + k + ", 'Attack')", "AttackSword"},
            {"dkGetCombatScript(" + k + ", 'Bash')", "nil"},
            {"dkGetCombatScript(" + w + ", 'Bash')", "AttackDefault"},
        },
        nullptr);
    EXPECT_TRUE(m_asserts.Messages().empty());
    // A table in place of the name gives the same fallback as an unknown name, but with a message.
    EXPECT_EQ(Lua("dkGetCombatScript(" + w + ", {})"), "AttackDefault");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkGetCombatScript: Bad Arguments"});
}

TEST_F(LuaCombatHealthTest, TheLastAttackerIsRecordedWhenBothExist)
{
    CActorCharacter* imp = Unit("Imp.character", 3, 3);
    CActorCharacter* theirs = Unit("Warrior.character", 5, 3, 2);
    CCombatStats& stats = *imp->GetCombatStats();
    // The attacker does not exist, so the record keeps its empty state: id 0 and no dungeon.
    Run("dkSetLastHitCharacter(" + Id(imp) + ", 4242)");
    EXPECT_EQ(stats.GetLastAttackerId(), 0);
    EXPECT_EQ(stats.GetLastAttackerDungeon(), CCombatStats::kNoDungeon);
    Run("dkSetLastHitCharacter(" + Id(imp) + ", " + Id(theirs) + ")");
    EXPECT_EQ(stats.GetLastAttackerId(), theirs->GetId());
    // This 2 is the parent given when the attacker was spawned.
    EXPECT_EQ(stats.GetLastAttackerDungeon(), 2);
    EXPECT_EQ(Lua("select('#', dkSetLastHitCharacter(4242, " + Id(theirs) + "))"), "0");
}

TEST_F(LuaCombatHealthTest, BadArgumentsShowTheFunctionsOwnSuffixAndCarryOn)
{
    CActorCharacter* imp = Unit("Imp.character", 3, 3);
    struct SCase
    {
        std::string call;
        std::string message;
        std::string result;
    };
    // The texts differ in the case of "arguments" and are compared exactly. A function goes on
    // with what it was given: dkGetHealth with an extra argument still answers 120, and one
    // without a usable id answers as for an absent unit.
    const SCase kCases[] = {
        {"dkGetHealth()", "dkGetHealth: Bad arguments", "-1"},
        {"dkGetHealth(@, 1)", "dkGetHealth: Bad arguments", "120"},
        {"dkGetMaxHealth('x')", "dkGetMaxHealth: Bad arguments", "-1"},
        {"dkGetPercentHealth({})", "dkGetPercentHealth: Bad arguments", "0"},
        {"select('#', dkSetMaxHealth(@))", "dkSetMaxHealth: Bad arguments", "0"},
        {"dkAdjustHealth(@)", "dkAdjustHealth: Bad arguments", "120"},
        {"dkGetDamageResistance(@)", "dkGetDamageResistance: Bad arguments", "100"},
        {"dkGetAttackRange()", "dkGetAttackRange: Bad Arguments", "0"},
        {"dkGetAttackSpeed(@, 2)", "dkGetAttackSpeed: Bad Arguments", Float(1.2f * 100.0f / 100.0f)},
        {"dkGetDamage(@)", "dkGetDamage: Bad Arguments", "0"},
        {"J(dkGetMainDamageType())", "dkGetMainDamageType: Bad Arguments", "0,0"},
        {"dkApplyAttack(@, @, 0, 1, 1)", "dkApplyAttack: Bad Arguments", "120"},
        {"dkTestMiss()", "dkTestMiss: Bad Arguments", "true"},
        {"dkTestCritic('x')", "dkTestCritic: Bad Arguments", "false"},
        {"dkSpellAttack(@, 1, 0)", "dkSpellAttack: Bad Arguments", "0"},
        {"dkCanPerformAttack(@)", "dkCanPerformAttack: Bad Arguments", "false"},
        {"dkCanPerformAttackProp(@, 1)", "dkCanPerformAttackProp: Bad Arguments", "false"},
        {"dkAreEnemies(@, @, @)", "dkAreEnemies: Bad Arguments", "false"},
        {"dkGetCombatScript(@)", "dkGetCombatScript: Bad Arguments", "AttackDefault"},
        {"select('#', dkSetLastHitCharacter(@))", "dkSetLastHitCharacter: Bad Arguments", "0"},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.call);
        m_asserts.Clear();
        m_log.Clear();
        // Some calls may write health or maximum even with bad arguments, so both are put back for
        // the answers of 120 to hold in any order.
        imp->GetData().m_iHealth = 120;
        imp->GetData().m_iMaxHealth = 120;
        const std::string result = Lua(With(c.call, imp));
        const std::vector<std::string> messages = m_asserts.Messages();
        // ASSERT and not EXPECT, because front() on an empty vector is undefined.
        ASSERT_FALSE(messages.empty());
        // Just the first message is compared, so further ones raised while the call carries on do
        // not fail the case.
        EXPECT_EQ(messages.front(), c.message);
        EXPECT_EQ(result, c.result);
    }
}
} // namespace
