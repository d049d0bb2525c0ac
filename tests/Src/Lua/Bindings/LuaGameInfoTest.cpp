// The script functions of game information: the players, the dungeon shown, game time, campaign
// and difficulty, new teams, a shuffle that draws one shared word per value past the first, and
// the scripts' notices between coroutines.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "Common/Random.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"

using namespace Gnar;

namespace
{
class LuaGameInfoTest : public LuaTest::CLuaWorldTest
{
protected:
    // The results of a call, joined by commas.
    std::string Results(const std::string& call)
    {
        // The results go into a global table first, so that calls with any number of results can
        // be joined; none gives an empty text. table.concat takes only numbers and strings, so
        // this does not serve for booleans or nil.
        Run("results = { " + call + " }");
        return Lua("table.concat(results, ',')");
    }
};

TEST_F(LuaGameInfoTest, AShuffleDrawsOneSharedWordPerValuePastTheFirst)
{
    struct SCase
    {
        std::string call;
        int values;
    };
    const SCase kCases[] = {
        {"dkGetRandomPermutation()", 0},
        {"dkGetRandomPermutation(7)", 1},
        {"dkGetRandomPermutation(1, 2)", 2},
        {"dkGetRandomPermutation(5, 6, 7, 8, 9, 10)", 6},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.call);
        // Seeded again for each case, as is the mirror below, so both generators give the same
        // words from here on.
        World().GetRandom().Seed(4242);
        const std::string shuffled = Results(c.call);
        // The same draws by hand: value i goes to word mod i.
        Common::CRandom mirror;
        mirror.Seed(4242);
        std::vector<int> expected;
        const size_t open = c.call.find('(');
        // Cuts out what lies between the brackets. For "dkGetRandomPermutation(7)" the bracket is
        // at 22 and the length is 25, so 25 - 22 - 2 leaves one character, the 7.
        std::istringstream list(c.call.substr(open + 1, c.call.size() - open - 2));
        std::string value;
        // With no arguments getline fails at once, so the loop does not run and no word is drawn.
        for (int i = 1; std::getline(list, value, ','); ++i)
        {
            // Value i has i places open to it, 0 to i - 1, where the last puts it at the end. The
            // first value has only one place and so draws no word.
            const int position = i == 1 ? 0 : int(mirror.Rand32() % uint32_t(i));
            // Inserting moves the later values along. std::stoi skips the space that follows each
            // comma.
            expected.insert(expected.begin() + position, std::stoi(value));
        }
        std::string joined;
        for (const int v : expected)
            joined += (joined.empty() ? "" : ",") + std::to_string(v);
        EXPECT_EQ(shuffled, joined);
        EXPECT_EQ(int(expected.size()), c.values);
        // The next word of both generators agrees only if both have drawn equally often. Six
        // values take five words; one value or none takes none.
        EXPECT_EQ(World().GetRandom().Rand32(), mirror.Rand32()) << "n - 1 words drawn";
    }
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaGameInfoTest, MoreThanThirtyTwoValuesComeBackAsThirtyTwoAfterDrawingEveryWord)
{
    std::string call = "dkGetRandomPermutation(";
    for (int i = 1; i <= 40; ++i)
        call += std::to_string(i) + (i < 40 ? ", " : ")");
    World().GetRandom().Seed(99);
    Run("results = { " + call + " }");
    EXPECT_EQ(Lua("#results"), "32");
    // 40 values less the 32 that fit leave eight, each refused with its own message.
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>(8, "Cannot add more elements"));
    Common::CRandom mirror;
    mirror.Seed(99);
    // 40 values draw 39 words. The refused ones still draw theirs, so the shared generator moves
    // on by the number of arguments and not by the number of results.
    for (int i = 0; i < 39; ++i)
        mirror.Rand32();
    EXPECT_EQ(World().GetRandom().Rand32(), mirror.Rand32()) << "39 words";
}

