// The modifier, over-time and effect script functions on the room-build fixture's world: the
// bonus-plus-malus rule through every Set and Reset, stable and reused slots, the bag's messages
// for bad slots, damage types out of range that touch nothing, damage and heal over time through
// the once-per-second pass, and effect coroutines started, refreshed and ended from scripts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"
#include "Src/Lua/LuaCoroutine.h"

using namespace Gnar;

namespace
{
// Checks the combat script functions on a single warrior: a script call changes its modifiers,
// over-time entries or effects, and the test reads the outcome from its combat statistics or
// health. Calls are written with "@" for the unit and pass through With or At, which fill in the
// id. Time moves on request: Step resumes the effect coroutines, Tick runs one pass of damage and
// heal over time. A derived fixture adds a script that records what effects receive. Asserted
// messages gather in m_asserts, so exact comparisons clear them first.
class LuaCombatEffectsTest : public LuaTest::CLuaWorldTest
{
protected:
    void SetUp() override
    {
        CLuaWorldTest::SetUp();
        // The grid is laid out before the spawn, which needs its cell, and the scripts are loaded
        // before it too, because the warrior's permanent stoneskin effect runs from its start.
        SetOpenGrid(8);
        RunUnitScripts();
        LoadDataScript("Skills/SkillEffects");
        m_pUnit = World().SpawnCharacter(kDungeon, Index(3, 3), "Warrior.character", kDungeon, 0, 1);
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use m_pUnit without checking it again.
        ASSERT_NE(m_pUnit, nullptr);
        m_id = std::to_string(m_pUnit->GetId());
        // 100 of poison damage reads its modifiers back as percentages.
        Stats().SetBaseDamage(EDamageType::Poison, 100);
        // Each test starts with an empty list, whatever loading and spawning may have reported.
        m_asserts.Clear();
    }
    CCombatStats& Stats() { return *m_pUnit->GetCombatStats(); }
    // The call with every "@" replaced by the unit's id.
    std::string With(std::string call) const
    {
        // The search starts from the front after each replacement. It comes to an end because an
        // id consists of digits and so brings no new "@" into the text.
        for (size_t at = call.find('@'); at != std::string::npos; at = call.find('@'))
            call.replace(at, 1, m_id);
        return call;
    }
    std::string At(const std::string& call) { return Lua(With(call)); }
    // One step of the unit: its effects resume.
    void Step() { m_pUnit->Update(50.0f); }
    // The once-per-second pass of damage and heal over time.
    void Tick()
    {
        // The timer is put just short of a full second, and the 50 ms step carries it over: 0.96 +
        // 0.05 = 1.01. One call thus makes one pass. The statistics are updated alone, so effect
        // coroutines do not resume here.
        Stats().SetOverTimeTimer(0.96f);
        Stats().Update(50.0f);
    }

