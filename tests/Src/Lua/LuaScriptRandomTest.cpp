// The scripts' math.random over the game's synchronised generator: the words it takes, its
// forms and checks, the seed that does nothing, and hosts on generators in the same state
// drawing alike, a restored script state included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Common/Random.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Lua/LuaTestSupport.h"
#include "Support/LogCapture.h"

using namespace LuaTest;
using Gnar::CLuaManager;

namespace
{
// Lua prints its numbers with "%.14g".
std::string LuaNumber(double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.14g", value);
    return text;
}

double Unit(uint32_t word)
{
    return static_cast<double>(word) / 4294967296.0;
}

class LuaScriptRandomTest : public ::testing::Test
{
protected:
    static constexpr uint32_t kSeed = 20240601u;

    LuaScriptRandomTest()
    {
        m_random.Seed(kSeed);
        m_expected.Seed(kSeed);
    }
    void Start(CLuaManager& manager, Common::CRandom* random)
    {
        manager.SetRandom(random);
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(manager.StartLua(m_folder.UserFolder().c_str()));
        ::testing::internal::GetCapturedStderr();
    }

    CScriptFolder m_folder;
    Common::CRandom m_random;
    Common::CRandom m_expected;
    Common::CLogCapture m_log;
};

TEST_F(LuaScriptRandomTest, EachDrawTakesTheNextWordOfTheGameGenerator)
{
    CLuaManager manager;
    Start(manager, &m_random);
    const struct
    {
        const char* call;
        double low;  // 0 for the unit form
        double high; // 0 for the unit form
    } cases[] = {
        {"math.random()", 0, 0},
        {"math.random(6)", 1, 6},
        {"math.random(1)", 1, 1},
        {"math.random(-3, 3)", -3, 3},
        {"math.random(5, 5)", 5, 5},
        {"math.random(100000)", 1, 100000},
        {"math.random()", 0, 0},
        {"math.random(-7, -2)", -7, -2},
        // Nearly the widest interval (a script naming the least int trips Lua's own tables).
        {"math.random(-2147483647, 2147483647)", -2147483647.0, 2147483647.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        const double unit = Unit(m_expected.Rand32());
        const double expected = c.high == 0 ? unit : std::floor(unit * (c.high - c.low + 1.0)) + c.low;
        EXPECT_EQ(Eval(manager.GetState(), c.call), LuaNumber(expected));
        EXPECT_EQ(m_random.GetIndex(), m_expected.GetIndex());
    }
}

TEST_F(LuaScriptRandomTest, ABadCallIsAScriptErrorAndTakesNoWord)
{
    CLuaManager manager;
    Start(manager, &m_random);
    ASSERT_EQ(Eval(manager.GetState(), "math.random(3)"),
              LuaNumber(std::floor(Unit(m_expected.Rand32()) * 3) + 1));
    const struct
    {
        const char* call;
        const char* error;
    } cases[] = {
        {"math.random(0)", "interval is empty"},
        {"math.random(4, 3)", "interval is empty"},
        {"math.random(1, 2, 3)", "wrong number of arguments"},
        {"math.random('many')", "bad argument #1 to 'random'"},
        {"math.random(1e300)", "bad argument #1 to 'random' (number out of range)"},
        {"math.random(-1e300, 5)", "bad argument #1 to 'random' (number out of range)"},
        {"math.random(1, 2147483648)", "bad argument #2 to 'random' (number out of range)"},
        {"math.random(0/0)", "bad argument #1 to 'random' (number out of range)"},
        {"math.random(1/0)", "bad argument #1 to 'random' (number out of range)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        const int index = m_random.GetIndex();
        const std::string result = Eval(manager.GetState(), c.call);
        EXPECT_EQ(result.rfind("error: ", 0), 0u) << result;
        EXPECT_NE(result.find(c.error), std::string::npos) << result;
        EXPECT_EQ(m_random.GetIndex(), index);
    }
}

TEST_F(LuaScriptRandomTest, RandomSeedDoesNothingAndSaysSoOnce)
{
    CLuaManager manager;
    Start(manager, &m_random);
    EXPECT_FALSE(manager.HasIgnoredRandomSeed());
    ASSERT_EQ(luaL_dostring(manager.GetState(), "math.randomseed(1) math.randomseed(os and 2 or 3)"), 0);
    EXPECT_TRUE(manager.HasIgnoredRandomSeed());
    size_t lines = 0;
    for (const std::string& line : m_log.Lines())
        lines += line.find("math.randomseed does nothing: the scripts draw from the game's generator") !=
                         std::string::npos
                     ? 1
                     : 0;
    EXPECT_EQ(lines, 1u);
    // The draws go on with the generator's next words.
    EXPECT_EQ(Eval(manager.GetState(), "math.random()"), LuaNumber(Unit(m_expected.Rand32())));
}

TEST_F(LuaScriptRandomTest, WithoutAGeneratorADrawIsAScriptError)
{
    CLuaManager manager;
    Start(manager, nullptr);
    const std::string result = Eval(manager.GetState(), "math.random(10)");
    EXPECT_NE(result.find("math.random: the game has no generator for the scripts"), std::string::npos)
        << result;
}

// Two hosts (two peers) on generators seeded alike draw the same numbers; a host that restores
// the first one's saved script state draws, from a generator in the state the first one's
// reached, the numbers the first one draws next: the scripts keep no generator of their own.
TEST_F(LuaScriptRandomTest, HostsOnGeneratorsInOneStateDrawAlikeAlsoAfterARestore)
{
    const char* const kDraws = "local t = {} for i = 1, 8 do t[i] = math.random(1000) end "
                               "return table.concat(t, ',')";
    auto draw = [&](CLuaManager& manager)
    {
        EXPECT_EQ(luaL_dostring(manager.GetState(), kDraws), 0);
        const std::string result = lua_tostring(manager.GetState(), -1);
        lua_pop(manager.GetState(), 1);
        return result;
    };
    Common::CRandom second;
    second.Seed(kSeed);
    CLuaManager first;
    Start(first, &m_random);
    CLuaManager other;
    Start(other, &second);
    const std::string drawn = draw(first);
    EXPECT_EQ(draw(other), drawn);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), ','), 7);

    ASSERT_EQ(luaL_dostring(first.GetState(), "Kept = 'saved'"), 0);
    std::string saved;
    ASSERT_TRUE(first.SaveToBytes(saved));
    Common::CRandom restoredRandom;
    restoredRandom.Seed(kSeed);
    for (int i = 0; i < m_random.GetIndex(); ++i)
        restoredRandom.Rand32();
    CLuaManager restored;
    Start(restored, &restoredRandom);
    ASSERT_TRUE(restored.Load(int32_t(saved.size()), saved.data()));
    EXPECT_EQ(Eval(restored.GetState(), "Kept"), "saved");
    const std::string next = draw(first);
    EXPECT_NE(next, drawn);
    EXPECT_EQ(draw(restored), next);
}
} // namespace
