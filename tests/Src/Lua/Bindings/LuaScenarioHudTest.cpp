// The script functions of the scenario HUD: the play screen's gameplay state, menu buttons,
// blinking and lock state, in-game events in the six text colours, big events, recorded game
// events, the quit request and info icons, each on the machine it addresses only; values out of
// range show their texts and change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Src/Actors/Gui/ActorGui.h"
#include "Src/Actors/Gui/InfoIconManager.h"
#include "Src/Actors/Gui/ScenarioHud.h"
#include "Src/Actors/Gui/States/StateGuiPlay.h"
#include "Src/Actors/Gui/States/StateGuiScenarioEnd.h"
#include "Src/Game/GameNotice.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"

using namespace Gnar;

namespace
{
using Notices = std::vector<std::vector<int32_t>>;

// Runs the HUD script functions against a real GUI actor that shows the play screen, with a HUD
// object owned by the test host. A call can end in three places, and the tests look at each: a
// notice recorded by the host, a value on the play screen, or an entry in the HUD's lists. The
// first script argument chooses the player: 1 is the one on this machine, 2 is another's, and what
// -1 does depends on the function.
class LuaScenarioHudTest : public LuaTest::CLuaWorldTest
{
protected:
    // The base must be set up first, because it fills the host records that are cleared here. The
    // HUD is attached to the GUI before the play screen is entered.
    void SetUp() override
    {
        CLuaWorldTest::SetUp();
        // What the world's set-up told the host is not this test's.
        m_host.m_kNotices.clear();
        m_host.m_kStats.clear();
        m_host.m_hud = CScenarioHud();
        m_gui.SetScenarioHud(&m_host.m_hud);
        m_host.m_pGui = &m_gui;
        // Handed over to the GUI actor, which owns it from here on; the member only watches it.
        m_pPlay = new CStateGuiPlay();
        ASSERT_TRUE(m_gui.ChangeState(m_pPlay));
        DefineJoin();
    }
    // Undoes SetUp in reverse: the screen is shut down first, then the host lets go of m_gui,
    // which is a member of this class and is destroyed before anything in the base.
    void TearDown() override
    {
        m_gui.Shutdown();
        m_host.m_pGui = nullptr;
        CLuaWorldTest::TearDown();
    }
    // Returns the notices as {notice, value, id} and empties the record, so the next call sees
    // only newer ones.
    Notices TakeNotices()
    {
        Notices taken;
        for (const SessionTest::SNotice& notice : m_host.m_kNotices)
            taken.push_back({notice.m_iNotice, notice.m_iValue, notice.m_iId});
        m_host.m_kNotices.clear();
        return taken;
    }
    // The play screen gives way to the end-of-scenario screen.
    void LeavePlay()
    {
        ASSERT_TRUE(m_gui.ChangeState(new CStateGuiScenarioEnd()));
        float frame = 0.0f;
        // An update of zero length lets the GUI carry out the change without any time passing.
        m_gui.Update(&frame);
        // The play screen is no longer the current one, so a test must not use m_pPlay, or
        // references taken from it, after this call.
        m_pPlay = nullptr;
    }