    // Points at the unit the world spawned; the fixture does not delete it.
    CActorCharacter* m_pUnit = nullptr;
    std::string m_id;
};

// One list of modifiers as scripts reach it: the Set and Reset forms (with "@" for the unit) and
// what the combat statistics make of it.
struct SModifierList
{
    const char* name;
    std::string set;   // "...(<value>, <slot>)" takes the value and optional slot after "@"
    std::string reset; // "...(<slot>)"
    // Gives the net modifier, with the unit's base value taken out, so that an untouched list
    // reads 0 and one set of expected numbers serves the different statistics.
    std::function<int32_t(const CCombatStats&)> read;
};

std::vector<SModifierList> ModifierLists()
{
    // The set and reset texts stop after a comma, ready for the test to add value, slot and
    // bracket. Resistance is read the other way round, since it lowers the damage taken: a bonus
    // of 30 leaves 65 percent, and 95 - 65 = 30. Healing has no total, so its best entry is read,
    // or 0 when the index is negative.
    return {
        {"speed", "dkSetCombatSpeedMod(@, ", "dkResetCombatSpeedMod(@, ",
         [](const CCombatStats& s) { return s.GetSpeedModifier(); }},
        {"hit", "dkSetCombatHitMod(@, ", "dkResetCombatHitMod(@, ",
         [](const CCombatStats& s) { return s.GetPrecision() - 75; }},
        {"critical", "dkSetCombatCritMod(@, ", "dkResetCombatCritMod(@, ",
         [](const CCombatStats& s) { return s.GetCriticalChance() - 5; }},
        {"damage 2", "dkSetCombatDamageMod(2, @, ", "dkResetCombatDamageMod(2, @, ",
         [](const CCombatStats& s) { return s.GetDamage(EDamageType::Poison) - 100; }},
        {"resistance 3", "dkSetCombatResistanceMod(3, @, ", "dkResetCombatResistanceMod(3, @, ",
         [](const CCombatStats& s) { return 95 - s.GetDamageTakenPercent(EDamageType::Magical); }},
        {"heal", "dkSetCombatHealDOT(@, ", "dkResetCombatHealDOT(@, ",
         [](const CCombatStats& s)
         { return s.GetBestHealDOTIndex() < 0 ? 0 : s.GetHealDOT(s.GetBestHealDOTIndex()); }},
    };
}

TEST_F(LuaCombatEffectsTest, ModifiersCountTheirStrongestBonusAndMalusAndSlotsStayTheirs)
{
    // Base precision 75, critical chance 5, magical damage taken 95 (the warrior's 5 of armour).
    ASSERT_EQ(Stats().GetDamageTakenPercent(EDamageType::Magical), 95);
    for (const SModifierList& list : ModifierLists())
    {
        SCOPED_TRACE(list.name);
        // Heal entries do not combine a bonus with a malus: the largest one counts alone. The -10
        // therefore leaves 30 here, where the other lists give 30 - 10 = 20.
        const bool heal = std::string(list.name) == "heal";
        EXPECT_EQ(At(list.set + "20)"), "0");
        EXPECT_EQ(At(list.set + "30)"), "1");
        EXPECT_EQ(list.read(Stats()), 30) << "not 50";
        EXPECT_EQ(At(list.set + "-10)"), "2");
        EXPECT_EQ(list.read(Stats()), heal ? 30 : 20);
        // A slot replaces its value; slot -1 given as the last argument adds.
        EXPECT_EQ(At(list.set + "5, 1)"), "1");
        // Slot 1 fell from 30 to 5, so the 20 in slot 0 is the strongest bonus again: 20 - 10 =
        // 10, and 20 for healing.
        EXPECT_EQ(list.read(Stats()), heal ? 20 : 10);
        EXPECT_EQ(At(list.set + "1, -1)"), "3");
        // Slot 0 outlives the removal of slot 1, and the freed slot is filled next.
        Run(With(list.reset + "1)"));
        EXPECT_EQ(list.read(Stats()), heal ? 20 : 10);
        // Slot 0 still answers to its number after slot 1 was freed, and raising it to 40 gives 40
        // - 10 = 30. Scripts keep slot numbers to reset later, so removing one entry must not
        // shift the others.
        EXPECT_EQ(At(list.set + "40, 0)"), "0");
        EXPECT_EQ(list.read(Stats()), heal ? 40 : 30);
        EXPECT_EQ(At(list.set + "7)"), "1");
        // The slots now hold 40, 7, -10 and 1. Removing each of them without a message shows that
        // the numbers handed out were right, and the list has to read 0 again.
        for (const char* slot : {"0", "1", "2", "3"})
            Run(With(list.reset + slot + ")"));
        EXPECT_EQ(list.read(Stats()), 0);
        EXPECT_TRUE(m_asserts.Messages().empty());
    }
}

// Each list holds one entry of 20 in slot 0 while the bad calls run, so a value written to a wrong
// place would show as something other than 20.
TEST_F(LuaCombatEffectsTest, BadSlotsShowTheBagsMessageAndChangeNothing)
{
    for (const SModifierList& list : ModifierLists())
    {
        SCOPED_TRACE(list.name);
        ASSERT_EQ(At(list.set + "20)"), "0");
        struct SCase
        {
            std::string call;
            std::string message;
        };
        // Setting accepts -1 as "add", so the first negative slot it refuses is -2; resetting has
        // no such meaning and refuses -1 as well. Slot 3 lies within the array but is unused, and
        // 4096 lies beyond it.
        const SCase kCases[] = {
            {list.set + "50, 3)", "Attempting to access a non valid element"},
            {list.set + "50, -2)", "Cannot use a negative index for array"},
            {list.set + "50, 4096)", "index outside of array size"},
            {list.reset + "3)", "No object at this place"},
            {list.reset + "-1)", "Cannot use a negative index for array"},
            {list.reset + "4096)", "index outside of array size"},
        };
        for (const SCase& c : kCases)
        {
            SCOPED_TRACE(c.call);
            m_asserts.Clear();
            Run(With(c.call));
            EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{c.message});
            EXPECT_EQ(list.read(Stats()), 20);
        }
        m_asserts.Clear();
        Run(With(list.reset + "0)"));
        // The first reset takes the last entry. The second finds the bag empty, which has a
        // message of its own, different from the one for an unused slot in a bag that still holds
        // something.
        Run(With(list.reset + "0)"));
        EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Bag is Empty... what are you removing?"});
        m_asserts.Clear();
    }
}

