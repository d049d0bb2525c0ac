// The script functions of game information: the players, the dungeon shown, game time, campaign
// and difficulty, new teams, and a shuffle that draws one shared word per value past the first.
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
        World().GetRandom().Seed(4242);
        const std::string shuffled = Results(c.call);
        // The same draws by hand: value i goes to word mod i.
        Common::CRandom mirror;
        mirror.Seed(4242);
        std::vector<int> expected;
        const size_t open = c.call.find('(');
        std::istringstream list(c.call.substr(open + 1, c.call.size() - open - 2));
        std::string value;
        for (int i = 1; std::getline(list, value, ','); ++i)
        {
            const int position = i == 1 ? 0 : int(mirror.Rand32() % uint32_t(i));
            expected.insert(expected.begin() + position, std::stoi(value));
        }
        std::string joined;
        for (const int v : expected)
            joined += (joined.empty() ? "" : ",") + std::to_string(v);
        EXPECT_EQ(shuffled, joined);
        EXPECT_EQ(int(expected.size()), c.values);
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
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>(8, "Cannot add more elements"));
    Common::CRandom mirror;
    mirror.Seed(99);
    for (int i = 0; i < 39; ++i)
        mirror.Rand32();
    EXPECT_EQ(World().GetRandom().Rand32(), mirror.Rand32()) << "39 words";
}

TEST_F(LuaGameInfoTest, TheGamesFactsAsTheWorldHoldsThem)
{
    EXPECT_EQ(Lua("dkGetNbPlayer()"), std::to_string(World().GetPlayerCount()));
    EXPECT_EQ(Lua("dkGetDisplayedDungeonId()"), std::to_string(World().GetLocalDungeonIndex()));
    World().SetDisplayedDungeon(2);
    EXPECT_EQ(Lua("dkGetDisplayedDungeonId()"), "2");
    EXPECT_EQ(Lua("dkIsReplay()"), "false");
    EXPECT_EQ(Lua("dkIsCampaign()"), "false");
    EXPECT_EQ(Lua("dkGetBADiff()"), std::to_string(World().GetDifficulty()));
    const float before = World().GetGameTime();
    World().Step(50.0f);
    // The text of a Lua number keeps 14 digits.
    EXPECT_NEAR(std::stod(Lua("dkGetElapsedTime()")), double(World().GetGameTime()), 1e-12);
    EXPECT_GT(World().GetGameTime(), before);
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
    for (const SCase c : {SCase{6, false, 7}, SCase{8, false, 8}, SCase{0, false, 1}, SCase{6, true, 6},
                          SCase{-3, true, 1}, SCase{3, false, 4}})
    {
        SCOPED_TRACE(c.difficulty);
        World().Clear();
        m_pSession->Init(Scenario(), c.difficulty, c.campaign);
        EXPECT_EQ(World().GetDifficultyRank(), c.rank);
        EXPECT_EQ(Lua("dkGetGADiff()"), std::to_string(c.rank));
    }
}
} // namespace
