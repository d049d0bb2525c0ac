// The squad script functions of identity, members, AI and actions on a squad of three warriors:
// each with good and bad arguments, its result or default and its message; flags on the low 16
// bits; the AI started again on another function; the default action and its cancel; squad
// skills that hand their values back to the action that launched them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Lua/Bindings/LuaSquadFixture.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Support/LogCapture.h"

using namespace Gnar;
using LuaTest::SSquadCall;

namespace
{
// No message.
constexpr const char* kQuiet = nullptr;

using LuaSquadIdentityTest = LuaTest::CLuaSquadTest;

TEST_F(LuaSquadIdentityTest, EachQueryGivesItsResultOrDefaultAndMessage)
{
    // Gives mark and experience values other than 0, so the table can tell a real answer from the
    // default 0.
    Squad().SetBaseMark(7);
    Squad().GainXP(30, m_uLeader);
    // These texts must stay alive while the table is used, because its rows keep only the pointers
    // from c_str().
    const std::string cell = std::to_string(Unit(m_uLeader).GetCurrentCellIndex());
    const std::string team = std::to_string(Unit(m_uLeader).GetTeam());
    const std::string noLeaderCell = "Calling GetCurrentCellId with no Leader";
    // A wrong argument reads as 0, the first squad's id.
    ASSERT_EQ(m_iSquad, 0);
    char scan[32];
    // Formats the range with 14 significant digits, the way Lua writes a number as text, so the
    // texts can be compared directly.
    std::snprintf(scan, sizeof(scan), "%.14g", double(Squad().GetScanRange()));
    // A message does not stop a function. With a missing argument it goes on with 0, which is
    // squad 0 and so {S}; with one too many it still answers, as the base mark 7 shows. An unknown
    // squad gives a silent default, while the leaderless {E} shows a message in the queries that
    // need a leader. For the current cell an unknown squad gives no value at all, so select('#')
    // counts 0.
    const SSquadCall calls[] = {
        {"dkIsSquadValid({S})", "true", kQuiet},
        {"dkIsSquadValid({E})", "true", kQuiet},
        {"dkIsSquadValid(-1)", "false", kQuiet},
        {"dkIsSquadValid(63)", "false", kQuiet},
        {"dkIsSquadValid(64)", "false", kQuiet},
        {"dkIsSquadValid(65536 + {S})", "true", kQuiet},                  // a squad id keeps 16 bits
        {"dkIsSquadValid('x')", "true", "dkIsSquadValid: Bad Arguments"}, // reads squad 0
        {"dkGetSquadLeader({S})", "{L}", kQuiet},
        {"dkGetSquadLeader({E})", "0", kQuiet},
        {"dkGetSquadLeader(-1)", "0", kQuiet},
        {"dkGetSquadLeader()", "{L}", "dkGetSquadLeader: Bad Arguments"},
        {"dkGetSquadCurrentCell({S})", cell.c_str(), kQuiet},
        {"dkGetSquadCurrentCell({E})", "0", noLeaderCell.c_str()},
        {"select('#', dkGetSquadCurrentCell(-1))", "0", kQuiet},
        {"select('#', dkGetSquadCurrentCell(40))", "0", kQuiet},
        {"dkGetSquadParentDungeon({S})", "1", kQuiet},
        {"dkGetSquadParentDungeon(-1)", "0", kQuiet},
        {"dkGetSquadTeam({S})", team.c_str(), kQuiet},
        {"dkGetSquadTeam({E})", "0", "Calling GetTeam with no leader...."},
        {"dkGetSquadTeam(-1)", "0", kQuiet},
        {"dkGetSquadDungeon({S})", "1", kQuiet},
        {"dkGetSquadDungeon({E})", "0", "Calling GetCurrentDungeonId with no leader...."},
        {"dkGetSquadDungeon(-1)", "0", kQuiet},
        {"dkGetSquadLevel(-1)", "0", kQuiet},
        {"dkGetSquadScanRange({S})", scan, kQuiet},
        {"dkGetSquadScanRange(-1)", "0", kQuiet},
        {"dkGetSquadXP({S})", "30", kQuiet},
        {"dkGetSquadXP(-1)", "0", kQuiet},
        {"dkGetSquadBaseMark({S})", "7", kQuiet},
        {"dkGetSquadBaseMark({S}, 1)", "7", "dkGetSquadBaseMark: Bad Arguments"},
        {"dkGetSquadBaseMark(-1)", "0", kQuiet},
        {"dkGetCharacterSquad({L})", "{S}", kQuiet},
        {"dkGetCharacterSquad({M2})", "{S}", kQuiet},
        {"dkGetCharacterSquad({X})", "-1", kQuiet},
        {"dkGetCharacterSquad(999)", "-1", kQuiet},
        {"dkGetCharacterSquad()", "-1", "dkGetCharacterSquad: Bad Arguments"},
        {"T(dkGetSquadMembers({S}))", "{L},{M1},{M2}", kQuiet},
        {"T(dkGetSquadMembers({E}))", "", kQuiet},
        {"T(dkGetSquadMembers(-1))", "", kQuiet},
        {"T(dkGetSquadMembers())", "{L},{M1},{M2}", "dkGetSquadMembers: Bad Arguments"},
        {"dkGetSquadMembersCount({S})", "3", kQuiet},
        {"dkGetSquadMembersCount(-1)", "0", kQuiet},
        {"dkGetNextSquadAction({S})", "1", kQuiet},
        {"type(dkGetNextSquadAction({S}))", "number", kQuiet},
        {"dkGetNextSquadAction(-1)", "0", kQuiet},
        {"dkGetDefaultSquadAction({S})", "SquadGuard", kQuiet},
        {"dkGetDefaultSquadAction(-1)", "nil", kQuiet},
        {"dkGetSquadAction(-1)", "", kQuiet},
        {"dkIsSquadMoving(-1)", "false", kQuiet},
        {"dkIsSquadMoving({E})", "false", "Calling IsSquadMoving with no leader...."},
        {"dkGetExploreZone(-1)", "0", kQuiet},
        {"dkHasSquadFlag({S})", "false", "dkHasSquadFlag: Bad Arguments"},
    };
    ExpectCalls(calls, std::size(calls));
}

TEST_F(LuaSquadIdentityTest, FlagsTakeTheLowSixteenBits)
{
    struct SCase
    {
        const char* m_szCall;
        uint32_t m_uStatus;
        const char* m_szHas32;
    };
    // The rows build on each other. 32 is set, then 65536 + 64 loses its high bit and adds 64,
    // which makes 96; removing 32 leaves 64. Removing 65536 removes nothing, since its low 16 bits
    // are 0, and the last row clears the 64.
    const SCase cases[] = {
        {"dkSetSquadFlag({S}, 32)", 32, "true"},
        {"dkSetSquadFlag({S}, 65536 + 64)", 96, "true"},
        {"dkRemoveSquadFlag({S}, 32)", 64, "false"},
        {"dkRemoveSquadFlag({S}, 65536)", 64, "false"},
        {"dkSetSquadFlag(-1, 32)", 64, "false"},
        {"dkSetSquadFlag({S}, 'x')", 64, "false"}, // the message, and no bit
        {"dkRemoveSquadFlag({S}, 64)", 0, "false"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_szCall);
        Run(With(c.m_szCall));
        EXPECT_EQ(Squad().GetStatus(), c.m_uStatus);
        EXPECT_EQ(Eval("dkHasSquadFlag({S}, 32)"), c.m_szHas32);
    }
    // Looked at after the loop and without clearing in between, so one message in all seven rows
    // is expected.
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkSetSquadFlag: Bad Arguments"});
    EXPECT_EQ(Eval("dkHasSquadFlag(-1, 65535)"), "false");
}

TEST_F(LuaSquadIdentityTest, ADeadLeaderIsListedButNotCounted)
{
    CActorCharacter& leader = Unit(m_uLeader);
    leader.SetStateFlags(leader.GetStatus() | ECharacterStatus::Dead);
    // Of three members the dead leader is not counted, which leaves 2. The prisoner below is not
    // counted either, which leaves 1, whereas the list still names them all.
    EXPECT_EQ(Eval("dkGetSquadMembersCount({S})"), "2");
    EXPECT_EQ(Eval("T(dkGetSquadMembers({S}))"), With("{L},{M1},{M2}"));
    Unit(m_uMember2).SetStateFlags(Unit(m_uMember2).GetStatus() | ECharacterStatus::Prisoner);
    EXPECT_EQ(Eval("dkGetSquadMembersCount({S})"), "1");
}

TEST_F(LuaSquadIdentityTest, CharactersJoinAndLeaveByTheirSquadId)
{
    // The first unit to enter an empty squad becomes its leader.
    Run(With("dkSetCharacterSquad({X}, {E})"));
    EXPECT_EQ(Eval("dkGetSquadLeader({E})"), With("{X}"));
    EXPECT_EQ(Eval("dkGetCharacterSquad({X})"), With("{E}"));
    Run(With("dkSetCharacterSquad({X}, 40)")); // no squad there: nothing changes
    EXPECT_EQ(Eval("dkGetCharacterSquad({X})"), With("{E}"));
    Run(With("dkSetCharacterSquad({X}, -1)"));
    EXPECT_EQ(Eval("dkGetCharacterSquad({X})"), "-1");
    // A negative id other than -1 also takes the unit out. The members left keep their order.
    Run(With("dkSetCharacterSquad({M1}, -5)"));
    EXPECT_EQ(Eval("T(dkGetSquadMembers({S}))"), With("{L},{M2}"));
    Run(With("dkSetCharacterSquad(999, {S})"));
    EXPECT_EQ(Eval("dkGetSquadMembersCount({S})"), "2");
    EXPECT_EQ(m_asserts.Count(), 0u);
    Run(With("dkSetCharacterSquad({M1})"));
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkSetCharacterSquad: Bad Arguments"});
}

TEST_F(LuaSquadIdentityTest, ANewSquadTakesTheNextFreeSlotAndNoneIsMinusOne)
{
    EXPECT_EQ(Lua("dkCreateSquad(1)"), std::to_string(m_iEmpty + 1));
    // One squad was made above, so these 70 get m_iEmpty + 2 up to m_iEmpty + 71, well past the
    // ids 63 and 64 that the query test finds unused.
    Run("Made = {} for i = 1, 70 do Made[i] = dkCreateSquad(1) end");
    EXPECT_EQ(Lua("Made[70]"), std::to_string(m_iEmpty + 71)) << "the squad table grows";
    m_asserts.Clear();
    // The missing argument shows the message, but a squad is made all the same and takes the next
    // number.
    EXPECT_EQ(Lua("dkCreateSquad()"), std::to_string(m_iEmpty + 72));
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkCreateSquad: Bad Arguments"});

    // Where no squad can be made (no world here), -1: 0 is a squad's id.
    {
        // A second manager with a Lua state of its own and no world behind it. Its expression is
        // evaluated on that state, not on the fixture's.
        CLuaManager bare;
        ::testing::internal::CaptureStderr();
        bare.StartLua("");
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(LuaTest::Eval(bare.GetState(), "dkCreateSquad(1)"), "-1");
    }
    // Makes the fixture's manager the current one again after the second one is gone; the script
    // calls that follow depend on it.
    CLuaManager::SetCurrent(&m_lua);
    EXPECT_EQ(m_iSquad, 0) << "the first squad of the world has the id 0";
}

// A dungeon index no dungeon has makes no squad, and a NaN or infinite id addresses nothing
// (not squad 0, not unit 0): each is a script error naming the function and the argument.
TEST_F(LuaSquadIdentityTest, ADungeonThatIsNotThereOrAnIdThatIsNoNumberIsAScriptError)
{
    // The id the next squad will get. If one of the calls below made a squad after all, the
    // creation at the end would answer a higher number.
    const int32_t next = std::stoi(Lua("dkCreateSquad(1)")) + 1;
    const uint16_t target = Squad().GetAttackCharacter();
    struct SCase
    {
        const char* m_szCall;
        const char* m_szError;
    };
    // In Lua 0/0 is NaN and 1/0 is infinite. Neither can be turned into an id, and reading it as 0
    // would hit squad 0 or unit 0. Several functions are tried, for units as well as squads, and
    // the argument number must point at the bad one.
    const SCase cases[] = {
        {"dkCreateSquad(99)", "dkCreateSquad: argument 1 names no dungeon"},
        {"dkCreateSquad(-1)", "dkCreateSquad: argument 1 names no dungeon"},
        {"dkSetSquadAttackCharacter(0/0, {L})", "dkSetSquadAttackCharacter: argument 1 is not a valid id"},
        {"dkSetSquadAttackCharacter(1/0, {L})", "dkSetSquadAttackCharacter: argument 1 is not a valid id"},
        {"dkSetSquadAttackCharacter({S}, -1/0)", "dkSetSquadAttackCharacter: argument 2 is not a valid id"},
        {"dkGetSquadLeader(0/0)", "dkGetSquadLeader: argument 1 is not a valid id"},
        {"dkSetFlag(0/0, 16)", "dkSetFlag: argument 1 is not a valid id"},
        {"dkGetHealth(-1/0)", "dkGetHealth: argument 1 is not a valid id"},
    };
    lua_State* L = m_lua.GetState();
    for (const SCase& entry : cases)
    {
        SCOPED_TRACE(entry.m_szCall);
        const std::string call = With(entry.m_szCall);
        // Run on the state directly, because here the script error is the expected outcome and its
        // text is needed.
        ASSERT_NE(luaL_dostring(L, call.c_str()), 0) << "a script error";
        const char* message = lua_tostring(L, -1);
        // Searched for and not compared whole, since Lua puts the place in the script before the
        // text of an error.
        EXPECT_NE(std::string(message ? message : "").find(entry.m_szError), std::string::npos) << message;
        // Takes the error text off again, so the stack does not grow with each row.
        lua_pop(L, 1);
    }
    EXPECT_EQ(Lua("dkCreateSquad(1)"), std::to_string(next)) << "no squad was made";
    EXPECT_EQ(Squad().GetAttackCharacter(), target) << "squad 0 was not addressed";
    EXPECT_EQ(m_asserts.Count(), 0u);
}

TEST_F(LuaSquadIdentityTest, TheAIStartsAgainOnTheNewFunctionWithTheSquadId)
{
    // The second function's name is exactly 31 letters long. Asking for 40 letters finds it only
    // if the name is cut to 31.
    Run("function MyAI(s) AIGot = s while true do coroutine.yield() end end "
        "function " +
        std::string(31, 'A') + "(s) LongGot = s end");
    Run(With("dkSetSquadAI({S}, 'MyAI')"));
    // No step is needed: the new AI runs up to its first yield within the call and gets the
    // squad's id.
    EXPECT_EQ(Lua("AIGot"), std::to_string(m_iSquad));
    EXPECT_STREQ(Squad().GetAI()->GetName(), "MyAI");
    Run(With("dkSetSquadAI({S}, '" + std::string(40, 'A') + "')"));
    EXPECT_EQ(Lua("LongGot"), std::to_string(m_iSquad)) << "the name keeps 31 characters";
    EXPECT_EQ(m_asserts.Count(), 0u);
    Run(With("dkSetSquadAI({S}, {})"));
    EXPECT_EQ(m_asserts.Messages(),
              (std::vector<std::string>{"dkSetSquadAI: Bad Arguments", "calling a null function."}))
        << "no text: the AI starts on no function";

    Run(With("dkPauseSquadAI({S})"));
    EXPECT_FALSE(Squad().IsAIRunning());
    Run(With("dkResumeSquadAI({S})"));
    EXPECT_TRUE(Squad().IsAIRunning());
}

TEST_F(LuaSquadIdentityTest, ForcingEndsTheWaitOfEveryLivingUnitsAI)
{
    // The one step comes before the timers are set and none follows, so a timer that is left alone
    // still reads exactly 5.0.
    Step();
    for (const uint16_t id : {m_uLeader, m_uMember1, m_uMember2, m_uStranger})
    {
        ASSERT_NE(Unit(id).GetAI(), nullptr);
        Unit(id).GetAI()->SetWaitTimer(5.0f);
    }
    // Marked dead only after its timer was set, so that it has a wait which could be ended.
    Unit(m_uMember2).SetStateFlags(Unit(m_uMember2).GetStatus() | ECharacterStatus::Dead);
    Run(With("dkSquadForceAIUpdate({S})"));
    EXPECT_EQ(Unit(m_uLeader).GetAI()->GetWaitTimer(), 0.0f);
    EXPECT_EQ(Unit(m_uMember1).GetAI()->GetWaitTimer(), 0.0f);
    EXPECT_EQ(Unit(m_uMember2).GetAI()->GetWaitTimer(), 5.0f) << "a dead unit is left alone";
    EXPECT_EQ(Unit(m_uStranger).GetAI()->GetWaitTimer(), 5.0f) << "not of the squad";
    // Pausing the members' AI stops the leader's and every member's, never a stranger's.
    Run(With("dkPauseSquadMembersAI({S})"));
    for (const uint16_t id : {m_uLeader, m_uMember1, m_uMember2})
        EXPECT_FALSE(Unit(id).IsAIRunning()) << id;
    EXPECT_TRUE(Unit(m_uStranger).IsAIRunning());
    Run(With("dkResumeSquadMembersAI({S})"));
    EXPECT_TRUE(Unit(m_uLeader).IsAIRunning());
    EXPECT_TRUE(Unit(m_uMember1).IsAIRunning());
    EXPECT_FALSE(m_asserts.Contains("dkSquadForceAIUpdate: Bad Arguments"));
}

// An action called Act has its cancel in ActCancel. The endless loops keep an action alive until
// it is cancelled, and Cancels counts how often that happened to Act.
constexpr const char* kActions = R"(
Cancels = 0
function Act(s, l) while true do coroutine.yield() end end
function ActCancel(s) Cancels = Cancels + 1 end
function Inner(s, l) while true do coroutine.yield() end end
function InnerCancel(s) end
)";