TEST_F(LuaCombatEffectsTest, ADamageTypeOutOfRangeTouchesNoList)
{
    // A base of 100 makes a stray percentage visible: with a base of 0, a modifier of 50 landing
    // in the physical list would not alter the damage.
    Stats().SetBaseDamage(EDamageType::Physical, 100);
    const int32_t damage = Stats().GetDamage(EDamageType::Physical);
    const int32_t taken = Stats().GetDamageTakenPercent(EDamageType::Physical);
    struct SCase
    {
        std::string call;
        std::string result;
    };
    // Scripts count damage types from 1 to 3, so 0 and 4 lie just outside. The set functions still
    // answer 0, which looks like the first slot, so the message alone tells failure from success.
    // The reset functions return no value.
    const SCase kCases[] = {
        {"dkSetCombatDamageMod(0, @, 50)", "0"},
        {"dkSetCombatDamageMod(4, @, 50)", "0"},
        {"dkSetCombatResistanceMod(0, @, 50)", "0"},
        {"dkSetCombatResistanceMod(-1, @, 50, 0)", "0"},
        {"dkSetCombatDamageDOT(0, @, 5, true)", "0"},
        {"dkSetCombatDamageDOT(4, @, 5, true, 0)", "0"},
        {"select('#', dkResetCombatDamageMod(0, @, 0))", "0"},
        {"select('#', dkResetCombatResistanceMod(4, @, 0))", "0"},
        {"select('#', dkResetCombatDamageDOT(0, @, 0))", "0"},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.call);
        m_asserts.Clear();
        EXPECT_EQ(At(c.call), c.result);
        EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Damage Type out of range"});
    }
    // Walks every over-time list, so an entry put under a neighbouring type would be found as
    // well.
    for (int32_t type = 0; type < CCombatStats::kDamageTypes; ++type)
        EXPECT_EQ(Stats().GetDamageDOTs(type).Count(), 0) << type;
    EXPECT_EQ(Stats().GetDamage(EDamageType::Physical), damage);
    EXPECT_EQ(Stats().GetDamageTakenPercent(EDamageType::Physical), taken);
}

// An absent unit is accepted silently, since a script may hold the id of a unit that is gone; a
// wrong call is reported. Both give the same neutral result, 0 or no value, and -1 for the heal
// index.
TEST_F(LuaCombatEffectsTest, AbsentUnitsAndFewArgumentsGiveZeroAndChangeNothing)
{
    struct SCase
    {
        std::string call;
        std::string result;
        std::string message;
    };
    const SCase kCases[] = {
        {"dkSetCombatSpeedMod(4242, 10)", "0", ""},
        {"dkSetCombatDamageMod(1, 4242, 10)", "0", ""},
        {"dkSetCombatDamageDOT(1, 4242, 10, true)", "0", ""},
        {"dkSetCombatHealDOT(4242, 10, 0)", "0", ""},
        {"dkGetCurrentHealDOTIndex(4242)", "-1", ""},
        {"select('#', dkResetCombatSpeedMod(4242, 0))", "0", ""},
        {"dkSetCombatDamageDOT(1, @, 10)", "0", "dkSetCombatDamageDOT: Bad Arguments"},
        {"dkSetCombatSpeedMod(@)", "0", "dkSetCombatSpeedMod: Bad Arguments"},
        {"dkSetCombatHitMod(@, 'x')", "0", "dkSetCombatHitMod: Bad Arguments"},
        {"dkSetCombatCritMod(@, 1, 0, 0)", "0", "dkSetCombatCritMod: Bad Arguments"},
        {"select('#', dkResetCombatResistanceMod(2, @))", "0", "dkResetCombatResistanceMod: Bad Arguments"},
        {"select('#', dkApplyEffect(@, @))", "0", "dkApplyEffect: Bad Arguments"},
        {"select('#', dkRemoveEffect(@, @))", "0", "dkRemoveEffect: Bad Arguments"},
        {"select('#', dkApplySkillEffect(@, @))", "0", "dkApplySkillEffect: Bad Arguments"},
        {"select('#', dkApplyPermanentEffects())", "0", "dkApplyPermanentEffects: Bad Arguments"},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.call);
        m_asserts.Clear();
        EXPECT_EQ(At(c.call), c.result);
        const std::vector<std::string> messages = m_asserts.Messages();
        if (c.message.empty())
            EXPECT_TRUE(messages.empty());
        else
            EXPECT_EQ(messages.empty() ? "" : messages.front(), c.message);
    }
    // The speed calls went to an absent unit or lacked a value, so this unit still has no
    // modifier.
    EXPECT_EQ(Stats().GetSpeedModifier(), 0);
    EXPECT_EQ(Stats().GetDamageDOTs(EDamageType::Physical).Count(), 0);
    // Base 5 plus the value 1 from the call with four arguments gives 6. That call was reported as
    // bad and still took effect.
    EXPECT_EQ(Stats().GetCriticalChance(), 6) << "past the message four arguments add, as slot -1";
}

