// The script functions of a unit's AI, actions, behaviours, interests and status flags, on a world
// whose units run their scripts on the script host of the functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Lua/Bindings/LuaBadCalls.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"
#include "Src/Lua/LuaCoroutine.h"

using namespace Gnar;

namespace
{
// The tests drive warriors with small script actions whose traces are left in globals such as Got,
// Resumed and Defends. A step of the whole world also lets an idle unit's AI choose a new action,
// so where an action's own progress matters the tests update just that unit.
class LuaCharacterAITest : public LuaTest::CLuaWorldTest
{
protected:
    void SetUp() override
    {
        CLuaWorldTest::SetUp();
        // Must come before the scripts defined below: a later definition of a global function
        // replaces the earlier one, and BehaviourDefend has to be the recording one.
        RunUnitScripts();
        // The warriors' skills start their effects.
        LoadDataScript("Skills/SkillEffects");
        DefineJoin();
        // Skills and actions of the tests; every one has its "Cancel".
        Run("function Idle(id) LuaWait(-1) end "
            "function Sub(id, x) dkSetCoroutineReturn(x, x + 1) end "
            "function Hold(id) LuaWait(-1) end "
            "function Bad(id) error('boom') end "
            "function Caller(id, count) Got = J(dkLaunchCharacterSkill(false, 'Sub', count, id, 7)) "
            "LuaWait(-1) end "
            "function CrashCaller(id) dkLaunchCharacterSkill(false, 'Bad', 0, id) WentOn = true LuaWait(-1) "
            "end "
            "function LostCaller(id) dkLaunchCharacterSkill(false, 'Sub', 2, 60000) Resumed = true "
            "LuaWait(-1) end "
            "function Waiter(id) Resumed = J(coroutine.yield()) LuaWait(-1) end "
            "Defends = {} function BehaviourDefend(id, p) table.insert(Defends, J(id, p)) LuaWait(-1) end "
            "for _, f in ipairs({'Idle', 'Sub', 'Hold', 'Bad', 'Caller', 'CrashCaller', 'LostCaller', "
            "'Waiter', "
            "'BehaviourDefend'}) do _G[f .. 'Cancel'] = function() end end");
    }
    // A warrior of the dungeon. Its AI sets it guarding its post at once; with an action, that
    // action runs instead with (id, argument), else it stands idle until the next step.
    CActorCharacter* Warrior(int32_t x, const char* action = nullptr, int32_t argument = 0)
    {
        CActorCharacter* unit =
            World().SpawnCharacter(kDungeon, Index(x, 6), "Warrior.character", kDungeon, 0, 1);
        EXPECT_NE(unit, nullptr);
        // The caller's ASSERT_NE then ends the test; going on would use a null unit.
        if (!unit)
            return nullptr;
        EXPECT_STREQ(unit->GetCurrentSkill(), "BehaviourGuard");
        if (!action)
        {
            // Ends the guarding the AI began at the spawn, so that the unit stands without an
            // action.
            unit->CancelCurrentAction();
            return unit;
        }
        // The script function receives these in this order: the unit's id, then the argument (for
        // Caller, the count of results it wants).
        TLuaParams<int32_t, int32_t> params(unit->GetId(), argument);
        // The last argument makes the new action replace the guarding instead of hanging under it.
        unit->AddThread(action, params, true);
        return unit;
    }
    std::string Id(const CActorCharacter* unit) { return std::to_string(unit->GetId()); }
};

TEST_F(LuaCharacterAITest, TheCurrentActionIsEmptyNilOrItsName)
{
    CActorCharacter* unit = Warrior(2);
    ASSERT_NE(unit, nullptr);
    // An unknown unit answers an empty string, whereas a unit without an action answers nil; the
    // type is checked to tell the two apart.
    EXPECT_EQ(Lua("type(dkGetCurrentAction(60000)) .. ':' .. dkGetCurrentAction(60000)"), "string:");
    EXPECT_EQ(Lua("dkGetCurrentAction(" + Id(unit) + ")"), "nil");
    // The form that does not yield is needed here, because this call is not made from inside an
    // action that could wait.
    Run("dkLaunchCharacterSkillNoYield(false, 'Hold', 0, " + Id(unit) + ")");
    EXPECT_EQ(Lua("dkGetCurrentAction(" + Id(unit) + ")"), "Hold");
    Run("dkCancelCurrentAction(" + Id(unit) + ")");
    EXPECT_EQ(Lua("dkGetCurrentAction(" + Id(unit) + ")"), "nil");
    // At its next step the idle warrior's AI sets it guarding its post again.
    World().Step(50.0f);
    EXPECT_EQ(Lua("dkGetCurrentAction(" + Id(unit) + ")"), "BehaviourGuard");
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaCharacterAITest, ALaunchedSkillHandsItsResultsBackToTheAction)
{
    struct Case
    {
        int32_t count;
        std::string got;
    };
    // Sub is given 7 and returns 7 and 8. The caller gets as many as it asked for: both, the
    // first, or none.
    const Case cases[] = {{2, "7,8"}, {1, "7"}, {0, ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        Run("Got = nil");
        // The count shifts the cell, so the three warriors stand on cells 4, 3 and 2.
        CActorCharacter* unit = Warrior(2 + c.count, "Caller", c.count);
        ASSERT_NE(unit, nullptr);
        ASSERT_NE(unit->GetAction(), nullptr);
        EXPECT_STREQ(unit->GetAction()->GetName(), "Caller");
        EXPECT_EQ(Lua("Got"), "nil") << "the caller waits for the skill";
        // A single update of the unit is enough for the results to reach the waiting caller.
        unit->Update(50.0f);
        EXPECT_EQ(Lua("Got"), c.got);
        // After taking the results, Caller stays in its own endless wait, so it is still the
        // unit's action.
        EXPECT_STREQ(unit->GetCurrentSkill(), "Caller");
    }
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaCharacterAITest, AFailingSkillIsReportedAndItsCallerGoesOn)
{
    CActorCharacter* unit = Warrior(2, "CrashCaller");
    ASSERT_NE(unit, nullptr);
    // No update has run since the launch: a skill that fails in its first run does not leave its
    // caller waiting.
    EXPECT_EQ(Lua("WentOn"), "true");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkLaunchSkill Crash!"});
    // The script's error goes to the log, with the skill's name added, while the message above
    // only says that a launch failed.
    EXPECT_TRUE(m_log.Contains("Lua coroutine resume error: "));
    EXPECT_TRUE(m_log.Contains("boom (skill: Bad)"));
}

TEST_F(LuaCharacterAITest, ASkillForNoOneLetsTheCallerGoOnAtItsNextUpdate)
{
    CActorCharacter* unit = Warrior(2, "LostCaller");
    ASSERT_NE(unit, nullptr);
    // No unit has id 60000, so no skill runs; the caller has suspended all the same and needs one
    // update to go on.
    EXPECT_EQ(Lua("Resumed"), "nil");
    unit->Update(50.0f);
    EXPECT_EQ(Lua("Resumed"), "true");
    // Where the caller cannot wait, Lua says so.
    EXPECT_NE(Lua("dkLaunchCharacterSkill(false, 'Sub', 0, 60000)").find("attempt to yield across"),
              std::string::npos);
}

TEST_F(LuaCharacterAITest, ASkillStartsBesideAnActionAsItsChildAndTakesAWorkerOffTheList)
{
    CActorCharacter* unit = Warrior(2, "Idle");
    ASSERT_NE(unit, nullptr);
    Run("dkLaunchCharacterSkillNoYield(false, 'Hold', 0, " + Id(unit) + ")");
    // With the cancel flag false, Idle remains the unit's action and Hold hangs under it.
    ASSERT_EQ(unit->GetAction()->GetChildren().Count(), 1);
    EXPECT_STREQ(unit->GetAction()->GetChildren()[0]->GetName(), "Hold");
    EXPECT_TRUE(unit->GetAction()->GetResumeFlag());
    // The cancel flag ends the chain first.
    Run("dkLaunchCharacterSkillNoYield(true, 'Hold', 0, " + Id(unit) + ")");
    EXPECT_STREQ(unit->GetCurrentSkill(), "Hold");
    // Idle and the earlier Hold are both gone; the new Hold is the action itself, with nothing
    // under it.
    EXPECT_EQ(unit->GetAction()->GetChildren().Count(), 0);

    const uint16_t imp = Worker(2, 7);
    Run("dkAddAvailableWorker(" + std::to_string(imp) + ")");
    // Find answers a negative number for an id not in the list. The worker has to be there first,
    // or its absence after the launch would prove nothing.
    ASSERT_GE(Dungeon().GetAvailableWorkers().Find(imp), 0);
    Run("dkLaunchCharacterSkillNoYield(false, 'Hold', 0, " + std::to_string(imp) + ")");
    EXPECT_LT(Dungeon().GetAvailableWorkers().Find(imp), 0);
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaCharacterAITest, TheActionResumesWithTheIntegersGiven)
{
    CActorCharacter* unit = Warrior(2, "Waiter");
    ASSERT_NE(unit, nullptr);
    // An update without values leaves the action suspended in its bare yield.
    unit->Update(50.0f);
    EXPECT_EQ(Lua("Resumed"), "nil");
    // 3 passes as it is, 4.6 is rounded to 5, and the text becomes 0 and causes the message. The
    // values wait until the next update, when yield returns them.
    Run("dkResumeCharacterCoroutine(" + Id(unit) + ", 3, 4.6, 'x')");
    EXPECT_EQ(m_asserts.Messages(),
              std::vector<std::string>{"Only integers should be sent as return values."});
    unit->Update(50.0f);
    EXPECT_EQ(Lua("Resumed"), "3,5,0");

    m_asserts.Clear();
    // Six values are too many: the call is refused as a whole, so nothing is left pending.
    Run("dkResumeCharacterCoroutine(" + Id(unit) + ", 1, 2, 3, 4, 5, 6)");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkResumeCharacterCoroutine, Bad Arguments"});
    EXPECT_EQ(unit->GetAction()->GetPendingReturns(), 0);

    // A warrior without an action has nothing to resume, and the call says so.
    CActorCharacter* idle = Warrior(4);
    ASSERT_NE(idle, nullptr);
    m_asserts.Clear();
    Run("dkResumeCharacterCoroutine(" + Id(idle) + ", 1)");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Current action is NULL"});
}

TEST_F(LuaCharacterAITest, OnAttackedStartsOnceAndNeverWhileFighting)
{
    CActorCharacter* unit = Warrior(2);
    ASSERT_NE(unit, nullptr);
    // The flags before the test are the base for both cases, so that only the bits named below
    // differ.
    const uint32_t idle = unit->GetStateFlags();
    const std::string call = "dkRunBehaviour('OnAttacked', " + Id(unit) + ", 9)";
    // While the unit fights, the behaviour is not started and no action appears.
    unit->SetStateFlags(idle | ECharacterStatus::Fighting);
    Run(call);
    EXPECT_EQ(Lua("#Defends"), "0");
    EXPECT_EQ(Lua("dkGetCurrentAction(" + Id(unit) + ")"), "nil");
    // Neutral and Ordered do not hold the behaviour back, and starting it clears Ordered.
    unit->SetStateFlags(idle | ECharacterStatus::Neutral | ECharacterStatus::Ordered);
    Run(call);
    Run(call);
    // Two calls leave one entry: the second finds the behaviour already running and does not start
    // it again.
    EXPECT_EQ(Lua("T(Defends)"), Id(unit) + ",9");
    EXPECT_EQ(Lua("dkGetCurrentAction(" + Id(unit) + ")"), "BehaviourDefend");
    EXPECT_FALSE(unit->HasStatus(ECharacterStatus::Ordered));
    // A behaviour the sheet does not have starts nothing.
    Run("dkRunBehaviour('Dance', " + Id(unit) + ", 1)");
    EXPECT_EQ(Lua("dkGetCurrentAction(" + Id(unit) + ")"), "BehaviourDefend");
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaCharacterAITest, InterestsGuardCellAndDecisions)
{
    CActorCharacter* unit = Warrior(2);
    ASSERT_NE(unit, nullptr);
    const std::string id = Id(unit);
    // A copy, since the unit's own list is what the calls may change.
    const std::vector<int32_t> before(unit->GetInterests().begin(), unit->GetInterests().end());
    // Interests 0 and 14 are turned away without a message.
    Run("dkAddInterest(" + id + ", 0) dkAddInterest(" + id + ", 14)");
    EXPECT_EQ(std::vector<int32_t>(unit->GetInterests().begin(), unit->GetInterests().end()), before);
    // Adding the same interest twice must leave it in the list once; 2 is Patrol.
    Run("dkAddInterest(" + id + ", 2) dkAddInterest(" + id + ", 2)");
    int32_t patrols = 0;
    for (const int32_t interest : unit->GetInterests())
        patrols += interest == EInterest::Patrol ? 1 : 0;
    EXPECT_EQ(patrols, 1);

    Run("dkSetDefaultInterest(" + id + ", 2)");
    EXPECT_EQ(unit->GetDefaultInterest(), 2);
    const std::string here = std::to_string(Index(2, 6));
    // Cell 0 stands for no guard cell. The first question then answers the cell the unit is on and
    // keeps it, which is why the answer stays the same after the unit has moved.
    unit->SetInterestCell(0);
    EXPECT_EQ(Lua("dkGetGuardCell(" + id + ")"), here);
    unit->SetPosition(Grid().CellToPosition(4, 6), true);
    EXPECT_EQ(Lua("dkGetGuardCell(" + id + ")"), here) << "the cell stays the guard cell";
    // The default interest 2 leads to the patrol skill, and the decision's second value is the
    // guard cell.
    EXPECT_EQ(Lua("T(dkGetNextDecision(" + id + "))"), "SkillPatrol," + here + ",3");
    Run("dkSetGuardCell(" + id + ", 77)");
    // A guard cell set by script shows up in the next decision.
    EXPECT_EQ(Lua("dkGetNextDecision(" + id + ")[2]"), "77");
    EXPECT_TRUE(m_asserts.Messages().empty());
    // For an unknown unit there is no result at all, not even nil, and a message is shown.
    EXPECT_EQ(Lua("select('#', dkGetNextDecision(60000))"), "0");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"No character retrieved, pointer is NULL"});
    EXPECT_EQ(Lua("dkGetGuardCell(60000)"), "0");
}