TEST_F(LuaSquadIdentityTest, TheActionIsTheInnermostOneOfTheChain)
{
    Run(kActions);
    EXPECT_EQ(Eval("dkGetSquadAction({S})"), "nil");
    // The new action runs within AddThread, so it is the current one without a step.
    ASSERT_TRUE(Squad().AddThread("Act", false));
    EXPECT_EQ(Eval("dkGetSquadAction({S})"), "Act");
    // Act has not ended; Inner is put on top of it, and the query answers the one on top.
    ASSERT_TRUE(Squad().AddThread("Inner", false));
    EXPECT_EQ(Eval("dkGetSquadAction({S})"), "Inner");
}

TEST_F(LuaSquadIdentityTest, TheDefaultActionCancelsUnlessAThirdArgumentIsFalse)
{
    Run(kActions);
    struct SCase
    {
        const char* m_szCall;
        const char* m_szDefault;
        bool m_bCancels;
        bool m_bMessage;
    };
    // Only an explicit false or nil as the third argument keeps the current action. Leaving it out
    // cancels, and so does 0, which is true in Lua. A wrong number of arguments shows the message
    // and cancels; with four, the name is still taken. A squad that does not exist changes
    // nothing. An empty second column means that the default is not checked.
    const SCase cases[] = {
        {"dkSetDefaultSquadAction({S}, 'SquadPatrol')", "SquadPatrol", true, false},
        {"dkSetDefaultSquadAction({S}, 'SquadIdle', false)", "SquadIdle", false, false},
        {"dkSetDefaultSquadAction({S}, 'SquadA', nil)", "SquadA", false, false},
        {"dkSetDefaultSquadAction({S}, 'SquadB', true)", "SquadB", true, false},
        {"dkSetDefaultSquadAction({S}, 'SquadC', 0)", "SquadC", true, false},
        {"dkSetDefaultSquadAction({S}, 'SquadD', false, false)", "SquadD", true, true},
        {"dkSetDefaultSquadAction({S})", "", true, true},
        {"dkSetDefaultSquadAction(-1, 'SquadE')", "", false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_szCall);
        // Ends what the row before may have left running. The counter is set to 0 only afterwards,
        // because this cancel can itself raise it.
        Squad().CancelCurrentAction();
        Run("Cancels = 0");
        ASSERT_TRUE(Squad().AddThread("Act", false));
        m_asserts.Clear();
        Run(With(c.m_szCall));
        if (*c.m_szDefault)
        {
            EXPECT_STREQ(Squad().GetDefaultAction(), c.m_szDefault);
        }
        EXPECT_EQ(Lua("Cancels"), c.m_bCancels ? "1" : "0");
        EXPECT_EQ(Eval("dkGetSquadAction({S})"), c.m_bCancels ? "nil" : "Act");
        EXPECT_EQ(m_asserts.Contains("dkSetDefaultSquadAction: Bad Arguments"), c.m_bMessage);
    }
    Run(With("dkSetDefaultSquadAction({S}, string.rep('a', 70), false)"));
    // Of the 70 letters 63 are kept.
    EXPECT_EQ(Eval("dkGetDefaultSquadAction({S})"), std::string(63, 'a'));
}

