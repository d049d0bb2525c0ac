// The scenario state of a player dungeon on a real script host: quests and their lines, the
// dialog that holds a coroutine, the wait for a click and the saved record.
#include <gtest/gtest.h>

#include <string>

#include "Common/Serialization/SerialTestSupport.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Actors/Dungeon/Quest.h"
#include "Src/Actors/Dungeon/QuestObjective.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Session/ScriptedSessionFixture.h"

using namespace Gnar;

namespace
{
// Waiter yields once and records the values it is resumed with.
constexpr const char* kWaiter = R"(
function Waiter(tag)
    Record("start " .. tag)
    local a, b, c, d = coroutine.yield()
    Record(tag .. ":" .. tostring(a) .. "," .. tostring(b) .. "," .. tostring(c) .. "," .. tostring(d))
end
)";

// Each test gets a fresh world whose script host knows Waiter. Got() hands out what the script
// recorded since the last call, so an empty string means that nothing ran in between. Two clocks
// are kept apart: Scenario().Step moves a dialog's timer, while Tick gives the coroutine its
// chance to run on. A test has to drive both to see a script resume after a timed dialog.
class DungeonScenarioTest : public SessionTest::CScriptedSessionTest
{
protected:
    void SetUp() override { StartRecordingWorld(kWaiter); }
    // The scenario belongs to the world and is dereferenced unchecked, so this works only after
    // SetUp has built the world with player dungeon 1.
    CDungeonScenario& Scenario() { return *World().GetPlayerDungeon(1)->GetScenario(); }
    // A started Waiter, suspended at its yield.
    void StartWaiter(CLuaCoroutine& record, int32_t tag)
    {
        TLuaParams<int32_t> params(tag);
        // A fatal assertion leaves only this helper, not the test that called it. That is why the
        // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(m_lua.StartCoroutine("Waiter", &params, &record));
        // A live thread shows that Waiter stopped at its yield; the tests need a suspended
        // coroutine to hold.
        ASSERT_NE(record.GetThread(), nullptr);
        // Reading the start entry here also empties the record, so the next Got() in a test shows
        // only what the resume wrote.
        EXPECT_EQ(Got(), "start " + std::to_string(tag));
    }
    // Updates the coroutine alone, 50 ms a step. A held coroutine stays suspended through this
    // however often it is called, and no dialog timer moves.
    void Tick(CLuaCoroutine& record, int steps = 1)
    {
        const float ms = 50.0f;
        for (int i = 0; i < steps; ++i)
            record.Update(&ms);
    }
};

TEST_F(DungeonScenarioTest, QuestIdsGrowOverTheGameAndASecondMainQuestIsRefused)
{
    CDungeonScenario& scenario = Scenario();
    // Ids start at 1 and come from one counter shared by main and secondary quests, so the side
    // quest started next gets 2.
    EXPECT_EQ(scenario.StartQuest(QuestMain, "MAIN", "MainScript"), 1);
    EXPECT_EQ(scenario.StartQuest(QuestSecondary, "SIDE", ""), 2);
    // Only one main quest may run at a time. The refusal is reported by -1 and an assert message,
    // and the running quest 1 stays in place.
    EXPECT_EQ(scenario.StartQuest(QuestMain, "AGAIN", ""), -1);
    EXPECT_TRUE(m_asserts.Contains("Main quest already started"));
    scenario.StopQuest(1);
    scenario.StopQuest(2);
    EXPECT_EQ(scenario.GetMainQuest(), nullptr);
    EXPECT_EQ(scenario.GetSubQuests().Count(), 0);
    // Stopping both quests frees the main place but gives no id back: 1 and 2 are used up, the
    // refused start took none, so this one is 3.
    EXPECT_EQ(scenario.StartQuest(QuestMain, "NEXT", ""), 3) << "the refused start took no id";
    EXPECT_EQ(scenario.GetNextQuestId(), 4);
}

