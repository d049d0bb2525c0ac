// The script functions of a scenario's flow: child threads started, stopped and asked after;
// cut scenes a dungeon's scripts queue and take turns on; the full cut scene asked for, its fade
// and its stop; dialogs whose wait comes from the arguments and the voice's file, shown only
// where they are addressed; bad arguments show their texts and start nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Src/Actors/Controller/ActorController.h"
#include "Src/Actors/Controller/States/StateControllerInactive.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Actors/Gui/ActorGui.h"
#include "Src/Actors/Gui/States/StateGuiPlay.h"
#include "Src/Game/GameNotice.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"
#include "Src/Lua/LuaCoroutine.h"

using namespace Gnar;

namespace
{
using Notices = std::vector<std::vector<int32_t>>;

// Start runs a global function as a coroutine at once up to its first yield or its end, Tick
// resumes it one update at a time, and TakeNotices and the assert and log recorders show what the
// calls left behind. The tests read script globals back through Lua() to see how far a script
// came.
class LuaScenarioThreadsTest : public LuaTest::CLuaWorldTest
{
protected:
    void SetUp() override
    {
        // The base must set up first, as the world it builds is what sends the notices thrown away
        // below. The manager that was current before is kept so that TearDown can put it back.
        CLuaWorldTest::SetUp();
        m_pPrevious = CLuaManager::SetCurrent(&m_lua);
        // What the world's set-up told the host is not this test's.
        m_host.m_kNotices.clear();
    }
    void TearDown() override
    {
        // The records let go of their coroutines while m_lua is still the current manager and the
        // world still stands, so this loop has to stay ahead of the two calls after it.
        for (CLuaCoroutine& record : m_records)
            record.Clear();
        CLuaManager::SetCurrent(m_pPrevious);
        CLuaWorldTest::TearDown();
    }
    // Starts a global function as a script coroutine of the test.
    CLuaCoroutine& Start(const char* function)
    {
        // There are four records to a test and m_iStarted is not checked against that. A test that
        // starts more must set it back to 0 once the earlier scripts have ended, as the camera
        // test does in its loop.
        CLuaCoroutine& record = m_records[m_iStarted++];
        EXPECT_TRUE(m_lua.StartCoroutine(function, nullptr, &record)) << function;
        return record;
    }
    // One update of a record, as its parent gives it.
    bool Tick(CLuaCoroutine& record, float ms = 50.0f)
    {
        // The flag is set again before the update because an update without it stands for a parent
        // that does not want its script resumed. A record still waiting in a cut scene queue stays
        // put all the same. The result is true while the script has more to run and false once it
        // has ended.
        record.SetResumeFlag(true);
        return record.Update(&ms);
    }
    // The notices since the last call, as (notice, value, id).
    Notices TakeNotices()
    {
        Notices taken;
        for (const SessionTest::SNotice& notice : m_host.m_kNotices)
            taken.push_back({notice.m_iNotice, notice.m_iValue, notice.m_iId});
        // Emptying the list makes the next call report later notices alone, so an exact comparison
        // also catches a notice too many.
        m_host.m_kNotices.clear();
        return taken;
    }
    bool ControllerInactive() const
    {
        // World() is not const, hence the cast; nothing is changed through it. A world without a
        // controller counts as not inactive.
        const CActorController* controller =
            const_cast<LuaScenarioThreadsTest*>(this)->World().GetController();
        return controller &&
               dynamic_cast<CStateControllerInactive*>(controller->GetCurrentState()) != nullptr;
    }