// The arguments of dkLaunchSquadSkill are whether to cancel, the skill, how many values to give
// back, the squad and then whatever the skill is to receive. TwoBack waits once and sets three
// values, one more than Launcher asks for. In the other launchers Ran shows that the line after
// the launch was reached.
constexpr const char* kSkills = R"(
Cancels = 0
function ActCancel(s) Cancels = Cancels + 1 end
function Act(s, l) while true do coroutine.yield() end end
function Launcher(s, l)
    Got = J(dkLaunchSquadSkill(false, 'TwoBack', 2, s, 5, 'w'))
    while true do coroutine.yield() end
end
function LauncherCancel(s) end
function TwoBack(s, a, b) Args = J(s, a, b) LuaWait() dkSetCoroutineReturn(11, 12, 13) end
function TwoBackCancel(s) end
function Broken(s) error('broken skill') end
function BrokenCancel(s) end
function Crasher(s, l) Crashed = J(dkLaunchSquadSkill(false, 'Broken', 0, s)) Ran = true LuaWait(-1) end
function CrasherCancel(s) end
function NoSquad(s, l) Got = J(dkLaunchSquadSkill(false, 'TwoBack', 2, -1)) Ran = true LuaWait(-1) end
function NoSquadCancel(s) end
function TooFew(s, l) Got = J(dkLaunchSquadSkill(false, 'TwoBack')) Ran = true LuaWait(-1) end
function TooFewCancel(s) end
)";