TEST_F(LuaCombatEffectsTest, DamageOverTimeHitsWithTheStrongestOfEachTypeAndOneShotsGoAfterOnePass)
{
    m_pUnit->GetData().m_iHealth = 400;
    // The last argument says whether the entry lasts: true repeats at each pass, false strikes
    // once. The statistics store the opposite, a one-shot flag, so true becomes false in the
    // stored entry below.
    const int32_t slot = std::stoi(At("dkSetCombatDamageDOT(1, @, 10, true)"));
    EXPECT_EQ(At("dkSetCombatDamageDOT(1, @, 25, false)"), "1");
    EXPECT_EQ(At("dkSetCombatDamageDOT(2, @, 7, true, -1)"), "0");
    // A reference to the live bag, so the checks further down see later changes made by scripts
    // and passes without fetching it again.
    const Common::TBag<CDOTInfo>& physical = Stats().GetDamageDOTs(EDamageType::Physical);
    EXPECT_EQ(physical.Get(slot), (CDOTInfo{0, 10, false}));
    EXPECT_EQ(physical.Get(1), (CDOTInfo{0, 25, true}));
    // A slot changes only the damage: the one-shot flag stays.
    EXPECT_EQ(At("dkSetCombatDamageDOT(1, @, 30, true, 1)"), "1");
    EXPECT_EQ(physical.Get(1), (CDOTInfo{0, 30, true}));
    Tick();
    // Each damage type strikes with its largest entry: physical with 30, not 10 + 30, and poison
    // with 7. That leaves 400 - 37 = 363.
    EXPECT_EQ(m_pUnit->GetHealth(), 400 - 30 - 7);
    EXPECT_FALSE(physical.IsUsed(1)) << "the one-shot is gone after one pass";
    Tick();
    // With the one-shot of 30 gone, the lasting 10 in slot 0 becomes the strongest physical entry:
    // 363 - 10 - 7 = 346.
    EXPECT_EQ(m_pUnit->GetHealth(), 400 - 30 - 7 - 10 - 7);
    Run(With("dkResetCombatDamageDOT(1, @, 0) dkResetCombatDamageDOT(2, @, 0)"));
    Tick();
    EXPECT_EQ(m_pUnit->GetHealth(), 400 - 30 - 7 - 10 - 7);
    EXPECT_TRUE(m_asserts.Messages().empty());
}