    CActorGui m_gui;
    CStateGuiPlay* m_pPlay = nullptr; // the GUI actor's
};

TEST_F(LuaScenarioHudTest, TheGameplayStateGoesOutAsANoticeAndIsReadBackHereOnly)
{
    Lua("dkGoToGameplayState(1, 2, 7)");
    Lua("dkGoToGameplayState(1, 4)");
    Lua("dkGoToGameplayState(2, 3)");  // another machine's
    Lua("dkGoToGameplayState(-1, 3)"); // every player is not accepted here
    // Two of the four calls get through, and the missing third argument of the second arrives as
    // 0.
    EXPECT_EQ(TakeNotices(), (Notices{{NoticeGotoGameplayState, 2, 7}, {NoticeGotoGameplayState, 4, 0}}));

    // The play screen follows the notice; the raid keeps its flags byte.
    const struct
    {
        int32_t state;
        int32_t value;
        const char* read;
    } kCases[] = {{2, 7, "2,7"}, {9, 3, "9,0"}, {3, 5, "3,0"}, {0, 0, "0,0"}, {10, 0, "10,0"}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.state);
        // Called directly, because the script function only posts the notice and does not move the
        // screen itself.
        ASSERT_TRUE(m_pPlay->GoToGameplayState(c.state, c.value));
        EXPECT_EQ(Lua("J(dkGetGameplayState(1))"), c.read);
        EXPECT_EQ(Lua("J(dkGetGameplayState(2))"), "0,0");
    }
    // The 3 given with state 9 is kept by the screen, though the script read 0 and the state has
    // moved on to 10 since.
    EXPECT_EQ(m_pPlay->GetSubStateFlags(9), 3);
    EXPECT_FALSE(m_pPlay->GoToGameplayState(11, 0));
    // The refused state 11 leaves the last accepted one in place.
    EXPECT_EQ(m_pPlay->GetGameplayState(), 10);
    // Leaves a state and value that are not zero, so the "0,0" below cannot be left over from the
    // play screen.
    m_pPlay->GoToGameplayState(2, 7);
    LeavePlay();
    EXPECT_EQ(Lua("J(dkGetGameplayState(1))"), "0,0") << "under another screen";
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaScenarioHudTest, TheFullCutScenesStatesHideAndShowThePanels)
{
    EXPECT_TRUE(m_pPlay->AreHudPanelsShown());
    // State 9 hides the panels and state 10 brings them back.
    m_pPlay->GoToGameplayState(9, 3);
    EXPECT_FALSE(m_pPlay->AreHudPanelsShown());
    m_pPlay->GoToGameplayState(10, 0);
    EXPECT_TRUE(m_pPlay->AreHudPanelsShown());
}

TEST_F(LuaScenarioHudTest, MenuButtonsAreEnabledBlinkAndLock)
{
    Lua("dkSetGuiMenuEnable(-1, 3, true)");
    Lua("dkSetGuiMenuEnable(1, 5, false)");
    Lua("dkSetGuiMenuEnable(2, 0, true)");
    // Here -1 includes this machine, unlike in dkGoToGameplayState, and the call for player 2
    // leaves nothing.
    EXPECT_EQ(TakeNotices(), (Notices{{NoticeMenuButtonEnable, 3, 1}, {NoticeMenuButtonEnable, 5, 0}}));

    Lua("dkSetBlinkingMenu(1, 4, true)");
    EXPECT_EQ(m_pPlay->GetBlinkingButton(), 4);
    Lua("dkSetBlinkingMenu(2, 1, true)");
    EXPECT_EQ(m_pPlay->GetBlinkingButton(), 4);
    Lua("dkSetBlinkingMenu(-1, 2, false)");
    // Button 4 was blinking and the call names button 2; -1 means that none blinks.
    EXPECT_EQ(m_pPlay->GetBlinkingButton(), -1) << "false stops any blink";

    Lua("dkLockWhenState(-1, 5)");
    EXPECT_EQ(m_pPlay->GetLockWhenState(), 5);
    Lua("dkLockWhenState(2, 6)");
    EXPECT_EQ(m_pPlay->GetLockWhenState(), 5);
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaScenarioHudTest, ValuesOutOfRangeShowTheirTextAndChangeNothing)
{
    // A blink set beforehand shows whether a refused call changes or stops it.
    m_pPlay->SetBlinkingButton(2);
    const struct
    {
        const char* call;
        const char* message;
    } kCases[] = {
        {"dkGoToGameplayState(1, 11)", "dkGoToGameplayState: the gameplay state is not 0 to 10"},
        {"dkGoToGameplayState(1, -1)", "dkGoToGameplayState: the gameplay state is not 0 to 10"},
        {"dkGoToGameplayState(1)", "dkGoToGameplayState: Bad arguments"},
        {"dkSetGuiMenuEnable(1, 6, true)", "dkSetGuiMenuEnable: the button is not 0 to 5"},
        {"dkSetGuiMenuEnable(1, -1, true)", "dkSetGuiMenuEnable: the button is not 0 to 5"},
        {"dkSetGuiMenuEnable(1, 2, 1)", "dkSetGuiMenuEnable: Bad arguments"},
        {"dkSetBlinkingMenu(1, 6, true)", "dkSetBlinkingMenu: the button is not 0 to 5"},
        {"dkSetBlinkingMenu(1, 1)", "dkSetBlinkingMenu: Bad arguments"},
        {"dkLockWhenState(1)", "dkLockWhenState: Bad arguments"},
        {"dkAddEvent(1, 'ev:key', 6, 0, 0)", "dkAddEvent: the colour is not 0 to 5"},
        {"dkAddEvent(1, 'ev:key', -1, 0, 0)", "dkAddEvent: the colour is not 0 to 5"},
        {"dkAddEvent(1, 'ev:key', 1, 0)", "dkAddEvent: Bad arguments"},
        {"dkAddBigEvent(1, 'big:key')", "dkAddBigEvent: Bad arguments"},
        {"dkRecordEvent(1, 0, 0, 0, 0)", "dkRecordEvent: Bad arguments"},
        {"dkRemoveInfoIcon(1)", "dkRemoveInfoIcon: Bad arguments"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.call);
        m_asserts.Clear();
        // select('#', ...) counts the results, so "0" proves that the function returned nothing at
        // all, not even nil.
        EXPECT_EQ(Lua(std::string("select('#', ") + c.call + ")"), "0");
        EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{c.message});
    }
    // Covers the rows as a whole: the calls refused above must have left no notice, blink change,
    // lock state, label, big event or statistic.
    EXPECT_TRUE(TakeNotices().empty());
    EXPECT_EQ(m_pPlay->GetBlinkingButton(), 2);
    EXPECT_EQ(m_pPlay->GetLockWhenState(), -1);
    EXPECT_TRUE(m_host.m_hud.GetEventLabels().empty());
    EXPECT_FALSE(m_host.m_hud.IsBigEventPending());
    EXPECT_TRUE(m_host.m_kStats.empty());
}