TEST_F(LuaCharacterAITest, FlagsAreSetClearedAndAnyBitCounts)
{
    CActorCharacter* unit = Warrior(2);
    ASSERT_NE(unit, nullptr);
    const std::string id = Id(unit);
    // 24 is 8 + 16, a mask of two bits.
    EXPECT_EQ(Lua("dkHasFlag(" + id + ", 24)"), "false");
    for (const uint32_t bit : {ECharacterStatus::Limbo, ECharacterStatus::Dead})
    {
        // Sets just one of the mask's bits: that must be enough for the whole mask to count as
        // set.
        Run("dkSetFlag(" + id + ", " + std::to_string(bit) + ")");
        EXPECT_EQ(Lua("dkHasFlag(" + id + ", 24)"), "true") << bit;
        // Removing the mask clears whichever of its bits is set, so the next round starts without
        // either.
        Run("dkRemoveFlag(" + id + ", 24)");
        EXPECT_FALSE(unit->HasStatus(24));
    }
    EXPECT_EQ(Lua("dkHasFlag(60000, 24)"), "false");
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaCharacterAITest, TheAIPausesStartsAndChanges)
{
    CActorCharacter* unit = Warrior(2);
    ASSERT_NE(unit, nullptr);
    const std::string id = Id(unit);
    ASSERT_TRUE(unit->IsAIRunning());

    // Hold is there to show which AI changes leave the running action alone.
    Run("dkLaunchCharacterSkillNoYield(false, 'Hold', 0, " + id + ")");
    Run("dkSetAI(" + id + ", 'AIHero', false)");
    EXPECT_STREQ(unit->GetAI()->GetName(), "AIHero");
    // A changed AI has its name but no coroutine until dkStartAI gives it one.
    EXPECT_EQ(unit->GetAI()->GetThread(), nullptr);
    EXPECT_STREQ(unit->GetCurrentSkill(), "Hold");
    Run("dkStartAI(" + id + ")");
    EXPECT_NE(unit->GetAI()->GetThread(), nullptr);
    // A paused AI keeps its coroutine, and starts again where it stood.
    const CLuaCoroutine* ai = unit->GetAI();
    Run("dkPauseAI(" + id + ")");
    EXPECT_FALSE(unit->IsAIRunning());
    EXPECT_EQ(unit->GetAI(), ai);
    EXPECT_NE(unit->GetAI()->GetThread(), nullptr);
    Run("dkStartAI(" + id + ")");
    EXPECT_TRUE(unit->IsAIRunning());
    // The warrior goes back to AIMonster, and its action runs on.
    Run("dkSetBaseAI(" + id + ")");
    EXPECT_STREQ(unit->GetAI()->GetName(), "AIMonster");
    EXPECT_STREQ(unit->GetCurrentSkill(), "Hold");
    Run("dkSetAI(" + id + ", 'AIHero', true)");
    // With the last argument true the action is cancelled too; without one the skill's name is an
    // empty string, not null.
    EXPECT_STREQ(unit->GetCurrentSkill(), "");
    EXPECT_TRUE(m_asserts.Messages().empty());
    // A dead unit's AI does not start.
    Run("dkSetAI(" + id + ", 'AIMonster', false)");
    unit->SetStateFlags(unit->GetStateFlags() | ECharacterStatus::Dead);
    Run("dkStartAI(" + id + ")");
    EXPECT_EQ(unit->GetAI()->GetThread(), nullptr);
}