// dkHealDOT applies the best entry at the moment it is called, so this test needs no Tick. The
// strongest entry is looked up at each call, not remembered when a heal is set.
TEST_F(LuaCombatEffectsTest, HealOverTimeHealsAHurtUnitByItsStrongestEntry)
{
    EXPECT_EQ(At("dkGetCurrentHealDOTIndex(@)"), "-1");
    m_pUnit->GetData().m_iHealth = 100;
    Run(With("dkHealDOT(@)"));
    EXPECT_EQ(m_pUnit->GetHealth(), 100) << "no heal";
    // The entry of 0 is stored and takes slot 0 although it does not count as a heal. The three
    // heals after it therefore land in slots 1, 2 and 3.
    EXPECT_EQ(At("dkSetCombatHealDOT(@, 0)"), "0");
    EXPECT_EQ(At("dkGetCurrentHealDOTIndex(@)"), "-1") << "only a heal above 0 counts";
    Run(With("dkSetCombatHealDOT(@, 12) dkSetCombatHealDOT(@, 30) dkSetCombatHealDOT(@, 30)"));
    EXPECT_EQ(At("dkGetCurrentHealDOTIndex(@)"), "2") << "the first of equals";
    // Emptied right before the heal, so that the single text counted below belongs to it.
    m_host.m_kTexts.clear();
    Run(With("dkHealDOT(@)"));
    EXPECT_EQ(m_pUnit->GetHealth(), 130);
    EXPECT_EQ(m_host.m_kTexts.size(), 1u) << "shown";
    // At full health the heal of 30 must not lift the unit above its maximum.
    m_pUnit->GetData().m_iHealth = m_pUnit->GetMaxHealth();
    Run(With("dkHealDOT(@)"));
    EXPECT_EQ(m_pUnit->GetHealth(), m_pUnit->GetMaxHealth());
    // Despite its name the function gives a fraction: full health is 1, not 100.
    EXPECT_EQ(At("dkGetPercentHealth(@)"), "1");
}

// Effect scripts: what each received, in order, as "name: values".
class LuaCombatEffectScriptsTest : public LuaCombatEffectsTest
{
protected:
    void SetUp() override
    {
        LuaCombatEffectsTest::SetUp();
        // Note turns each value into text first, because table.concat does not accept booleans or
        // nil, and it uses select('#') so that nil values are kept. EffectWatch notes its start
        // and each resume, and runs until the first resumed value is 1, the signal to end; a
        // refresh brings 2 and lets it loop on.
        Run(R"(
Received = {}
local function Note(name, ...)
    local t = {...}
    for i = 1, select('#', ...) do t[i] = tostring(t[i]) end
    table.insert(Received, name .. ": " .. table.concat(t, ","))
end
function EffectWatch(...)
    Note("start", ...)
    while true do
        local values = {coroutine.yield()}
        Note("resume", unpack(values))
        if values[1] == 1 then return end
    end
end
)");
    }
    // What the effects received since the last call.
    std::string Received()
    {
        // The text is fetched before the table is emptied, so each call reports what arrived since
        // the one before. An empty string means that no effect ran in between.
        const std::string text = Lua("table.concat(Received, ' | ')");
        Run("Received = {}");
        return text;
    }
    int32_t Effects(const char* name) const
    {
        int32_t count = 0;
        // Counts running instances by the name of the coroutine, whatever their source, so two
        // sources of one effect count as 2.
        for (const CActorCharacter::SEffect& effect : m_pUnit->GetEffects())
            count += std::string(effect.m_pCoroutine->GetName()) == name ? 1 : 0;
        return count;
    }
};

// An effect is identified by its source and its name together. A new pair starts at once within
// the call; a known pair is sent a message that waits for the unit's next update.
TEST_F(LuaCombatEffectScriptsTest, AnEffectFromOneSourceIsRefreshedAndAnotherSourceStartsASecond)
{
    Run(With("dkApplyEffect(77, @, 'EffectWatch', 4, 5, 6)"));
    EXPECT_EQ(Received(), "start: 77," + m_id + ",4,5,6");
    Run(With("dkApplyEffect(77, @, 'EffectWatch', 8)"));
    EXPECT_EQ(Received(), "") << "the refresh comes at the next update";
    Step();
    // A refresh carries 2 and then exactly three values: missing ones are filled with 0, as here,
    // and a fourth is dropped, as the 99 further down. The start passes on just what the script
    // gave, without filling.
    EXPECT_EQ(Received(), "resume: 2,8,0,0");
    EXPECT_EQ(Effects("EffectWatch"), 1);
    Run(With("dkApplyEffect(78, @, 'EffectWatch')"));
    EXPECT_EQ(Received(), "start: 78," + m_id);
    EXPECT_EQ(Effects("EffectWatch"), 2);
    Run(With("dkApplyEffect(77, @, 'EffectWatch', 1, 2, 3, 99)"));
    Step();
    EXPECT_EQ(Received(), "resume: 2,1,2,3");
    // Ending: 1 to the source's effect of that name, at its next update.
    Run(With("dkRemoveEffect(@, 77, 'EffectWatch') dkRemoveEffect(@, 78, 'EffectOther')"));
    EXPECT_EQ(Received(), "");
    Step();
    EXPECT_EQ(Received(), "resume: 1");
    EXPECT_EQ(Effects("EffectWatch"), 1);
    Run(With("dkApplyEffect(77, 4242, 'EffectWatch') dkRemoveEffect(4242, 78, 'EffectWatch')"));
    Step();
    EXPECT_EQ(Received(), "");
    EXPECT_TRUE(m_asserts.Messages().empty());
    // An empty name starts nothing that runs.
    Run(With("dkApplyEffect(77, @, '')"));
    // The message comes from the coroutine with no name, and the effect of source 78 keeps running
    // beside the failed start.
    EXPECT_EQ(m_asserts.Messages().front(), "coroutine name is empty");
    EXPECT_EQ(Effects("EffectWatch"), 1);
}