TEST_F(LuaScenarioHudTest, EventsTakeTheirColourFromTheTable)
{
    // Indexed by the colour number that the script passes, 0 to 5.
    const uint32_t kWords[] = {0xFF000000u, 0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFDA8118u};
    for (int colour = 0; colour < 6; ++colour)
        Call("dkAddEvent(1, 'ev:key', %d, 40, 3)", colour);
    Lua("dkAddEvent(2, 'ev:theirs', 1, 0, 0)");
    Lua("dkAddEvent(-1, 'ev:all', 1, 0, 0)"); // the local player's only
    // A reference to the live list, so the sizes read after each Update below are current.
    const auto& labels = m_host.m_hud.GetEventLabels();
    ASSERT_EQ(labels.size(), 6u);
    for (int colour = 0; colour < 6; ++colour)
    {
        SCOPED_TRACE(colour);
        EXPECT_EQ(labels[size_t(colour)].m_colour.GetWord(), kWords[colour]);
        EXPECT_EQ(labels[size_t(colour)].m_text, "ev:key");
        EXPECT_EQ(labels[size_t(colour)].m_iValue, 40);
        EXPECT_TRUE(labels[size_t(colour)].m_bLocalized);
    }
    // A label lives 10 seconds.
    m_host.m_hud.Update(9.9f);
    EXPECT_EQ(labels.size(), 6u);
    // 9.9 and 0.2 make 10.1 s, just past the limit. The labels were added without an update in
    // between, so they expire together.
    m_host.m_hud.Update(0.2f);
    EXPECT_TRUE(labels.empty());
}

TEST_F(LuaScenarioHudTest, BigEventsWaitTheirTurnUnlessForced)
{
    Lua("dkAddBigEvent(1, 'big:first', false)");
    // Dropped because the queue already holds an event and this one is not forced; a forced one is
    // appended behind it.
    Lua("dkAddBigEvent(1, 'big:dropped', false)");
    Lua("dkAddBigEvent(2, 'big:theirs', true)");
    Lua("dkAddBigEvent(-1, 'big:forced', true)");
    const auto& queue = m_host.m_hud.GetBigEvents();
    // Must hold before the entries are indexed. The event for player 2 is missing although it was
    // forced.
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0].m_key, "big:first");
    EXPECT_EQ(queue[1].m_key, "big:forced");
    EXPECT_FALSE(queue[1].m_bSilent);
    EXPECT_EQ(queue[1].m_fSeconds, 3.0f);
    // One at a time, 3 s each.
    m_host.m_hud.Update(2.0f);
    EXPECT_TRUE(queue[0].m_bShown);
    EXPECT_FALSE(queue[1].m_bShown);
    // 2 and 1 make the full 3 s, so the first event leaves and the forced one moves up to index 0.
    m_host.m_hud.Update(1.0f);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].m_key, "big:forced");

    // A key of 64 characters or more is refused.
    const std::string key63(63, 'k');
    Lua("dkAddBigEvent(1, '" + key63 + "', true)");
    // One character more makes 64, which is refused even when forced; the queue holds the waiting
    // event and the 63-character key.
    Lua("dkAddBigEvent(1, '" + key63 + "x', true)");
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[1].m_key, key63);
    EXPECT_TRUE(m_log.Contains("its key is longer than 63 characters"));
}

