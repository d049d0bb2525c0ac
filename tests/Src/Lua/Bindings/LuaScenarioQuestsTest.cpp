// The script functions of quests and objectives: quests of the machine they address only, ids
// from 1, lines numbered per quest, player lines in the player's colour, and the banners of new
// quests (on every machine) and objectives (into an empty queue); bad arguments change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Actors/Dungeon/Quest.h"
#include "Src/Actors/Dungeon/QuestObjective.h"
#include "Src/Actors/Gui/ActorGui.h"
#include "Src/Actors/Gui/ScenarioHud.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"

using namespace Gnar;

namespace
{
// Both keys are compared in full with the key of a queued big event, so they must match the
// bindings' text exactly.
constexpr const char* kNewQuest = "voiceactedmess:newquest.description";
constexpr const char* kNewObjective = "voiceactedmess:newobjective.description";

// Drives the quest and objective functions from script and checks both places where they act: the
// local dungeon's scenario, which holds the quests and their lines, and the HUD's queue of big
// events, where the banners appear. Starting a quest queues banners too, so a test that looks at
// objective banners must empty the queue after its quests have started.
class LuaScenarioQuestsTest : public LuaTest::CLuaWorldTest
{
protected:
    // A new HUD gives every test an empty banner queue. No screen is entered, as the banners are
    // read from the HUD itself.
    void SetUp() override
    {
        CLuaWorldTest::SetUp();
        m_host.m_hud = CScenarioHud();
        m_gui.SetScenarioHud(&m_host.m_hud);
        m_host.m_pGui = &m_gui;
    }
    // The host must let go of m_gui, which is destroyed with this class before the base is.
    void TearDown() override
    {
        m_host.m_pGui = nullptr;
        CLuaWorldTest::TearDown();
    }
    CDungeonScenario& Quests() { return *Dungeon().GetScenario(); }
    // Null for an unknown quest as well as for an unknown line, so a test can check a removed line
    // directly.
    const CQuestObjective* Line(int32_t quest, int32_t line)
    {
        const CQuest* found = Quests().FindQuest(quest);
        return found ? found->FindObjective(line) : nullptr;
    }
    // The big events queued, as key and silent flag.
    std::vector<std::pair<std::string, bool>> Banners() const
    {
        std::vector<std::pair<std::string, bool>> banners;
        for (const CScenarioHud::SBigEvent& event : m_host.m_hud.GetBigEvents())
            banners.emplace_back(event.m_key, event.m_bSilent);
        return banners;
    }
    // Events show one at a time, so each pass lets the full time of the front one run out until
    // none is left.
    void EmptyBanners()
    {
        while (m_host.m_hud.IsBigEventPending())
            m_host.m_hud.Update(CScenarioHud::kBigEventSeconds);
    }

    CActorGui m_gui;
};

TEST_F(LuaScenarioQuestsTest, QuestsStartFromOneAndAnnounceThemselvesEverywhere)
{
    EXPECT_EQ(Lua("dkStartQuest(1, 0, 'quest:main')"), "1");
    // Type 0 is the main quest, of which one may run at a time. The refused start uses up no id:
    // the side quest below gets 2.
    EXPECT_EQ(Lua("dkStartQuest(1, 0, 'quest:second_main')"), "-1");
    EXPECT_TRUE(m_log.Contains("Main quest already started"));
    // Another player's quest: nothing here, the banner all the same.
    EXPECT_EQ(Lua("dkStartQuest(2, 1, 'quest:theirs')"), "-1");
    EXPECT_EQ(Lua("dkStartQuest(-1, 1, 'quest:side', 'OnSide')"), "2");
    // Four starts give four banners, though two of the starts answered -1: the refused main quest
    // and the other player's quest are announced as well.
    EXPECT_EQ(Banners(), (std::vector<std::pair<std::string, bool>>{
                             {kNewQuest, true}, {kNewQuest, false}, {kNewQuest, false}, {kNewQuest, false}}))
        << "only the first quest's banner is silent";
    ASSERT_NE(Quests().GetMainQuest(), nullptr);
    EXPECT_STREQ(Quests().GetMainQuest()->GetTitle(), "quest:main");
    const CQuest* side = Quests().FindQuest(2);
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side->GetType(), QuestSecondary);
    EXPECT_STREQ(side->GetScriptFunction(), "OnSide");