TEST_F(DungeonScenarioTest, ObjectivesKeepTheirIdsAndUnknownQuestsGiveMinusOne)
{
    CDungeonScenario& scenario = Scenario();
    const int32_t quest = scenario.StartQuest(QuestSecondary, "SIDE", "");
    // Objective ids count from 1 within their quest, independent of the quest's own id.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(scenario.AddQuestObjective(quest, "OBJ", "DETAILS", "Callback"), i);
    // Taking out the middle objective must not renumber the others, because scripts hold on to the
    // ids. The list closes up to two entries while the keys stay 1 and 3.
    scenario.RemoveQuestObjective(quest, 2);
    const CQuest* side = scenario.FindQuest(quest);
    ASSERT_NE(side, nullptr);
    ASSERT_EQ(side->GetObjectives().Count(), 2);
    EXPECT_EQ(side->GetObjectives()[0].key, 1);
    EXPECT_EQ(side->GetObjectives()[1].key, 3);
    const uint8_t colour[3] = {10, 20, 30};
    // A player line draws from the same counter as a normal objective. Three ids were given out,
    // so it becomes 4 although only two entries are left.
    EXPECT_EQ(scenario.AddPlayerToQuest(quest, "Ulrik", colour), 4);
    const CQuestObjective* line = side->FindObjective(4);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->IsPlayerLine());
    EXPECT_STREQ(line->GetText(), "Ulrik");
    // The last of the three colour bytes shows that the whole colour was taken over, not just its
    // first component.
    EXPECT_EQ(line->GetColour()[2], 30);
    EXPECT_EQ(side->FindObjective(1)->GetColour()[0], 255) << "a normal objective is white";

    // The list is compared as a whole below, so messages from the calls above must not be in it.
    m_asserts.Clear();
    EXPECT_EQ(scenario.AddQuestObjective(99, "OBJ", "", ""), -1);
    EXPECT_EQ(scenario.AddPlayerToQuest(99, "Ulrik", colour), -1);
    EXPECT_EQ(m_asserts.Messages(), (std::vector<std::string>{"Quest not found", "Quest not found"}));
}

TEST_F(DungeonScenarioTest, UpdatesShowTheCounterAndLongTextsAreCut)
{
    CDungeonScenario& scenario = Scenario();
    // Both strings are longer than their fields. They are cut to 255 and 31 characters instead of
    // making the start fail.
    const int32_t quest =
        scenario.StartQuest(QuestMain, std::string(300, 't').c_str(), std::string(40, 'f').c_str());
    const int32_t line = scenario.AddQuestObjective(quest, "OBJ", "", "");
    const CQuest* main = scenario.FindQuest(quest);
    EXPECT_EQ(std::string(main->GetTitle()).size(), 255u);
    EXPECT_EQ(std::string(main->GetScriptFunction()).size(), 31u);
    EXPECT_FALSE(main->FindObjective(line)->IsCounterShown());
    // Setting a counter does two things: it stores the text, here cut from 40 to 31 characters,
    // and it turns the display on, which was off for the new objective.
    scenario.SetObjectiveCounter(quest, line, std::string(40, '9').c_str());
    EXPECT_TRUE(main->FindObjective(line)->IsCounterShown());
    EXPECT_EQ(std::string(main->FindObjective(line)->GetCounter()).size(), 31u);
    scenario.UpdateQuestObjective(quest, line, "OBJ_DONE");
    EXPECT_STREQ(main->FindObjective(line)->GetText(), "OBJ_DONE");

    scenario.StopQuest(quest);
    // Scripts may still refer to a quest that has been stopped. These three calls have to pass
    // without effect and must not bring the quest back.
    scenario.UpdateQuestObjective(quest, line, "LATE");
    scenario.SetObjectiveCounter(quest, line, "LATE");
    scenario.RemoveQuestObjective(quest, line);
    EXPECT_EQ(scenario.FindQuest(quest), nullptr) << "a stopped quest stays gone";
}