TEST_F(LuaGameInfoTest, TheGamesFactsAsTheWorldHoldsThem)
{
    EXPECT_EQ(Lua("dkGetNbPlayer()"), std::to_string(World().GetPlayerCount()));
    EXPECT_EQ(Lua("dkGetDisplayedDungeonId()"), std::to_string(World().GetLocalDungeonIndex()));
    // Changes the dungeon on show, so the next check can tell whether the script reads the current
    // choice and not a fixed number.
    World().SetDisplayedDungeon(2);
    EXPECT_EQ(Lua("dkGetDisplayedDungeonId()"), "2");
    EXPECT_EQ(Lua("dkIsReplay()"), "false");
    EXPECT_EQ(Lua("dkIsCampaign()"), "false");
    EXPECT_EQ(Lua("dkGetBADiff()"), std::to_string(World().GetDifficulty()));
    // Taken before the step, so the later comparison shows that the clock has really moved and the
    // times do not match merely by both being 0.
    const float before = World().GetGameTime();
    World().Step(50.0f);
    // The text of a Lua number keeps 14 digits.
    EXPECT_NEAR(std::stod(Lua("dkGetElapsedTime()")), double(World().GetGameTime()), 1e-12);
    EXPECT_GT(World().GetGameTime(), before);
    // A new team's number is its place in the list. With n teams before, the two calls give n and
    // n + 1, in the order in which Lua fills the table.
    const int32_t teams = World().GetTeams().Count();
    EXPECT_EQ(Results("dkCreateTeam(), dkCreateTeam()"),
              std::to_string(teams) + "," + std::to_string(teams + 1));
    EXPECT_EQ(World().GetTeams().Count(), teams + 2);
    EXPECT_EQ(World().GetTeams()[teams + 1], teams + 1);
    EXPECT_TRUE(m_asserts.Messages().empty());
    m_asserts.Clear();
    Lua("dkGetCellPos2D(1, 2)");
    EXPECT_EQ(m_asserts.Messages(),
              std::vector<std::string>{"function is no longer implemented... needs to be reworked."});
    m_asserts.Clear();
    // One argument too many raises the message, but the rank is still returned.
    EXPECT_EQ(Lua("dkGetGADiff(3)"), std::to_string(World().GetDifficultyRank()));
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkGetGADiff: Bad arguments"});
}

TEST_F(LuaGameInfoTest, TheDifficultyRankAddsAStepPerPlayerPastTheFirstButNotInACampaign)
{
    struct SCase
    {
        int32_t difficulty;
        bool campaign;
        int32_t rank;
    };
    // The sample scenario has two players.
    ASSERT_EQ(World().GetPlayerCount(), 2);
    // With two players the step is 1, so 6 gives 7 and 3 gives 4. The result stays within 1 to 8:
    // difficulty 8 would give 9 but stays 8. In a campaign no step is added, so 6 stays 6, while
    // -3 is still raised to 1.
    for (const SCase c : {SCase{6, false, 7}, SCase{8, false, 8}, SCase{0, false, 1}, SCase{6, true, 6},
                          SCase{-3, true, 1}, SCase{3, false, 4}})
    {
        SCOPED_TRACE(c.difficulty);
        // Each case starts the session anew on the same world, so the world is emptied before
        // Init.
        World().Clear();
        m_pSession->Init(Scenario(), c.difficulty, c.campaign);
        EXPECT_EQ(World().GetDifficultyRank(), c.rank);
        EXPECT_EQ(Lua("dkGetGADiff()"), std::to_string(c.rank));
    }
}
} // namespace