TEST_F(LuaCharacterAITest, BadArgumentsShowTheirTextAndGiveTheDefault)
{
    // Each row gives the call, the text of its default answer and its first message. An empty
    // answer stands for no result, or for the empty string in the case of dkGetCurrentAction.
    LuaTest::ExpectBadCalls(
        {
            {"J(dkStartAI())", "", "dkStartAI: Bad Arguments"},
            {"J(dkSetBaseAI(1, 2))", "", "dkSetBaseAI: Bad Arguments"},
            {"J(dkSetAI(1, 'AIHero', 1))", "", "dkSetAI: Bad Arguments"},
            {"dkGetCurrentAction()", "", "dkGetCurrentAction: Bad Arguments"},
            {"J(dkCancelCurrentAction())", "", "dkCancelCurrentAction: Bad arguments"},
            {"J(dkLaunchCharacterSkillNoYield(1, 'Hold', 0, 60000))", "",
             "dkLaunchCharacterSkillNoYield: Bad arguments"},
            {"J(dkRunBehaviour('OnAttacked', 1))", "", "dkRunBehaviour: Bad arguments"},
            {"J(dkAddInterest(1))", "", "dkAddInterest: Bad Arguments"},
            {"J(dkSetDefaultInterest(1, {}))", "", "dkSetDefaultInterest: Bad Arguments"},
            {"dkGetGuardCell()", "0", "dkGetGuardCell: Bad arguments"},
            {"J(dkSetGuardCell(1))", "", "dkSetGuardCell: Bad arguments"},
            {"J(dkSetFlag(1))", "", "dkSetFlag: Bad Arguments"},
            {"J(dkRemoveFlag(1, 2, 3))", "", "dkRemoveFlag: Bad Arguments"},
            {"dkHasFlag(1)", "false", "dkHasFlag: Bad Arguments"},
            {"J(dkResumeCharacterCoroutine())", "", "dkResumeCharacterCoroutine, Bad Arguments"},
        },
        [this](const std::string& expression) { return Lua(expression); }, m_asserts);
    // A function answered by a stub would have logged this text, so none of the functions used
    // here is one.
    EXPECT_FALSE(m_log.Contains("not available yet"));
}
} // namespace