TEST_F(DungeonScenarioTest, QuestsReadBackWholeAndSaveTheSameBytes)
{
    // A scenario outside any world is enough here, since starting quests and writing the record
    // need no session.
    CDungeonScenario scenario;
    const int32_t main = scenario.StartQuest(QuestMain, "MAIN", "MainScript");
    scenario.AddQuestObjective(main, "OBJ_A", "OBJ_A_DETAILS", "OnA");
    scenario.AddQuestObjective(main, "OBJ_B", "", "");
    // Leaves a gap on purpose. With objective 1 gone the list holds one entry but the next id is
    // 3, so a reader that derived the id from the count would be caught.
    scenario.RemoveQuestObjective(main, 1);
    scenario.SetObjectiveCounter(main, 2, "2/5");
    const int32_t side = scenario.StartQuest(QuestSecondary, "SIDE", "");
    const uint8_t colour[3] = {1, 2, 3};
    scenario.AddPlayerToQuest(side, "Ulrik", colour);
    scenario.SetBuildRestriction(-1, 77, 90);
    const SerialTest::Bytes bytes = SerialTest::WriteBytes(scenario);

    CDungeonScenario read;
    ASSERT_TRUE(SerialTest::ReadBytes(read, bytes));
    // Writing the read scenario again compares the whole record at once, including fields that
    // have no check of their own below.
    EXPECT_EQ(SerialTest::WriteBytes(read), bytes);
    EXPECT_EQ(read.GetNextQuestId(), 3);
    EXPECT_EQ(read.GetRestrictedCell(), 77);
    const CQuest* quest = read.FindQuest(main);
    ASSERT_NE(quest, nullptr);
    EXPECT_EQ(quest->GetNextObjectiveId(), 3);
    ASSERT_EQ(quest->GetObjectives().Count(), 1);
    EXPECT_STREQ(quest->FindObjective(2)->GetCounter(), "2/5");
    EXPECT_TRUE(quest->FindObjective(2)->IsCounterShown());
    EXPECT_EQ(quest->FindObjective(2)->GetMarker(), nullptr);
    ASSERT_NE(read.FindQuest(side), nullptr);
    EXPECT_TRUE(read.FindQuest(side)->FindObjective(1)->IsPlayerLine());
    // New objectives go on from the saved counter, so an id handed out before the save is not
    // given to another line after it.
    EXPECT_EQ(read.AddQuestObjective(main, "NEW", "", ""), 3);
}

TEST_F(DungeonScenarioTest, TheRecordWithoutQuestsHoldsItsRowsInOrder)
{
    // The second argument is the dungeon number, which comes back as the first byte of the record.
    CDungeonScenario scenario(nullptr, 2);
    scenario.SetBuildRestriction(4, 230, 90);
    // Each pair is a value and its width in bytes. The restriction set above appears as 4, 230 and
    // 90, and an id of -1 is stored as 0xFFFFFFFF.
    EXPECT_EQ(SerialTest::WriteBytes(scenario),
              SerialTest::Stream({{2, 1},          {4, 4}, {230, 4}, {90, 4}, {0, 1}, // no decal
                                  {0xFFFFFFFF, 4},                 // no coroutine waits for a click
                                  {0, 4},          {0, 4}, {1, 4}, // next quest id
                                  {0, 8},                          // no main quest
                                  {0, 4},                          // no secondary quest
                                  {0, 1},          {0, 1}, {0, 1},   {0, 1},  {0, 1},
                                  {0, 1},             // the GUI actor's six toggles
                                  {0, 4},             // no dialog timer
                                  {0, 1},             // no dialog shown
                                  {0xFFFFFFFF, 4}})); // no coroutine waits for a dialog
}