    // After the main quest stops, a new main quest starts; an unknown id stops nothing.
    Lua("dkStopQuest(1, 77)");
    // Player 2's stop names a quest id that exists here, so only the player argument keeps it from
    // working.
    Lua("dkStopQuest(2, 1)");
    EXPECT_NE(Quests().GetMainQuest(), nullptr) << "another machine's stop";
    Lua("dkStopQuest(1, 1)");
    EXPECT_EQ(Quests().GetMainQuest(), nullptr);
    // Id 1 is free again by now but is not given out a second time.
    EXPECT_EQ(Lua("dkStartQuest(1, 0, 'quest:next')"), "3");
    Lua("dkStopQuest(-1, 2)");
    EXPECT_EQ(Quests().FindQuest(2), nullptr);
}

TEST_F(LuaScenarioQuestsTest, LinesAreNumberedPerQuestAndChangeHereOnly)
{
    Lua("dkStartQuest(1, 0, 'quest:main')");
    Lua("dkStartQuest(1, 1, 'quest:side')");
    // Starting the two quests queued banners, and an objective announces itself only when nothing
    // is waiting.
    EmptyBanners();
    EXPECT_EQ(Lua("dkAddQuestObjective(1, 1, 'obj:a', 'desc:a')"), "1");
    EXPECT_EQ(Banners(), (std::vector<std::pair<std::string, bool>>{{kNewObjective, false}}));
    EXPECT_EQ(Lua("dkAddQuestObjective(1, 1, 'obj:b', '', 'OnB')"), "2");
    EXPECT_EQ(Banners().size(), 1u) << "only into an empty queue";
    // The first line of quest 2 is number 1 although quest 1 already has two lines.
    EXPECT_EQ(Lua("dkAddQuestObjective(-1, 2, 'obj:side')"), "1");
    EXPECT_EQ(Lua("dkAddQuestObjective(2, 1, 'obj:theirs')"), "-1");
    EXPECT_EQ(Quests().FindQuest(1)->GetObjectives().Count(), 2);

    ASSERT_NE(Line(1, 1), nullptr);
    EXPECT_STREQ(Line(1, 1)->GetDetails(), "desc:a");
    EXPECT_STREQ(Line(1, 1)->GetCallback(), "") << "four arguments: no click function";
    EXPECT_STREQ(Line(1, 2)->GetCallback(), "OnB");
    EXPECT_STREQ(Line(2, 1)->GetDetails(), "");

    Lua("dkUpdateQuestObjective(1, 1, 1, 'obj:a2')");
    Lua("dkSetObjectiveCounter(1, 1, 2, '3 / 5')");
    // Aimed at a line that exists here, so the unchanged text checked below shows that player 2's
    // call was ignored.
    Lua("dkUpdateQuestObjective(2, 1, 2, 'obj:not_here')");
    EXPECT_STREQ(Line(1, 1)->GetText(), "obj:a2");
    EXPECT_STREQ(Line(1, 2)->GetCounter(), "3 / 5");
    EXPECT_STREQ(Line(1, 2)->GetText(), "obj:b");
    Lua("dkRemoveQuestObjective(1, 1, 1)");
    Lua("dkRemoveQuestObjective(1, 1, 9)");
    EXPECT_EQ(Line(1, 1), nullptr);
    EXPECT_NE(Line(1, 2), nullptr);

    // Texts past their fields are cut there, and the cut is logged.
    Lua("dkSetObjectiveCounter(1, 1, 2, '" + std::string(40, 'c') + "')");
    // 40 characters are cut to 31, and the text below from 300 to 255.
    EXPECT_EQ(std::string(Line(1, 2)->GetCounter()), std::string(31, 'c'));
    EXPECT_TRUE(m_log.Contains("dkSetObjectiveCounter: argument 4 is longer than 31 characters, cut"));
    Lua("dkUpdateQuestObjective(1, 1, 2, '" + std::string(300, 't') + "')");
    EXPECT_EQ(std::string(Line(1, 2)->GetText()), std::string(255, 't'));
    EXPECT_TRUE(m_log.Contains("dkUpdateQuestObjective: argument 4 is longer than 255 characters, cut"));

    // The search below should find only what the next call logs.
    m_log.Clear();
    EXPECT_EQ(Lua("dkAddQuestObjective(1, 99, 'obj:lost')"), "-1");
    EXPECT_TRUE(m_log.Contains("Quest not found"));
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Quest not found"});
}