    // Null is a valid value here if no manager was current before; TearDown hands back whatever
    // was found.
    CLuaManager* m_pPrevious = nullptr;
    CLuaCoroutine m_records[4];
    int m_iStarted = 0;
};

TEST_F(LuaScenarioThreadsTest, ChildThreadsStartStopAndAreAskedAfter)
{
    // Child loops on LuaWait, so it can end only by being stopped. Seven passes six arguments
    // after the name, one over the limit, and Failing raises its error on its first run, inside
    // the start call itself.
    Run("function Child(a, b) Got = tostring(a) .. ',' .. tostring(b) while true do LuaWait() end end "
        "function Failing() error('no luck') end "
        "function Parent() "
        "  Id = dkStartNewThread('Child', 4, 'x') "
        "  Seven = dkStartNewThread('Child', 1, 2, 3, 4, 5, 6) "
        "  Bad = dkStartNewThread('Failing') "
        "  LuaWait() "
        "  dkStopThread(Id + 100) StillAlive = dkIsThreadAlive(Id) "
        "  dkStopThread(Id) Alive = dkIsThreadAlive(Id) "
        "  LuaWait() "
        "end");
    // Parent runs up to its first LuaWait here, so Id, Seven and Bad are already set, and Child
    // has already stored Got.
    CLuaCoroutine& parent = Start("Parent");
    EXPECT_EQ(Lua("Got"), "4,x");
    // Two kinds of failure give two results: a wrong argument count returns 0, a thread that fails
    // while starting returns -1.
    EXPECT_EQ(Lua("Seven"), "0");
    EXPECT_EQ(Lua("Bad"), "-1");
    const int32_t id = std::stoi(Lua("Id"));
    ASSERT_GE(id, 0);
    ASSERT_EQ(parent.GetChildren().Count(), 1) << "the failed thread is no child";
    EXPECT_EQ(parent.GetChildren()[0]->GetId(), id);
    // The texts come in the order of Parent's calls: first the one with too many arguments, then
    // the failing thread.
    EXPECT_EQ(m_asserts.Messages(),
              (std::vector<std::string>{"dkStartNewThread: Bad arguments, max 5 arguments.",
                                        "StartNewThread Crash!"}));
    EXPECT_TRUE(m_log.Contains("Lua coroutine resume error:"));
    EXPECT_TRUE(m_log.Contains("no luck (thread: Failing)"));
    // The question comes from the main state, not from Parent, so the id is good outside the
    // script that started the thread.
    EXPECT_EQ(Call("tostring(dkIsThreadAlive(%d))", id), "true");

    // This update runs from the first LuaWait to the second, through both stops. Parent is then
    // still waiting, hence true.
    EXPECT_TRUE(Tick(parent));
    EXPECT_EQ(Lua("tostring(StillAlive)"), "true") << "another id stops nothing";
    EXPECT_EQ(Lua("tostring(Alive)"), "false");
    // The stopped child has left its parent's list within the same update, with no further tick
    // needed.
    EXPECT_EQ(parent.GetChildren().Count(), 0);
}

TEST_F(LuaScenarioThreadsTest, ThreadArgumentsAndIdsOutsideTheTable)
{
    // select('#', ...) counts the values a call returns, so "0" there means no result at all,
    // while a bare "0" is the returned number. Id -1 is answered quietly with false; 100000 lies
    // past the table and reports it as well.
    const struct
    {
        const char* call;
        const char* result;
        std::vector<std::string> messages;
    } kCases[] = {
        {"dkStartNewThread()", "0", {"dkStartNewThread: Bad arguments, max 5 arguments."}},
        {"dkStartNewThread({})", "-1", {"dkStartNewThread: Bad arguments"}},
        {"dkStartNewThread('Child')", "-1", {"Invalid MotherCoroutine!"}}, // the main state has no coroutine
        {"tostring(dkIsThreadAlive(-1))", "false", {}},
        {"tostring(dkIsThreadAlive(100000))", "false", {"TArray Index out of range"}},
        {"tostring(dkIsThreadAlive())", "false", {"dkIsThreadAlive: Bad arguments"}},
        {"tostring(dkIsThreadAlive('x'))", "false", {"dkIsThreadAlive: Bad arguments"}},
        {"select('#', dkStopThread())", "0", {"dkStopThread: Bad arguments"}},
        {"select('#', dkStopThread(1, 2))", "0", {"dkStopThread: Bad arguments"}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.call);
        m_asserts.Clear();
        EXPECT_EQ(Lua(c.call), c.result);
        // The whole list is compared, so a case with no texts also proves that the call stayed
        // silent.
        EXPECT_EQ(m_asserts.Messages(), c.messages);
    }
    // Failed starts must leave no coroutine registered with the manager.
    EXPECT_FALSE(m_lua.HasCoroutines());
}

TEST_F(LuaScenarioThreadsTest, ASecondCutSceneOfTheDungeonWaitsForTheFirstToStop)
{
    // First leaves out the camera flag and Second passes true; both take the camera, as the
    // notices show. The Order table records how far each script has come.
    Run("Order = {} "
        "function First() dkStartCutScene(1) table.insert(Order, 'first') LuaWait() "
        "  dkStopCutScene(1) table.insert(Order, 'first stopped') end "
        "function Second() dkStartCutScene(1, true) table.insert(Order, 'second') "
        "  dkStopCutScene(1) end");
    CLuaCoroutine& first = Start("First");
    EXPECT_TRUE(ControllerInactive());
    EXPECT_TRUE(m_host.m_bCutScene);
    EXPECT_EQ(TakeNotices(), (Notices{{NoticeGotoGameplayState, 8, 0}, {NoticeGameplayLock, 1, 0}}));
    CLuaCoroutine& second = Start("Second");
    EXPECT_EQ(Lua("table.concat(Order, ';')"), "first");
    // The wait count holds Second inside dkStartCutScene, so its insert has not run yet.
    EXPECT_EQ(second.GetWaitCount(), 1);
    // The running scene keeps its place at the front of the queue and waiting ones line up behind
    // it. An entry pairs the script's id with its camera flag.
    ASSERT_EQ(Dungeon().GetCutSceneQueue().Count(), 2);
    EXPECT_EQ(Dungeon().GetCutSceneQueue()[1], (CActorPlayerDungeon::CutScene{second.GetId(), true}));

    EXPECT_TRUE(Tick(second)) << "waits while the first runs";
    EXPECT_EQ(Lua("table.concat(Order, ';')"), "first");
    EXPECT_FALSE(Tick(first));
    // The second scene started at the first's stop; its script goes on at its next update.
    EXPECT_EQ(Lua("table.concat(Order, ';')"), "first;first stopped");
    // Four notices from one update: the stop's unlock and return to state 0, then the start of the
    // waiting scene with state 8 and the lock. The handover happens inside dkStopCutScene.
    EXPECT_EQ(TakeNotices(), (Notices{{NoticeGameplayLock, 0, 0},
                                      {NoticeGotoGameplayState, 0, 0},
                                      {NoticeGotoGameplayState, 8, 0},
                                      {NoticeGameplayLock, 1, 0}}));
    EXPECT_EQ(second.GetWaitCount(), 0);
    // With the wait gone, one update carries Second through its own stop to its end, which empties
    // the queue and gives the controller back.
    EXPECT_FALSE(Tick(second));
    EXPECT_EQ(Lua("table.concat(Order, ';')"), "first;first stopped;second");
    EXPECT_EQ(TakeNotices(), (Notices{{NoticeGameplayLock, 0, 0}, {NoticeGotoGameplayState, 0, 0}}));
    EXPECT_FALSE(ControllerInactive());
    EXPECT_FALSE(m_host.m_bCutScene);
    EXPECT_FALSE(Dungeon().IsCutSceneRunning());
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaScenarioThreadsTest, CutScenesWithoutTheCameraOrOfAnotherPlayerTouchNothingHere)
{
    // (the start's arguments): the camera flag is read only as the second of exactly two.
    for (const std::string start : {"1, false", "1, nil", "2", "2, true", "2, false"})
    {
        // A nil in second place counts as false, so "1, nil" leaves the camera alone. For dungeon
        // 2 the flag makes no difference, since that player is not the one at this machine.
        SCOPED_TRACE(start);
        const std::string dungeon = start.substr(0, 1);
        Run("function Scene() dkStartCutScene(" + start + ") Running = true LuaWait() dkStopCutScene(" +
            dungeon + ") end");
        // Five rounds would overrun the four records, so the first is used again. Its script has
        // ended by then, as the tick below checks.
        m_iStarted = 0;
        CLuaCoroutine& scene = Start("Scene");
        CActorPlayerDungeon& owner = *World().GetPlayerDungeon(std::stoi(dungeon));
        EXPECT_TRUE(owner.IsCutSceneRunning());
        EXPECT_FALSE(Tick(scene));
        EXPECT_FALSE(owner.IsCutSceneRunning());
        EXPECT_TRUE(TakeNotices().empty());
        EXPECT_FALSE(ControllerInactive());
        EXPECT_FALSE(m_host.m_bCutScene);
    }
    // Three arguments: the flag is not read, the camera is taken.
    Lua("dkStartCutScene(1, false, 0)");
    // The false in second place would have kept the camera if it had been read.
    EXPECT_EQ(TakeNotices(), (Notices{{NoticeGotoGameplayState, 8, 0}, {NoticeGameplayLock, 1, 0}}));
    Lua("dkStopCutScene(1)");
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaScenarioThreadsTest, TheMainStateQueuesAsNoCoroutineAndIsNeverSuspended)
{
    // The main state's scene is queued under -1, never under the real id 0.
    Lua("dkStartCutScene(1, false)");
    ASSERT_EQ(Dungeon().GetCutSceneQueue().Count(), 1);
    // The first coroutine has id 0, as Waiter shows below. Queued under 0, the main state's scene
    // could not be told from Waiter's.
    EXPECT_EQ(Dungeon().GetCutSceneQueue()[0].first, -1);
    Run("function Waiter() dkStartCutScene(1, false) Started = true dkStopCutScene(1) end");
    CLuaCoroutine& waiter = Start("Waiter");
    EXPECT_EQ(waiter.GetId(), 0);
    EXPECT_EQ(waiter.GetWaitCount(), 1);
    // A second start from the main state is queued and returns.
    EXPECT_EQ(Lua("select('#', dkStartCutScene(1, false))"), "0");
    // The queue now holds -1, 0, -1: the main state's running scene, Waiter, and the main state
    // again.
    ASSERT_EQ(Dungeon().GetCutSceneQueue().Count(), 3);
    // The front entry is the main state's own, so the stop is accepted and Waiter's turn comes,
    // leaving 0, -1.
    Lua("dkStopCutScene(1)");
    EXPECT_EQ(waiter.GetWaitCount(), 0);
    // Waiter starts and stops in this one update, which leaves the last -1 at the front.
    EXPECT_FALSE(Tick(waiter));
    EXPECT_EQ(Lua("tostring(Started)"), "true");
    // The last entry is the main state's: its start waits on nobody.
    ASSERT_EQ(Dungeon().GetCutSceneQueue().Count(), 1);
    EXPECT_EQ(Dungeon().GetCutSceneQueue()[0].first, -1);
    EXPECT_TRUE(m_asserts.Messages().empty());
    Lua("dkStopCutScene(1)");
    EXPECT_FALSE(Dungeon().IsCutSceneRunning());
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaScenarioThreadsTest, AStopFromAnotherScriptIsReported)
{
    // Owner still waits with its scene running when Intruder calls the stop, so the caller's id
    // does not match the front entry.
    Run("function Owner() dkStartCutScene(1, false) LuaWait() end "
        "function Intruder() dkStopCutScene(1) end");
    Start("Owner");
    Start("Intruder");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Stop CutScene fail: problem in your script"});
    EXPECT_FALSE(Dungeon().IsCutSceneRunning());
    // Owner's entry stays queued although the scene no longer runs; the two states are separate
    // and both are pinned here.
    EXPECT_EQ(Dungeon().GetCutSceneQueue().Count(), 1);
}

TEST_F(LuaScenarioThreadsTest, BadCutSceneArgumentsQueueNothing)
{
    // Id 9 lies past the dungeon array, while 0 is inside it but belongs to no player, so the two
    // give different texts.
    const struct
    {
        const char* call;
        std::vector<std::string> messages;
    } kCases[] = {
        {"dkStartCutScene()", {"dkStartCutScene: Bad arguments"}},
        {"dkStartCutScene('one')", {"dkStartCutScene: Bad arguments"}},
        {"dkStartCutScene(9)", {"TArray Index out of range"}},
        {"dkStartCutScene(0)", {"Specified ID does not correpond to a player dungeon! Imminent crash!"}},
        {"dkStopCutScene()", {"dkStopCutScene: Bad arguments"}},
        {"dkStopCutScene(1, 2)", {"dkStopCutScene: Bad arguments"}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.call);
        m_asserts.Clear();
        EXPECT_EQ(Lua(std::string("select('#', ") + c.call + ")"), "0");
        EXPECT_EQ(m_asserts.Messages(), c.messages);
        // Checked after every case, so an entry left by one call cannot hide behind the next.
        EXPECT_EQ(Dungeon().GetCutSceneQueue().Count(), 0);
    }
}

TEST_F(LuaScenarioThreadsTest, TheFullCutSceneIsAskedForFadesInAndStops)
{
    CActorGui gui;
    // The host holds a plain pointer to this local, so it is set back to null before the test
    // ends.
    m_host.m_pGui = &gui;
    auto* play = new CStateGuiPlay();
    ASSERT_TRUE(gui.ChangeState(play));
    Run("function Crypt() dkStartMegaCutScene('Crypt.dungeon', 'CryptScene') After = true end");
    CLuaCoroutine& crypt = Start("Crypt");
    // The fade is asked for within the start call and has not advanced, which is why its alpha is
    // still 0.
    EXPECT_EQ(gui.GetFadeState(), CActorGui::FadeToBlack);
    EXPECT_TRUE(gui.IsFadeOnTop());
    EXPECT_EQ(gui.GetFadeAlpha(), 0.0f);
    EXPECT_TRUE(m_log.Contains("Preparing Mega CutScene"));
    EXPECT_TRUE(World().IsMegaCutScenePending());
    EXPECT_EQ(crypt.GetWaitCount(), 0) << "it yields without waiting on anything";
    EXPECT_EQ(Lua("tostring(After)"), "nil");
    // The script ends before the world has stepped: it does not wait for the scene to play, only
    // for its next update.
    EXPECT_FALSE(Tick(crypt));
    EXPECT_EQ(Lua("tostring(After)"), "true");

    // A start leaves a pending request; the next world step takes it up and makes the zone active.
    World().Step(50.0f);
    ASSERT_NE(World().GetActiveCutSceneZone(), nullptr);
    EXPECT_EQ(m_host.m_afSpeed[3], 1.0f) << "the world's speed factor stays";
    EXPECT_FALSE(play->AreHudPanelsShown()) << "the play screen's panels hide when it starts";
    m_host.m_kNotices.clear();
    Lua("dkStartMegaCutScene('Crypt.dungeon', 'CryptScene')");
    // Contains is used because a call from the main state can add its own text about not waiting.
    EXPECT_TRUE(m_asserts.Contains("Mega cut scene already playing"));
    EXPECT_FALSE(World().IsMegaCutScenePending());

    Lua("dkStopMegaCutScene()");
    EXPECT_TRUE(m_log.Contains("Stopping Mega CutScene"));
    EXPECT_EQ(TakeNotices(), (Notices{{NoticeGameplayLock, 0, 0}, {NoticeGotoGameplayState, 10, 0}}));
    EXPECT_FALSE(m_host.m_bCutScene);
    // The notices go out at the stop, but the zone is let go at the next step, so the step must
    // come before this check.
    World().Step(50.0f);
    EXPECT_EQ(World().GetActiveCutSceneZone(), nullptr);
    m_asserts.Clear();
    Lua("dkStopMegaCutScene()");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Can't stop a cut scene that doesn't exist"});
    gui.Shutdown();
    m_host.m_pGui = nullptr;
}

TEST_F(LuaScenarioThreadsTest, BadFullCutSceneNamesAskForNothing)
{
    const std::string kLong(128, 'x');
    const struct
    {
        std::string call;
        std::vector<std::string> messages;
    } kCases[] = {
        {"dkStartMegaCutScene('Crypt.dungeon')", {"dkStartMegaCutScene: Bad arguments"}},
        {"dkStartMegaCutScene('Crypt.dungeon', {})", {"dkStartMegaCutScene: Bad arguments"}},
        {"dkStartMegaCutScene('" + kLong + "', 'CryptScene')", {}},
        {"dkStartMegaCutScene('Crypt.dungeon', '" + kLong + "')", {}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.call);
        m_asserts.Clear();
        // From the main state: no yield, only its message.
        EXPECT_EQ(Lua("select('#', " + c.call + ")"), "0");
        // Refused arguments do not end the call early: it still reaches its yield, which from the
        // main state gives this second text.
        std::vector<std::string> expected = c.messages;
        expected.push_back("dkStartMegaCutScene: not called from a script thread, no wait");
        EXPECT_EQ(m_asserts.Messages(), expected);
        EXPECT_FALSE(World().IsMegaCutScenePending());
    }
}
} // namespace