TEST_F(DungeonScenarioTest, ADialogWaitingAtTheSaveReadsBackWithItsTimeAndItsCoroutine)
{
    CLuaCoroutine waiter;
    ASSERT_NO_FATAL_FAILURE(StartWaiter(waiter, 1));
    // PlayDialog returns true when the dialog took hold of the coroutine. The duration is in
    // seconds, while Step counts in milliseconds.
    ASSERT_TRUE(Scenario().PlayDialog("DIALOG", nullptr, 0, 2.5f, -1, &waiter, "Talker"));
    const SerialTest::Bytes bytes = SerialTest::WriteBytes(Scenario());
    // The last nine bytes: the timer, the shown flag and the waiting coroutine's id.
    ASSERT_GT(bytes.size(), 9u);
    // Reading needs no live coroutine: the record carries just its id, which is compared with the
    // waiter's below.
    CDungeonScenario read;
    ASSERT_TRUE(SerialTest::ReadBytes(read, bytes));
    EXPECT_EQ(read.GetDialogTimer(), 2.5f);
    EXPECT_TRUE(read.IsDialogActive());
    EXPECT_EQ(read.GetDialogCoroutine(), waiter.GetId());
    EXPECT_EQ(SerialTest::WriteBytes(read), bytes);
    // The offsets count back from the end: 4 bytes of coroutine id, 1 of the shown flag and 4 of
    // the timer make 9. As floats the first two values are -1.0 and a NaN; the third is -2 as a
    // signed id, where -1 is the lowest allowed.
    const struct
    {
        const char* what;
        size_t from_end;
        uint32_t value;
    } cases[] = {
        {"a negative timer", 9, 0xBF800000u},
        {"a timer that is no number", 9, 0x7FC00000u},
        {"a coroutine id below none", 4, 0xFFFFFFFEu},
    };
    for (const auto& c : cases)
    {
        SerialTest::Bytes bad = bytes;
        // Puts the value in low byte first, the byte order of the record.
        for (int b = 0; b < 4; ++b)
            bad[bad.size() - c.from_end + size_t(b)] = uint8_t(c.value >> (8 * b));
        CDungeonScenario refused;
        EXPECT_FALSE(SerialTest::ReadBytes(refused, bad)) << c.what;
        // A failed read must not leave a dialog standing that nothing would end.
        EXPECT_FALSE(refused.IsDialogActive()) << c.what;
    }
    // The world's scenario outlives the local waiter, so the dialog lets go of it before it is
    // destroyed.
    Scenario().EndDialog();
}

TEST_F(DungeonScenarioTest, BadQuestRecordsFailTheRead)
{
    CDungeonScenario scenario;
    const int32_t main = scenario.StartQuest(QuestMain, "MAIN", "");
    scenario.AddQuestObjective(main, "OBJ", "", "");
    const SerialTest::Bytes good = SerialTest::WriteBytes(scenario);
    // The next quest id sits after dungeon, three restriction words, the decal byte and the
    // three wait words.
    constexpr size_t kNextQuestId = 1 + 12 + 1 + 12;
    struct Case
    {
        const char* what;
        size_t at;
        uint8_t value;
    };
    // The quest started above has id 1, so the stored next id is 2. Writing 1 would hand out the
    // main quest's id again, and 0 lies below the first valid id.
    const Case cases[] = {
        {"next quest id at or below the main quest's", kNextQuestId, 1},
        {"next quest id below 1", kNextQuestId, 0},
        {"a secondary count beyond the stream", kNextQuestId + 4 + 8 + 3, 0x7F},
    };
    for (const Case& c : cases)
    {
        SerialTest::Bytes bad = good;
        bad[c.at] = c.value;
        CDungeonScenario read;
        EXPECT_FALSE(SerialTest::ReadBytes(read, bad)) << c.what;
        // The damage is found partway through the record, yet no half-read main quest may remain.
        EXPECT_EQ(read.GetMainQuest(), nullptr) << c.what;
    }
    // A title without its terminator.
    SerialTest::Bytes unterminated = good;
    const std::string title = "MAIN";
    // The title is found by its text, so this part does not depend on a computed offset.
    auto found = std::search(unterminated.begin(), unterminated.end(), title.begin(), title.end());
    ASSERT_NE(found, unterminated.end());
    // Fills the title's whole field of 256 bytes, which leaves no zero byte to end the string.
    std::fill(found, found + 256, uint8_t('x'));
    CDungeonScenario read;
    EXPECT_FALSE(SerialTest::ReadBytes(read, unterminated));
}

// The Part's edge cases of dialogs and waits, each on its own coroutine.
TEST_F(DungeonScenarioTest, ADialogOfNoDurationNeverEndsAndHoldsNothing)
{
    CLuaCoroutine waiter;
    ASSERT_NO_FATAL_FAILURE(StartWaiter(waiter, 1));
    // With a duration of 0 the call returns false and adds no wait; otherwise the script would
    // hang on a dialog without an end.
    EXPECT_FALSE(Scenario().PlayDialog("DIALOG", nullptr, 0, 0.0f, -1, &waiter, "Talker"));
    EXPECT_FALSE(Scenario().IsDialogActive());
    EXPECT_EQ(waiter.GetWaitCount(), 0);
    // Neither a step nor an explicit end may find anything to release here.
    Scenario().Step(50.0f);
    Scenario().EndDialog();
    EXPECT_EQ(Scenario().GetDialogCoroutine(), -1);
}