TEST_F(LuaScenarioQuestsTest, PlayerLinesTakeTheColourAfterThePlayersIndex)
{
    Lua("dkStartQuest(1, 0, 'quest:main')");
    // Player numbers count from 1, so player 1 uses setup 0. The colour entry is one past the
    // index: index 0 takes entry 1, while index 4 asks for entry 5, outside the table's 0 to 4,
    // and the line turns white.
    m_host.m_kSetups[0].m_uTeamColour = 0;
    m_host.m_kSetups[1].m_uTeamColour = 4; // entry 5: past the five colours
    EXPECT_EQ(Lua("dkAddPlayerToQuest(1, 1, 1)"), "1");
    EXPECT_EQ(Lua("dkAddPlayerToQuest(-1, 1, 2)"), "2");
    EXPECT_EQ(Lua("dkAddPlayerToQuest(2, 1, 1)"), "-1");
    const struct
    {
        int32_t line;
        uint8_t colour[3];
    } kCases[] = {{1, {200, 30, 30}}, {2, {255, 255, 255}}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.line);
        const CQuestObjective* line = Line(1, c.line);
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->IsPlayerLine());
        EXPECT_STREQ(line->GetDetails(), "");
        EXPECT_EQ(std::vector<uint8_t>(line->GetColour(), line->GetColour() + 3),
                  std::vector<uint8_t>(c.colour, c.colour + 3));
    }
    // The game has two players, so 0 and 3 are the nearest numbers outside; -1 does not stand for
    // every player in this argument.
    for (const char* outside : {"0", "3", "-1"})
    {
        SCOPED_TRACE(outside);
        m_asserts.Clear();
        EXPECT_EQ(Lua(std::string("dkAddPlayerToQuest(1, 1, ") + outside + ")"), "-1");
        EXPECT_EQ(m_asserts.Messages(),
                  std::vector<std::string>{"dkAddPlayerToQuest: the player number is not one "
                                           "of the game's players"});
    }
    EXPECT_EQ(Quests().FindQuest(1)->GetObjectives().Count(), 2);
}

TEST_F(LuaScenarioQuestsTest, BadQuestArgumentsChangeNothing)
{
    Lua("dkStartQuest(1, 0, 'quest:main')");
    // Takes away the quest's own banner, so that an event found at the end must come from a
    // refused call.
    EmptyBanners();
    const struct
    {
        const char* call;
        const char* result;
        const char* message;
    } kCases[] = {
        {"dkAddQuestObjective(1, 1)", "-1", "dkAddQuestObjective: Bad arguments"},
        {"dkAddQuestObjective(1, 1, {})", "-1", "dkAddQuestObjective: Bad arguments"},
        {"dkAddQuestObjective(1, 1, 'a', 'b', 'c', 'd')", "-1", "dkAddQuestObjective: Bad arguments"},
        {"dkAddPlayerToQuest(1, 1)", "-1", "dkAddPlayerToQuest: Bad arguments"},
        {"dkAddPlayerToQuest(1, 1, 'one')", "-1", "dkAddPlayerToQuest: Bad arguments"},
        {"select('#', dkStopQuest(1))", "0", "dkStopQuest: Bad arguments"},
        {"select('#', dkUpdateQuestObjective(1, 1, 1))", "0", "dkUpdateQuestObjective: Bad arguments"},
        {"select('#', dkSetObjectiveCounter(1, 1, 1, {}))", "0", "dkSetObjectiveCounter: Bad arguments"},
        {"select('#', dkRemoveQuestObjective(1, 1))", "0", "dkRemoveQuestObjective: Bad arguments"},
    };
    // The functions that return an id answer -1; the others are wrapped in select('#', ...), where
    // "0" means that they returned nothing.
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.call);
        m_asserts.Clear();
        EXPECT_EQ(Lua(c.call), c.result);
        EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{c.message});
    }
    // None of the refused calls may have added a line, though quest 1 exists and could have taken
    // it.
    EXPECT_EQ(Quests().GetMainQuest()->GetObjectives().Count(), 0);
    EXPECT_FALSE(m_host.m_hud.IsBigEventPending());
    // A start short of its name key still answers and announces (its name reads empty).
    m_asserts.Clear();
    EXPECT_EQ(Lua("dkStartQuest(1, 1)"), "2");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkStartQuest: Bad arguments"});
    EXPECT_STREQ(Quests().FindQuest(2)->GetTitle(), "");
}
} // namespace