TEST_F(LuaCombatEffectScriptsTest, ASkillEffectFindsItsSheetWithOrWithoutTheSuffix)
{
    // The heal skill's effect sets a heal over time for its ten seconds.
    Run(With("dkApplySkillEffect(9, @, 'Heal')"));
    EXPECT_EQ(Effects("EffectHeal"), 1);
    const int32_t healing = Stats().GetBestHealDOTIndex();
    // An index of 0 or more shows that the script got as far as setting its heal, not just that a
    // coroutine of that name exists.
    ASSERT_GE(healing, 0);
    Run(With("dkApplySkillEffect(9, @, 'Heal.skill')"));
    EXPECT_EQ(Effects("EffectHeal"), 1) << "the same sheet, refreshed";
    // The sheet is the same but the source is new, so a second instance starts. For an effect to
    // be refreshed, both must match.
    Run(With("dkApplySkillEffect(10, @, 'Heal.skill')"));
    EXPECT_EQ(Effects("EffectHeal"), 2);
    // An unknown skill and an absent unit are both passed over without a message and without a new
    // effect.
    Run(With("dkApplySkillEffect(9, @, 'Nothing') dkApplySkillEffect(9, 4242, 'Heal')"));
    EXPECT_EQ(Effects("EffectHeal"), 2);
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaCombatEffectScriptsTest, PermanentSkillsApplyToTheUnitAsItsOwnSource)
{
    const int32_t before = Effects("EffectStoneskin");
    ASSERT_EQ(before, 1) << "the warrior's stoneskin runs from its start";
    // The unit is its own source for permanent skills, so applying them again meets the running
    // stoneskin and refreshes it. With any other source the count would have grown to 2 or more.
    Run(With("dkApplyPermanentEffects(@) dkApplyPermanentEffects(@, 1)"));
    EXPECT_EQ(Effects("EffectStoneskin"), 1) << "refreshed from itself";
    for (const CActorCharacter::SEffect& effect : m_pUnit->GetEffects())
        EXPECT_EQ(effect.m_uSource, m_pUnit->GetId());
}
} // namespace

