// What a squad does over time: its AI that starts again whenever it ends, its action chain
// and how it is cancelled, the shared experience, and the target it chooses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Src/Actors/Squad/SquadFixture.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Lua/LuaCoroutine.h"

using namespace Gnar;

namespace
{
// AISquad returns at once, so each start can be counted. ActionOuter and ActionInner yield for
// ever and stay suspended until they are cancelled, while ActionDone ends during its first run. A
// cancel function carries the name of its action with Cancel appended, and everything recorded is
// read back through Got().
constexpr const char* kBehaviour = R"(
AIRuns = 0
function AISquad(squad) AIRuns = AIRuns + 1 Record("ai " .. squad) end
function AIRunsText() return tostring(AIRuns) end
function ActionOuter(squad, leader) Record("outer " .. squad .. " " .. leader) while true do coroutine.yield() end end
function ActionOuterCancel(squad) Record("outer cancel " .. squad) end
function ActionInner(squad, leader) Record("inner " .. squad .. " " .. leader) while true do coroutine.yield() end end
function ActionInnerCancel(squad) Record("inner cancel " .. squad) end
function ActionDone(squad, leader) Record("done") end
function ActionDoneCancel(squad) Record("done cancel") end
)";

// Each test starts with a squad of one, its leader, and an empty record. Tests add members as
// needed and compare the recorded Lua calls with the state of the squad.
class ActorSquadBehaviourTest : public SquadTest::CSquadTest
{
protected:
    void SetUp() override
    {
        StartSquads(kBehaviour);
        m_pSquad = World().CreateSquad(1, -1);
        m_pLeader = Spawn("Imp.character");
        // The first unit to join an empty squad becomes its leader and gets a special return value
        // instead of a member place.
        ASSERT_EQ(m_pSquad->AddMember(*m_pLeader), CActorSquad::kJoinedAsLeader);
        // Reading empties the record, so whatever was noted during the setup does not show up in a
        // test.
        Got();
    }
    int AIRuns() { return std::stoi(TakeText("AIRunsText", "")); }

    CActorSquad* m_pSquad = nullptr;
    CActorCharacter* m_pLeader = nullptr;
};

// Each update runs the AI once because the function returns straight away. Two separate conditions
// then stop it: the running flag and the missing leader.
TEST_F(ActorSquadBehaviourTest, AnAIThatReturnsStartsAgainAtTheNextStepWhileItRunsAndHasALeader)
{
    const std::string ai = "ai " + std::to_string(m_pSquad->GetSquadId());
    m_pSquad->Update(50.0f);
    m_pSquad->Update(50.0f);
    EXPECT_EQ(AIRuns(), 2);
    EXPECT_EQ(Got(), ai + "," + ai);

    m_pSquad->SetAIRunning(false);
    m_pSquad->Update(50.0f);
    EXPECT_EQ(AIRuns(), 2);

    // The flag is set again first, so that the missing leader is the only reason left for the AI
    // not to run.
    m_pSquad->SetAIRunning(true);
    m_pLeader->LeaveSquad();
    m_pSquad->Update(50.0f);
    EXPECT_EQ(AIRuns(), 2) << "a squad without leader runs no AI";
}

// With false as second argument an action joins the running one as its child. The outer action
// stays the root, and cancelling works from the innermost child outwards.
TEST_F(ActorSquadBehaviourTest, CancellingAChainOfTwoCallsTheInnerCancelThenTheOuter)
{
    const std::string squad = std::to_string(m_pSquad->GetSquadId());
    ASSERT_TRUE(m_pSquad->AddThread("ActionOuter", false));
    ASSERT_TRUE(m_pSquad->AddThread("ActionInner", false));
    EXPECT_EQ(Got(), "outer " + squad + " " + Id(m_pLeader) + ",inner " + squad + " " + Id(m_pLeader));
    ASSERT_NE(m_pSquad->GetAction(), nullptr);
    EXPECT_STREQ(m_pSquad->GetAction()->GetName(), "ActionOuter");
    EXPECT_STREQ(m_pSquad->GetAction()->GetActiveChild()->GetName(), "ActionInner");

    m_pSquad->CancelCurrentAction();

    EXPECT_EQ(Got(), "inner cancel " + squad + ",outer cancel " + squad);
    EXPECT_EQ(m_pSquad->GetAction(), nullptr);
}