TEST_F(LuaSquadIdentityTest, ASquadSkillHandsItsValuesBackToTheActionThatLaunchedIt)
{
    Run(kSkills);
    // All within this call, Launcher starts TwoBack, which notes its arguments and stops at its
    // wait. So Args is filled while Got is still nil.
    ASSERT_TRUE(Squad().AddThread("Launcher", false));
    EXPECT_EQ(Lua("Args"), With("{S},5,w"));
    EXPECT_EQ(Eval("dkGetSquadAction({S})"), "TwoBack");
    EXPECT_EQ(Lua("Got"), "nil") << "the launcher waits for the skill";
    // One step ends the skill and lets the launcher go on. It asked for 2 values, so it gets 11
    // and 12, and the 13 is dropped.
    Step();
    EXPECT_EQ(Lua("Got"), "11,12") << "two of the skill's values come back";
    EXPECT_EQ(Eval("dkGetSquadAction({S})"), "Launcher");
    EXPECT_FALSE(m_asserts.Contains("dkLaunchSquadSkill: Bad arguments"));
}

TEST_F(LuaSquadIdentityTest, ASquadSkillWithCancelEndsTheCurrentAction)
{
    Run(kSkills);
    ASSERT_TRUE(Squad().AddThread("Act", false));
    // The launch comes from a coroutine the script made itself, not from an action of the squad.
    // The true asks for the cancel, so Act ends and TwoBack takes its place.
    Run("function Outside() dkLaunchSquadSkill(true, 'TwoBack', 0, " + std::to_string(m_iSquad) +
        ") end "
        "Outsider = coroutine.create(Outside) coroutine.resume(Outsider)");
    EXPECT_EQ(Lua("Cancels"), "1");
    EXPECT_EQ(Eval("dkGetSquadAction({S})"), "TwoBack");
}