namespace
{
// StartChild(name): a child coroutine of the caller running the global function; its id.
int StartChild(lua_State* L)
{
    // The running coroutine is found by its Lua state. A call from outside any coroutine finds
    // none and pushes -1 instead of an id.
    Gnar::CLuaCoroutine* caller = Gnar::CLuaManager::FromState(L)->FindCoroutine(L);
    lua_pushnumber(L, caller ? caller->StartNewThread(luaL_checkstring(L, 1), L) : -1);
    return 1;
}

// Script notices between coroutines of the world's script host: what each coroutine records in
// the global list "seen", in order.
class LuaNoticeTest : public LuaTest::CLuaWorldTest
{
protected:
    void SetUp() override
    {
        CLuaWorldTest::SetUp();
        lua_register(m_lua.GetState(), "StartChild", StartChild);
        // Seen adds an entry to the list. Joined counts its arguments with select('#') and not
        // with the length of a table, so nils are kept: "[]" means no value at all, while one nil
        // would read "[nil]".
        Run("seen = {} function Seen(text) seen[#seen + 1] = text end "
            "function Joined(...) local t = {} for i = 1, select('#', ...) do t[i] = tostring(select(i, "
            "...)) end "
            "return '[' .. table.concat(t, ',') .. ']' end");
    }
    void Start(const char* function, Gnar::CLuaCoroutine& record)
    {
        // The function runs within this call up to its first wait, so its first entries are in the
        // list as soon as Start returns.
        ASSERT_TRUE(m_lua.StartCoroutine(function, nullptr, &record));
    }
    // One 50 ms update of each record, in order.
    static void Step(std::initializer_list<Gnar::CLuaCoroutine*> records, int times = 1)
    {
        const float frame = 50.0f;
        for (int i = 0; i < times; ++i)
            for (Gnar::CLuaCoroutine* record : records)
                record->Update(&frame);
    }
    std::string Seen() { return Lua("table.concat(seen, ' ')"); }
};

TEST_F(LuaNoticeTest, ADeliveryWakesWaitingAndBusySubscribersWithItsIntegersBeforeTheDelivererGoesOn)
{
    // The sender's bare LuaWait() holds each delivery back to its next update, by which time both
    // others have subscribed and are waiting. The 2.6 arrives as 3, so numbers are rounded and not
    // cut.
    Run("function Waiter() dkRegisterNotice(5) Seen('waits') Seen('got' .. Joined(dkWaitForNotice())) "
        "Seen('bare' .. Joined(dkWaitForNotice())) end "
        "function Sleeper() dkRegisterNotice(5) Seen('sleeps') Seen('woke' .. Joined(LuaWait(100))) end "
        "function Sender() LuaWait() dkDeliverNotice(5, 1, 2.6, -3) Seen('sent') LuaWait() "
        "dkDeliverNotice(5) Seen('sent bare') end");
    Gnar::CLuaCoroutine waiter, sleeper, sender;
    Start("Waiter", waiter);
    Start("Sleeper", sleeper);
    Start("Sender", sender);
    EXPECT_EQ(Seen(), "waits sleeps");
    Step({&waiter, &sleeper, &sender});
    // The sender is updated last, so the two entries before "sent" come from the delivery itself
    // and not from the subscribers' own updates.
    EXPECT_EQ(Seen(), "waits sleeps got[1,3,-3] woke[1,3,-3] sent")
        << "a subscriber that is not waiting for the notice is resumed all the same";
    Step({&waiter, &sleeper, &sender});
    // The sleeper's function has ended, so only the waiter hears the second notice. Without
    // integers its wait returns no value.
    EXPECT_EQ(Seen(), "waits sleeps got[1,3,-3] woke[1,3,-3] sent bare[] sent bare");
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaNoticeTest, AWaitTimesOutAfterItsGameTimeAndAnEarlierTimeOutStillFiresAfterADelivery)
{
    // Woken gives no time to its second wait, so whatever ends that one must come from the first
    // wait's two seconds.
    Run("function Patient() dkRegisterNotice(8) Seen('a' .. Joined(dkWaitForNotice(2))) end "
        "function Woken() dkRegisterNotice(9) Seen('b' .. Joined(dkWaitForNotice(2))) "
        "Seen('c' .. Joined(LuaWaitForCallback())) end");
    Gnar::CLuaCoroutine patient, woken;
    Start("Patient", patient);
    Start("Woken", woken);
    // Ten steps are half a second, well inside the two seconds, so the notice finds Woken still
    // waiting.
    Step({&patient, &woken}, 10);
    Run("dkDeliverNotice(9, 4)");
    EXPECT_EQ(Seen(), "b[4]");
    // The wait timer counts 50 ms steps down in floats: the 41st takes it below 0.
    Step({&patient, &woken}, 30);
    EXPECT_EQ(Seen(), "b[4]");
    Step({&patient, &woken});
    EXPECT_EQ(Seen(), "b[4] a[] c[]") << "both at once, the woken one by its first time-out";
}

TEST_F(LuaNoticeTest, ACoroutineDeliveringToItselfGoesOnAndTakesItsIntegersAtItsNextUpdate)
{
    // Self delivers before it waits. Its integers are kept for it, so the wait that begins
    // afterwards still receives them. Parent starts a child that delivers to Parent while Parent
    // is still inside StartChild.
    Run("function Self() dkRegisterNotice(3) dkDeliverNotice(3, 7, 8) Seen('went on') "
        "Seen('own' .. Joined(dkWaitForNotice())) end "
        "function Parent() dkRegisterNotice(4) Seen('child ' .. StartChild('Child')) "
        "Seen('parent' .. Joined(dkWaitForNotice())) end "
        "function Child() dkDeliverNotice(4, 11) Seen('child went on') end");
    Gnar::CLuaCoroutine self, parent;
    Start("Self", self);
    EXPECT_EQ(Seen(), "went on");
    Step({&self});
    EXPECT_EQ(Seen(), "went on own[7,8]");

    Run("seen = {}");
    Start("Parent", parent);
    // The child's id follows this text and is not known beforehand, so only the beginning of the
    // list is compared.
    EXPECT_EQ(Seen().rfind("child went on child ", 0), 0u)
        << "the parent that started the deliverer runs under it and is not resumed in the call";
    EXPECT_EQ(Seen().find("parent"), std::string::npos);
    Step({&parent});
    // Takes the last entry alone, again because of the unknown id before it.
    EXPECT_EQ(Seen().substr(Seen().rfind(' ') + 1), "parent[11]");
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaNoticeTest, SubscriptionsAreOncePerCoroutineEndWithUnregisteringAndNeedACoroutine)
{
    Run("function Twice() dkRegisterNotice(6) dkRegisterNotice(6) dkRegisterNotice(7) dkUnregisterNotice(6) "
        "Seen('x' .. Joined(dkWaitForNotice())) end");
    Gnar::CLuaCoroutine twice;
    Start("Twice", twice);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Notice already registered"});
    Common::TArray<int32_t> subscribers;
    World().GetNoticeSubscribers(6, subscribers);
    // One unregistering is enough after two registrations, so the refused second one added no
    // entry of its own.
    EXPECT_EQ(subscribers.Count(), 0);
    World().GetNoticeSubscribers(7, subscribers);
    ASSERT_EQ(subscribers.Count(), 1);
    EXPECT_EQ(subscribers[0], twice.GetId());
    // Twice is waiting at this point, but it is no longer subscribed to 6, so nothing wakes it.
    Run("dkDeliverNotice(6, 1)");
    EXPECT_EQ(Seen(), "");
    // Five integers all arrive; the call with six at the end of this test is refused.
    Run("dkDeliverNotice(7, 2, 3, 4, 5, 6)");
    EXPECT_EQ(Seen(), "x[2,3,4,5,6]");

    m_asserts.Clear();
    // Run executes outside any coroutine, so there is no subscriber to add or remove, and each
    // call raises its own message.
    Run("dkRegisterNotice(1) dkUnregisterNotice(1)");
    EXPECT_EQ(m_asserts.Messages(), (std::vector<std::string>{"NULL pointer", "NULL pointer"}));
    m_asserts.Clear();
    // Outside a coroutine the wait returns at once and without a value instead of yielding.
    EXPECT_EQ(Lua("Joined(dkWaitForNotice())"), "[]");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"NULL pointer"});
    m_asserts.Clear();
    Run("dkRegisterNotice() dkDeliverNotice('x') dkDeliverNotice(7, 1, 2, 3, 4, 5, 6)");
    EXPECT_EQ(m_asserts.Messages(),
              (std::vector<std::string>{"dkRegisterNotice: Bad Arguments", "dkDeliverNotice: Bad Arguments",
                                        "dkDeliverNotice: Bad Arguments"}));
}

TEST_F(LuaNoticeTest, APlayerNameNeedsAPlayerNumberOneToFour)
{
    // A valid number without a name gives an empty text and no message; the message is kept for
    // bad numbers and arguments.
    EXPECT_EQ(Lua("dkGetPlayerName(1)"), "") << "no lockstep driver";
    EXPECT_TRUE(m_asserts.Messages().empty());
    // 0 and 5 are the nearest numbers on either side of the valid range.
    for (const char* call : {"dkGetPlayerName(0)", "dkGetPlayerName(5)"})
    {
        m_asserts.Clear();
        EXPECT_EQ(Lua(call), "") << call;
        EXPECT_EQ(m_asserts.Messages(),
                  std::vector<std::string>{"dkGetPlayerName: the player number is not 1 to 4"});
    }
    m_asserts.Clear();
    EXPECT_EQ(Lua("dkGetPlayerName()"), "");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkGetPlayerName: Bad Arguments"});
}
} // namespace