TEST_F(ActorSquadBehaviourTest, AnActionThatEndsLeavesTheSquadWithoutOne)
{
    ASSERT_TRUE(m_pSquad->AddThread("ActionOuter", false));
    // With true the new action takes over: the running chain is cancelled before ActionDone
    // starts.
    ASSERT_TRUE(m_pSquad->AddThread("ActionDone", true));
    // The take-over ended the first chain; the new action ended at once and goes at the step.
    EXPECT_EQ(Got(), "outer 0 " + Id(m_pLeader) + ",outer cancel 0,done");
    // Keeps the AI from adding its own line to the record, which has to stay empty: an action that
    // ended by itself gets no cancel call.
    m_pSquad->SetAIRunning(false);
    m_pSquad->Update(50.0f);
    EXPECT_EQ(m_pSquad->GetAction(), nullptr);
    EXPECT_EQ(Got(), "");
}

// The id 0 asks for a split. The divisor is the number of living units, 10 / 3 = 3, yet the leader
// and all three member entries receive a share, so the squad's total is 4 * 3 = 12.
TEST_F(ActorSquadBehaviourTest, SplitExperienceGoesToTheLeaderAndEveryShareAlsoADeadMembers)
{
    CActorCharacter* a = Spawn("Warrior.character");
    CActorCharacter* b = Spawn("Warrior.character");
    CActorCharacter* dead = Spawn("Warrior.character");
    for (CActorCharacter* unit : {a, b, dead})
        ASSERT_GE(m_pSquad->AddMember(*unit), 0);
    // Sets only the status flag, so the unit stays a member with its own entry while no longer
    // counting as alive.
    dead->SetStateFlags(dead->GetStatus() | ECharacterStatus::Dead);
    ASSERT_EQ(m_pSquad->GetAliveCount(), 3);
    const int32_t before = a->GetExperience();

    m_pSquad->GainXP(10, 0);

    EXPECT_EQ(m_pSquad->GetLeaderXP(), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(m_pSquad->GetMemberXP()[i], 3) << i;
    EXPECT_EQ(m_pSquad->GetXP(), 12) << "1 of 10 is lost";
    EXPECT_EQ(a->GetExperience(), before + 3);
    // The dead member's share is kept, but a dead unit gains nothing itself.
    EXPECT_EQ(dead->GetExperience(), 0);
}

TEST_F(ActorSquadBehaviourTest, ExperienceForAStrangerAddsNothingButTheLevelIsRecomputed)
{
    CActorCharacter* stranger = Spawn("Warrior.character");
    // Naming a unit gives it the whole amount without a split. With the factor as loaded, 200 is
    // not enough for the first level.
    m_pSquad->GainXP(200, m_pLeader->GetId());
    EXPECT_EQ(m_pSquad->GetLevel(), 0);
    // A lower factor brings the first threshold under the squad's 200.
    GetSheet<CDataSheet_Config>(&m_manager, CDataSheet_Config::kSheetName)->SquadXPFactor = 1;

    // The 50 is dropped, but the call still recomputes the level, and the 200 from before now
    // passes the lowered threshold.
    m_pSquad->GainXP(50, stranger->GetId());

    EXPECT_EQ(m_pSquad->GetXP(), 200);
    EXPECT_EQ(stranger->GetExperience(), 0);
    EXPECT_EQ(m_pSquad->GetLevel(), 1);

    // A script's largest amounts stop at the top of the range.
    m_pSquad->GainXP(INT32_MAX, m_pLeader->GetId());
    // The leader already holds 200 or more, so the sum would overflow an int32_t; it stays at the
    // maximum instead of wrapping to a negative number.
    m_pSquad->GainXP(INT32_MAX, m_pLeader->GetId());
    EXPECT_EQ(m_pSquad->GetLeaderXP(), INT32_MAX);
}

// An ordered target comes before the aggro list for as long as it lives. After that the choice
// falls to the strongest entry that still exists.
TEST_F(ActorSquadBehaviourTest, AnOrderedTargetThatDiedFallsBackToTheAggroList)
{
    CActorCharacter* ordered = Spawn("Warrior.character");
    CActorCharacter* weak = Spawn("Warrior.character");
    CActorCharacter* strong = Spawn("Warrior.character");
    CActorCharacter* gone = Spawn("Warrior.character");
    m_pSquad->AddAggro(*weak, 5);
    // Given the highest value on purpose: once this unit is destroyed, its 50 has to be passed
    // over for the 9 of the strong one to win.
    m_pSquad->AddAggro(*gone, 50);
    m_pSquad->AddAggro(*strong, 9);
    m_pSquad->SetAttackCharacter(ordered->GetId());
    // The target id and this flag together make the order. The ordered unit has no aggro entry at
    // all and is still chosen over the 50.
    m_pSquad->SetStatus(m_pSquad->GetStatus() | ESquadStatus::CombatOrdered);
    EXPECT_EQ(m_pSquad->GetMostAggroCharacter(*m_pLeader), ordered->GetId());

    ordered->SetStateFlags(ordered->GetStatus() | ECharacterStatus::Dead);
    World().DestroyCharacter(gone);

    // The entry of a character that no longer exists leaves the list.
    EXPECT_EQ(m_pSquad->GetMostAggroCharacter(*m_pLeader), strong->GetId());
    // The fallback also ends the order, clearing both the flag and the target id, so later calls
    // go straight to the list.
    EXPECT_EQ(m_pSquad->GetStatus() & ESquadStatus::CombatOrdered, 0u);
    EXPECT_EQ(m_pSquad->GetAttackCharacter(), 0);
    // Three entries less the destroyed one; the lookup itself removed it.
    EXPECT_EQ(m_pSquad->GetAggro().Count(), 2);
}
TEST_F(ActorSquadBehaviourTest, ASquadLeftWithoutLeaderStartsNoActionSplitsNothingAndHasNoSpeed)
{
    // Damage taken 0 everywhere: no one is sturdier, and no one takes the lead at the end.
    Harden(*m_pLeader, 100);
    CActorCharacter* a = Spawn("Warrior.character");
    CActorCharacter* b = Spawn("Warrior.character");
    for (CActorCharacter* unit : {a, b})
    {
        Harden(*unit, 100);
        ASSERT_GE(m_pSquad->AddMember(*unit), 0);
    }
    m_pLeader->LeaveSquad();
    // Makes sure that neither member moved up, since the rest of the test depends on a squad with
    // members and no leader.
    ASSERT_EQ(m_pSquad->GetLeader(), 0);
    ASSERT_EQ(m_pSquad->GetMemberIds().Count(), 2);
    Got();
    // Drops the asserts raised during the setup, so that the single message expected at the end
    // comes from the three calls below.
    m_asserts.Clear();

    EXPECT_FALSE(m_pSquad->AddThread("ActionOuter", false));
    m_pSquad->GainXP(10, 0);
    EXPECT_FLOAT_EQ(m_pSquad->GetSpeed(), 0.0f);

    EXPECT_EQ(Got(), "");
    EXPECT_EQ(m_pSquad->GetAction(), nullptr);
    EXPECT_EQ(m_pSquad->GetXP(), 0);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Calling GetRadius with no leader...."});
}
} // namespace