TEST_F(DungeonScenarioTest, ATimedDialogResumesItsCoroutineOnceAtItsEnd)
{
    CLuaCoroutine waiter;
    ASSERT_NO_FATAL_FAILURE(StartWaiter(waiter, 2));
    // 0.1 s is exactly two steps of 50 ms, so the dialog has to survive the first step and end on
    // the second.
    ASSERT_TRUE(Scenario().PlayDialog("DIALOG", nullptr, 0, 0.1f, -1, &waiter, "Talker"));
    EXPECT_EQ(waiter.GetWaitCount(), 1);
    // The dialog holds the script by a wait count of 1 with the resume flag down; both have to
    // change before the coroutine may go on.
    EXPECT_FALSE(waiter.GetResumeFlag());
    Tick(waiter, 3);
    EXPECT_EQ(Got(), "") << "held while the dialog runs";
    Scenario().Step(50.0f);
    EXPECT_TRUE(Scenario().IsDialogActive());
    Scenario().Step(50.0f);
    EXPECT_FALSE(Scenario().IsDialogActive());
    // The end of the dialog only releases the hold. The script itself runs on at the coroutine's
    // next update, and it gets no values, hence the four nils.
    Tick(waiter);
    EXPECT_EQ(Got(), "2:nil,nil,nil,nil");
    // A further step and a further end would push the count to -1 if the dialog did not forget its
    // coroutine when it ended.
    Scenario().Step(50.0f);
    Scenario().EndDialog();
    EXPECT_EQ(waiter.GetWaitCount(), 0) << "ended once";
}

TEST_F(DungeonScenarioTest, ASkipBeforeTheTimerResumesOnceAndTheTimerDoesNothingMore)
{
    CLuaCoroutine waiter;
    ASSERT_NO_FATAL_FAILURE(StartWaiter(waiter, 3));
    ASSERT_TRUE(Scenario().PlayDialog("DIALOG", nullptr, 0, 5.0f, -1, &waiter, "Talker"));
    Scenario().EndDialog();
    EXPECT_EQ(Scenario().GetDialogTimer(), 0.0f);
    Tick(waiter);
    EXPECT_EQ(Got(), "3:nil,nil,nil,nil");
    // 120 steps of 50 ms are 6 s, well past the 5 s the skipped dialog would have lasted.
    for (int i = 0; i < 120; ++i)
        Scenario().Step(50.0f);
    EXPECT_EQ(waiter.GetWaitCount(), 0);
}

TEST_F(DungeonScenarioTest, TheClickAnswerIsSignExtendedInItsOrderAndCoroutineZeroCanWait)
{
    CLuaCoroutine waiter;
    ASSERT_NO_FATAL_FAILURE(StartWaiter(waiter, 4));
    // Id 0 is a real coroutine and only -1 means none, so a check for a non-zero id would lose
    // this wait.
    ASSERT_EQ(waiter.GetId(), 0) << "the first coroutine of the table";
    Scenario().WaitForClick(waiter.GetId(), 7, 1, 2);
    // The answer runs the script at once, without a Tick. The byte 0xFE arrives as -2, and the
    // last two arguments change places: -3 and 99 reach the script as 99 and -3.
    Scenario().ResumeWaitForClick(0xFE, 1234, -3, 99);
    EXPECT_EQ(Got(), "4:-2,1234,99,-3");
    EXPECT_EQ(Scenario().GetClickWait(), -1);
    // The first answer cleared the wait, so a second click finds no one to resume.
    Scenario().ResumeWaitForClick(1, 1, 1, 1);
    EXPECT_EQ(Got(), "") << "the wait is over";
}