namespace
{
// Every combat function of these files called with values a script may hand it: the calls end
// without a script error, the unit stays, and its values read back within their ranges.
TEST_F(LuaCombatEffectsTest, TheLargestSpeedModifierAndANegativeMaximumKeepSpeedAndHealthInRange)
{
    const float base = m_pUnit->GetSpeed();
    ASSERT_GT(base, 0.0f);
    // 2^31 - 1 is 2147483647, the largest value a signed 32-bit integer holds, so one more would
    // overflow it.
    Run(With("dkSetCombatSpeedMod(@, 2^31 - 1)"));
    ASSERT_EQ(Stats().GetSpeedModifier(), 2147483647);
    // The 100 percent base is added in floating point: 100 + 2147483647 does not fit a 32-bit
    // integer and could turn the speed negative.
    EXPECT_FLOAT_EQ(m_pUnit->GetSpeed(), base * (100.0f + 2147483647.0f) / 100.0f);
    m_pUnit->GetData().m_iHealth = 10;
    Run(With("dkSetMaxHealth(@, -5)"));
    ASSERT_EQ(m_pUnit->GetMaxHealth(), -5);
    // The maximum of -5 lies below zero, so the two limits on health contradict each other. Zero
    // has to win whether the change is a gain, a loss or nothing: 10 + 20 is above the maximum,
    // yet health ends at 0, not -5.
    for (const int32_t amount : {20, -3, 0})
    {
        m_pUnit->AdjustHealth(amount, false);
        EXPECT_EQ(m_pUnit->GetHealth(), 0) << amount;
    }
}

TEST_F(LuaCombatEffectsTest, ExtremeValuesLeaveTheGameGoing)
{
    const char* const kNames[] = {"dkGetHealth",
                                  "dkGetMaxHealth",
                                  "dkSetMaxHealth",
                                  "dkGetPercentHealth",
                                  "dkAdjustHealth",
                                  "dkGetAttackRange",
                                  "dkApplyAttack",
                                  "dkTestCritic",
                                  "dkTestMiss",
                                  "dkSpellAttack",
                                  "dkGetAttackSpeed",
                                  "dkGetDamageResistance",
                                  "dkGetDamage",
                                  "dkGetMainDamageType",
                                  "dkGetCurrentHealDOTIndex",
                                  "dkHealDOT",
                                  "dkSetCombatHealDOT",
                                  "dkResetCombatHealDOT",
                                  "dkSetCombatDamageDOT",
                                  "dkResetCombatDamageDOT",
                                  "dkSetCombatSpeedMod",
                                  "dkResetCombatSpeedMod",
                                  "dkSetCombatDamageMod",
                                  "dkResetCombatDamageMod",
                                  "dkSetCombatResistanceMod",
                                  "dkResetCombatResistanceMod",
                                  "dkSetCombatHitMod",
                                  "dkResetCombatHitMod",
                                  "dkSetCombatCritMod",
                                  "dkResetCombatCritMod",
                                  "dkCanPerformAttack",
                                  "dkCanPerformAttackProp",
                                  "dkAreEnemies",
                                  "dkGetCombatScript",
                                  "dkApplySkillEffect",
                                  "dkApplyEffect",
                                  "dkApplyPermanentEffects",
                                  "dkRemoveEffect",
                                  "dkSetLastHitCharacter"};
    // The unit stands first in some lists and second in others, since functions differ in where
    // they expect it. The values go past 32 bits (1e300, -3e9, 2^31), past a 16-bit id (65537 is
    // 65536 + 1), or are NaN, written 0/0; one list mixes in text, a table and nil.
    const std::string kArguments[] = {
        "@, 1e300, 1e300, 1e300, true", "1, @, -1e300, -1e300, false", "@, @, 2^31, 2^31, 2^31, 2^31",
        "0/0, @, 0/0, 0/0, 0/0",        "@, -3e9, 1, -3e9, true",      "@, '', {}, nil, 'x'",
        "300, @, 65537, -1, 1",
    };
    // The same unit goes through every call with no reset between, so later functions also meet
    // the odd modifiers, health and effects that earlier ones left behind.
    for (const std::string& arguments : kArguments)
        for (const char* name : kNames)
        {
            SCOPED_TRACE(std::string(name) + "(" + arguments + ")");
            const std::string call = With(std::string(name) + "(" + arguments + ")");
            lua_State* L = m_lua.GetState();
            // The chunk is run directly, so that a script error can be examined here.
            // luaL_dostring gives 0 on success; otherwise it leaves the error message on top of
            // the stack.
            if (luaL_dostring(L, call.c_str()) == 0)
                continue;
            // Only a NaN where an id goes stops the call, as a script error naming it.
            const std::string message = lua_tostring(L, -1);
            // The message was copied into a string first, because Lua may free its own text once
            // it is off the stack. Popping keeps the stack from growing over the many calls.
            lua_pop(L, 1);
            EXPECT_NE(arguments.find("0/0"), std::string::npos) << message;
            EXPECT_NE(message.find(std::string(name) + ": argument "), std::string::npos) << message;
            EXPECT_NE(message.find(" is not a valid id"), std::string::npos) << message;
        }
    // The id must still lead to the same object; the checks below read its statistics through that
    // pointer.
    ASSERT_EQ(World().GetCharacterById(m_pUnit->GetId()), m_pUnit);
    EXPECT_GE(Stats().GetPrecision(), 0);
    EXPECT_GE(Stats().GetCriticalChance(), 0);
    EXPECT_GE(Stats().GetDamage(EDamageType::Physical), 0);
    EXPECT_GE(Stats().GetDamageTakenPercent(EDamageType::Physical), 0);
    // A last step and a last pass work through whatever effects and over-time entries the calls
    // have left, so that extreme values are also used and not just stored.
    Step();
    Tick();
}
} // namespace