TEST_F(LuaScenarioHudTest, RecordedEventsAndTheQuitRequestReachEveryMachine)
{
    // Another player's event still goes to the hub (its statistics are that player's).
    Lua("dkRecordEvent(1, -1, 7, 3, 11, 12)");
    Lua("dkRecordEvent(2, -1, 7, 4, 11, 12)");
    // Only the local player's call leaves a statistic, made of its last four arguments; the -1 is
    // not part of it.
    EXPECT_EQ(m_host.m_kStats, std::vector<std::string>{"7,3,11,12"});
    Lua("dkQuitGame()");
    EXPECT_TRUE(m_log.Contains("dkQuitGame called"));
}

TEST_F(LuaScenarioHudTest, InfoIconsComeInOrderOnThePlayScreenOnly)
{
    const uint16_t imp = Worker(3, 3);
    const std::string cell = std::to_string(Index(4, 4));
    EXPECT_EQ(Lua("dkAddInfoIconOnCell(1, 1, " + cell + ", 'icon_cell')"), "0");
    EXPECT_EQ(Call("dkAddInfoIconOnCharacter(-1, %d, 'icon_unit')", imp), "1");
    EXPECT_EQ(Lua("dkAddInfoIconOnProp(1, 1, 12, 'icon_prop')"), "2");
    // The refusal uses up no id: the next icon added further down gets 3.
    EXPECT_EQ(Lua("dkAddInfoIconOnProp(2, 1, 12, 'icon_prop')"), "-1") << "another machine's";
    const CInfoIconManager& icons = m_pPlay->GetInfoIconManager();
    const struct
    {
        int32_t id;
        int32_t kind;
        int8_t dungeon;
        int32_t target;
        const char* name;
    } kIcons[] = {
        {0, 7, 1, Index(4, 4), "icon_cell"}, {1, 8, -1, imp, "icon_unit"}, {2, 9, 1, 12, "icon_prop"}};
    for (const auto& c : kIcons)
    {
        SCOPED_TRACE(c.id);
        const CInfoIconManager::SScriptIcon* icon = icons.FindScriptIcon(c.id);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->m_iKind, c.kind);
        EXPECT_EQ(icon->m_iDungeon, c.dungeon);
        EXPECT_EQ(icon->m_iTarget, c.target);
        EXPECT_EQ(icon->m_name, c.name);
    }
    Lua("dkRemoveInfoIcon(1, 1)");
    Lua("dkRemoveInfoIcon(1, 9)");
    Lua("dkRemoveInfoIcon(2, 2)");
    // Three icons less one: id 9 does not exist, and the call for player 2 does not reach this
    // screen.
    EXPECT_EQ(icons.GetScriptIcons().size(), 2u);
    EXPECT_EQ(icons.FindScriptIcon(1), nullptr);
    EXPECT_EQ(Lua("dkAddInfoIconOnCell(1, 1, 0, 'again')"), "3") << "ids are never given twice";

    // The icon manager belongs to the play screen, so the reference taken above must not be used
    // from here on.
    LeavePlay();
    EXPECT_EQ(Lua("dkAddInfoIconOnCell(1, 1, 0, 'off')"), "-1");
    EXPECT_EQ(Call("dkAddInfoIconOnCharacter(1, %d, 'off')", imp), "-1");
    EXPECT_EQ(Lua("dkAddInfoIconOnProp(1, 1, 12, 'off')"), "-1");
    EXPECT_TRUE(m_asserts.Messages().empty());
}
} // namespace