TEST_F(DungeonScenarioTest, ASecondWaitReleasesTheFirstAndACancelReleasesTheThread)
{
    CLuaCoroutine first;
    CLuaCoroutine second;
    ASSERT_NO_FATAL_FAILURE(StartWaiter(first, 5));
    ASSERT_NO_FATAL_FAILURE(StartWaiter(second, 6));
    Scenario().WaitForClick(first.GetId(), 0, 0, 0);
    // There is room for one click wait. The new one takes the place, and the coroutine that waited
    // before is released without being resumed and can no longer be found by its id.
    Scenario().WaitForClick(second.GetId(), 0, 0, 0);
    EXPECT_EQ(first.GetThread(), nullptr) << "the first wait's thread is released";
    EXPECT_EQ(m_lua.GetCoroutineById(first.GetId()), nullptr);
    Scenario().CancelWaitForClick();
    EXPECT_EQ(second.GetThread(), nullptr);
    EXPECT_EQ(Scenario().GetClickWait(), -1);
    EXPECT_EQ(Got(), "") << "a cancel resumes nothing";
}

TEST_F(DungeonScenarioTest, DialogTextsGoThroughTheTypedFormatterIntoTheirField)
{
    const ZorGui::TextFormat::Argument values[] = {int32_t(3), "gold"};
    // The two values fill the first two placeholders. What follows stays in the text as it is: %n
    // is not acted on, and the last two %s have no value left. The duration of 0 does not keep the
    // text from being set.
    Scenario().PlayDialog("%d pieces of %s %n%s%s", values, 2, 0.0f, -1, nullptr, "");
    EXPECT_STREQ(Scenario().GetDialogText(), "3 pieces of gold %n%s%s");
    // The dialog field keeps 1023 characters, so a text of 2000 is cut and not refused.
    const std::string longKey(2000, 'a');
    Scenario().PlayDialog(longKey.c_str(), values, 2, 0.0f, -1, nullptr, "");
    EXPECT_EQ(std::string(Scenario().GetDialogText()).size(), 1023u);
}
// A dialog that holds a coroutine stands alike on every player dungeon; whichever end comes
// first (a skip of either player, the timer) ends it on both and resumes the coroutine once.
TEST_F(DungeonScenarioTest, ASharedDialogEndsOnEveryDungeonAndResumesItsCoroutineOnce)
{
    enum class EEnd
    {
        SkipByFirst,
        SkipBySecond,
        Timer,
    };
    const struct
    {
        const char* name;
        EEnd end;
    } cases[] = {{"skip by player 1", EEnd::SkipByFirst},
                 {"skip by player 2", EEnd::SkipBySecond},
                 {"timer", EEnd::Timer}};
    // Every case uses its own tag, so a late resume from an earlier case could not pass for the
    // current one.
    int32_t tag = 10;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDungeonScenario& first = *World().GetPlayerDungeon(1)->GetScenario();
        CDungeonScenario& second = *World().GetPlayerDungeon(2)->GetScenario();
        CLuaCoroutine waiter;
        ASSERT_NO_FATAL_FAILURE(StartWaiter(waiter, tag));
        // Started through the second dungeon on purpose: the voice must still land on the first,
        // the local one, while both show the dialog.
        ASSERT_TRUE(second.PlaySharedDialog("DIALOG", nullptr, 0, 0.1f, 7, &waiter, "Talker"));
        EXPECT_EQ(waiter.GetWaitCount(), 1) << "held once";
        for (const CDungeonScenario* scenario : {&first, &second})
        {
            EXPECT_TRUE(scenario->IsDialogActive());
            EXPECT_EQ(scenario->GetDialogCoroutine(), waiter.GetId());
            EXPECT_FLOAT_EQ(scenario->GetDialogTimer(), 0.1f);
        }
        EXPECT_EQ(first.GetDialogVoice(), 7) << "the voice plays for the local dungeon";
        EXPECT_EQ(second.GetDialogVoice(), -1);
        switch (c.end)
        {
        case EEnd::SkipByFirst:
            first.EndDialog();
            break;
        case EEnd::SkipBySecond:
            second.EndDialog();
            break;
        case EEnd::Timer:
            // The first dungeon's second step reaches 0.1 s and ends the dialog on both. The
            // second dungeon is stepped right after and must not release the coroutine again.
            for (int i = 0; i < 2; ++i)
            {
                first.Step(50.0f);
                second.Step(50.0f);
            }
            break;
        }
        for (const CDungeonScenario* scenario : {&first, &second})
        {
            EXPECT_FALSE(scenario->IsDialogActive());
            EXPECT_EQ(scenario->GetDialogCoroutine(), -1);
        }
        EXPECT_EQ(waiter.GetWaitCount(), 0) << "released once";
        Tick(waiter);
        EXPECT_EQ(Got(), std::to_string(tag) + ":nil,nil,nil,nil");
        // Late ends and a late step on either dungeon must leave the count at 0.
        first.EndDialog();
        second.EndDialog();
        second.Step(50.0f);
        EXPECT_EQ(waiter.GetWaitCount(), 0);
        ++tag;
    }
}