TEST_F(LuaSquadIdentityTest, ALaunchThatStartsNothingResumesItsCallerNextUpdate)
{
    Run(kSkills);
    struct SCase
    {
        const char* m_szAction;
        const char* m_szMessage;
    };
    // One launch names a squad that does not exist and stays silent, the other leaves out the
    // count and the squad and shows the message. Otherwise both behave alike.
    const SCase cases[] = {
        {"NoSquad", nullptr},
        {"TooFew", "dkLaunchSquadSkill: Bad arguments"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_szAction);
        Squad().CancelCurrentAction();
        // The globals outlive a row, so without this the second row could pass on the values of
        // the first.
        Run("Got = nil Ran = nil Args = nil");
        m_asserts.Clear();
        ASSERT_TRUE(Squad().AddThread(c.m_szAction, false));
        EXPECT_EQ(Lua("Ran"), "nil") << "suspended";
        // Although no skill runs, the caller was suspended, and this step wakes it with no values.
        Step();
        EXPECT_EQ(Lua("Ran"), "true");
        EXPECT_EQ(Lua("Got"), "");
        EXPECT_EQ(Lua("Args"), "nil") << "no skill started";
        EXPECT_EQ(m_asserts.Contains("dkLaunchSquadSkill: Bad arguments"), c.m_szMessage != nullptr);
    }
}

TEST_F(LuaSquadIdentityTest, ASkillThatFailsAtOnceShowsTheCrashAndDoesNotSuspend)
{
    Run(kSkills);
    // Must stand before AddThread, because the error is written to the log while that call runs.
    Common::CLogCapture log;
    ASSERT_TRUE(Squad().AddThread("Crasher", false));
    // Already true without a step, unlike a launch that starts nothing: here the skill began and
    // broke in the same call, so the caller went straight on, with no values.
    EXPECT_EQ(Lua("Ran"), "true");
    EXPECT_EQ(Lua("Crashed"), "");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkLaunchSquadSkill Crash!"});
    EXPECT_TRUE(log.Contains("Lua coroutine resume error: "));
    EXPECT_TRUE(log.Contains("broken skill"));
}
} // namespace