// A dialog that takes the place of one still holding its script lets that script go on at once,
// on one dungeon and on every dungeon of a shared dialog; the new one holds only its own.
TEST_F(DungeonScenarioTest, ADialogThatReplacesAHeldOneLetsTheFirstScriptGoOnOnce)
{
    CDungeonScenario& first = *World().GetPlayerDungeon(1)->GetScenario();
    CDungeonScenario& second = *World().GetPlayerDungeon(2)->GetScenario();
    const struct
    {
        const char* name;
        bool shared;
    } cases[] = {{"one dungeon", false}, {"shared", true}};
    int32_t tag = 30;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLuaCoroutine held;
        CLuaCoroutine next;
        ASSERT_NO_FATAL_FAILURE(StartWaiter(held, tag));
        ASSERT_NO_FATAL_FAILURE(StartWaiter(next, tag + 1));
        // Runs the same steps through either entry point, so both cases share the checks below.
        const auto play = [&](CLuaCoroutine& waiter)
        {
            return c.shared ? first.PlaySharedDialog("DIALOG", nullptr, 0, 5.0f, -1, &waiter, "")
                            : first.PlayDialog("DIALOG", nullptr, 0, 5.0f, -1, &waiter, "");
        };
        ASSERT_TRUE(play(held));
        ASSERT_TRUE(play(next));
        EXPECT_EQ(held.GetWaitCount(), 0) << "released by the dialog that took its place";
        EXPECT_EQ(next.GetWaitCount(), 1);
        EXPECT_EQ(first.GetDialogCoroutine(), next.GetId());
        // A plain dialog stays on the dungeon that played it, so in the first case the second
        // dungeon has no coroutine.
        EXPECT_EQ(second.GetDialogCoroutine(), c.shared ? next.GetId() : -1);
        Tick(held);
        EXPECT_EQ(Got(), std::to_string(tag) + ":nil,nil,nil,nil");
        // Releasing the first script must not loosen the hold on the second, so ticking it records
        // nothing yet.
        Tick(next);
        EXPECT_EQ(Got(), "") << "the new dialog still holds its script";
        first.EndDialog();
        second.EndDialog();
        EXPECT_EQ(held.GetWaitCount(), 0) << "never released twice";
        EXPECT_EQ(next.GetWaitCount(), 0);
        Tick(next);
        EXPECT_EQ(Got(), std::to_string(tag + 1) + ":nil,nil,nil,nil");
        // Each case uses up two tags: 30 and 31, then 32 and 33.
        tag += 2;
    }
}

TEST_F(DungeonScenarioTest, ASharedDialogWithoutDurationOrCoroutineHoldsNothing)
{
    CDungeonScenario& first = *World().GetPlayerDungeon(1)->GetScenario();
    CDungeonScenario& second = *World().GetPlayerDungeon(2)->GetScenario();
    CLuaCoroutine waiter;
    ASSERT_NO_FATAL_FAILURE(StartWaiter(waiter, 20));
    EXPECT_FALSE(first.PlaySharedDialog("DIALOG", nullptr, 0, 0.0f, -1, &waiter, ""));
    EXPECT_FALSE(first.IsDialogActive());
    EXPECT_FALSE(second.IsDialogActive());
    EXPECT_EQ(waiter.GetWaitCount(), 0);
    // False does not mean that no dialog is shown. With a duration but no coroutine it runs on
    // both dungeons and simply holds no script.
    EXPECT_FALSE(first.PlaySharedDialog("DIALOG", nullptr, 0, 1.0f, -1, nullptr, ""));
    EXPECT_TRUE(first.IsDialogActive());
    EXPECT_TRUE(second.IsDialogActive());
    EXPECT_EQ(second.GetDialogCoroutine(), -1);
}
} // namespace
