// The world map's script functions, called from a script host whose functions reach a sample
// world: each with good and with bad arguments, its result or default and its message.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Game/GameNotice.h"
#include "Src/Lua/Bindings/LuaBindingContext.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Lua/LuaTestSupport.h"
#include "Src/WorldMap/WorldMapFixture.h"
#include "lauxlib.h"

using namespace Gnar;
using LuaTest::Eval;

namespace
{
// Calls the map's script functions as Lua text against a generated map of 20 points and compares
// what comes back. SetUp starts the host, attaches a context built on the fixture's world, gives
// the points known values and makes one squad. The tests then pass code through Lua(), which
// returns a result as text, or Run(), which executes statements; both put the squad id in place of
// "@". Effects are read from the map itself, from the captured asserts and from the host's
// notices.
class LuaWorldMapTest : public WorldMapTest::CWorldMapTest
{
protected:
    void SetUp() override
    {
        CWorldMapTest::SetUp();
        ::testing::internal::CaptureStderr();
        m_lua.StartLua("");
        ::testing::internal::GetCapturedStderr();
        m_pContext = std::make_unique<CLuaBindingContext>(World());
        m_pContext->Attach(&m_lua);
        Generate(Layout(2, 0, 3), 17);
        // The loop below and the out-of-range rows, which use index 20, both rely on this count.
        ASSERT_EQ(Map().GetPointCount(), 20);
        // Points 2 and up: kind 10 + i, difficulty 30 + i, state i mod 4.
        for (uint32_t i = 2; i < 20; ++i)
        {
            WorldMapPoint& point = *Map().FindPoint(i);
            point.raidType = int32_t(10 + i);
            point.raidDifficulty = int32_t(30 + i);
            point.state = int32_t(i % 4);
        }
        // 200 does not survive as a signed eight-bit value: 200 - 256 = -56, which is what the
        // script read of point 5 expects.
        Map().FindPoint(5)->raidDungeonId = 200;
        // Points 0 and 1 lie 6 and 8 apart on the axes, so the journey between them is exactly 10
        // long. The number of updates in the travel test depends on it.
        Map().FindPoint(0)->position = {1.0f, 1.0f, 0.0f};
        Map().FindPoint(1)->position = {7.0f, 9.0f, 0.0f};
        CActorCharacter* leader = World().SpawnCharacter(1, 0, "Imp.character", 1, 0, 0);
        ASSERT_NE(leader, nullptr);
        CActorSquad* squad = World().CreateSquad(1, 0);
        ASSERT_NE(squad, nullptr);
        squad->AddMember(*leader);
        m_iSquad = squad->GetSquadId();
        // Messages and notices raised while the world was being set up must not count in a test
        // that compares exact lists.
        m_asserts.Clear();
        m_host.m_kNotices.clear();
    }
    void TearDown() override
    {
        // The context was built on the world, so it goes before the base class takes the world
        // down.
        m_pContext.reset();
        CWorldMapTest::TearDown();
    }
    // The expression with every "@" replaced by the squad id.
    std::string WithSquad(std::string code) const
    {
        // The search goes on from the start of the inserted text. An id holds no "@", so the loop
        // ends once the last mark is replaced.
        for (size_t at = code.find('@'); at != std::string::npos; at = code.find('@', at))
            code.replace(at, 1, std::to_string(m_iSquad));
        return code;
    }
    std::string Lua(const std::string& expression) { return Eval(m_lua.GetState(), WithSquad(expression)); }
    void Run(const std::string& code)
    {
        // A failed chunk leaves its error text on top of the stack, which is shown with the
        // failure. The assert leaves only Run, so the calling test goes on.
        ASSERT_EQ(luaL_dostring(m_lua.GetState(), WithSquad(code).c_str()), 0)
            << lua_tostring(m_lua.GetState(), -1);
    }

    CLuaManager m_lua;
    std::unique_ptr<CLuaBindingContext> m_pContext;
    int16_t m_iSquad = -1;
};

struct SCall
{
    const char* m_szCall;
    const char* m_szResult;
    // The message shown, or null for none.
    const char* m_szMessage;
};

// An index is rounded to the nearest whole number, halves to the even one: 6.5 reads point 6 (10 +
// 6 = 16) and 7.5 reads point 8 (10 + 8 = 18). A missing or wrong argument reads as 0 and gives a
// message, so GetRaidType() returns the 1 of point 0. An index outside the map gives a default
// with no message, and a surplus argument gives the message but still the right result.
const SCall kReads[] = {
    {"dkWorldMapGetRaidType(0)", "1", nullptr},
    {"dkWorldMapGetRaidType(7)", "17", nullptr},
    {"dkWorldMapGetRaidType(6.5)", "16", nullptr},
    {"dkWorldMapGetRaidType(7.5)", "18", nullptr},
    {"dkWorldMapGetRaidType(20)", "4", nullptr},
    {"dkWorldMapGetRaidType(-1)", "4", nullptr},
    {"dkWorldMapGetRaidType()", "1", "dkWorldMapGetRaidType: Bad Arguments"},
    {"dkWorldMapGetRaidType('x')", "1", "dkWorldMapGetRaidType: Bad Arguments"},
    {"dkWorldMapGetRaidType(7, 1)", "17", "dkWorldMapGetRaidType: Bad Arguments"},
    {"dkWorldMapGetRaidDiff(1)", "2", nullptr},
    {"dkWorldMapGetRaidDiff(9)", "39", nullptr},
    {"dkWorldMapGetRaidDiff(25)", "2", nullptr},
    {"dkWorldMapGetRaidDiff(nil)", "2", "dkWorldMapGetRaidDiff: Bad Arguments"},
    {"dkGetWorldMapState(7)", "3", nullptr},
    {"dkGetWorldMapState(20)", "0", nullptr},
    {"dkGetWorldMapState(true)", "0", "dkGetWorldMapState: Bad Arguments"},
    {"dkWorldMapGetRaidDungeonId(1)", "2", nullptr},
    {"dkWorldMapGetRaidDungeonId(3)", "-1", nullptr},
    {"dkWorldMapGetRaidDungeonId(5)", "-56", nullptr},
    {"dkWorldMapGetRaidDungeonId(20)", "-1", nullptr},
    {"dkWorldMapGetRaidDungeonId()", "1", "dkWorldMapGetRaidDungeonId: Bad Arguments"},
    {"dkWorldMapGetDungeonRaidId(2)", "1", nullptr},
    {"dkWorldMapGetDungeonRaidId(0)", "0", nullptr},
    {"dkWorldMapGetDungeonRaidId(5)", "-1", nullptr},
    {"dkWorldMapGetDungeonRaidId(-1)", "-1", nullptr},
    {"dkWorldMapGetDungeonRaidId(1, 2)", "0", "dkWorldMapGetDungeonRaidId: Bad Arguments"},
    {"dkWorldMapGetPointVisible(1, 3)", "true", nullptr},
    {"dkWorldMapGetPointVisible(1, 20)", "true", nullptr},
    {"dkWorldMapGetPointVisible(9, 3)", "true", nullptr},
    {"dkWorldMapGetPointVisible(1)", "true", "dkWorldMapGetPointVisible: Bad Arguments"},
    {"dkWorldMapUpdateTravel(@)", "0", nullptr},
    {"dkWorldMapUpdateTravel(99)", "0", nullptr},
    {"dkWorldMapUpdateTravel()", "0", "dkWorldMapUpdateTravel: Bad Arguments"},
};
} // namespace

TEST_F(LuaWorldMapTest, EachReadGivesItsResultOrDefaultAndMessage)
{
    for (const SCall& call : kReads)
    {
        SCOPED_TRACE(call.m_szCall);
        // Clearing per row keeps the message of one call from being counted against the next.
        m_asserts.Clear();
        EXPECT_EQ(Lua(call.m_szCall), call.m_szResult);
        if (call.m_szMessage)
            EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{call.m_szMessage});
        else
            EXPECT_EQ(m_asserts.Count(), 0u);
    }
}

TEST_F(LuaWorldMapTest, TheStateTakesItsTimerOnlyWhenRegeneratingOrTimed)
{
    struct SCase
    {
        const char* m_szCall;
        int32_t m_iState;
        float m_fTimer;
        bool m_bMessage;
    };
    // The rows run in order on the same point, so each expected state and timer includes what
    // earlier rows left. Row two still shows the 7.5 of row one, and the rows for points -1 and 20
    // show the state 1 set just before them. States 1 and 3 write the timer, and write 0 when none
    // can be read; states 0 and 2 leave it.
    const SCase kCases[] = {
        {"dkSetWorldMapState(3, 1, 7.5)", 1, 7.5f, false},
        {"dkSetWorldMapState(3, 2, 9)", 2, 7.5f, false}, // Blocked keeps the old timer
        {"dkSetWorldMapState(3, 3)", 3, 0.0f, false},    // no timer given: 0
        {"dkSetWorldMapState(3, 1, 4)", 1, 4.0f, false},
        {"dkSetWorldMapState(3, 3, 5, 6)", 3, 0.0f, true}, // four arguments: the timer is not read
        {"dkSetWorldMapState(3, 0, 8)", 0, 0.0f, false},
        {"dkSetWorldMapState(3, 1, 'x')", 1, 0.0f, true},
        {"dkSetWorldMapState(-1, 2)", 1, 0.0f, false},
        {"dkSetWorldMapState(20, 2)", 1, 0.0f, false},
        {"dkSetWorldMapState(3)", 0, 0.0f, true},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.m_szCall);
        m_asserts.Clear();
        Run(c.m_szCall);
        EXPECT_EQ(Map().GetPoint(3).state, c.m_iState);
        EXPECT_EQ(Map().GetPoint(3).timer, c.m_fTimer);
        EXPECT_EQ(m_asserts.Contains("dkSetWorldMapState: Bad Arguments"), c.m_bMessage);
    }
}

TEST_F(LuaWorldMapTest, APointHiddenFromEveryPlayerIsStillSeenFromTheCentralZone)
{
    // Dungeon -1 stands for the players but not for number 0, whose view of the point has to be
    // hidden by naming 0 itself.
    Run("dkWorldMapSetPointVisible(3, false, -1)");
    EXPECT_EQ(Lua("dkWorldMapGetPointVisible(1, 3)"), "false");
    EXPECT_EQ(Lua("dkWorldMapGetPointVisible(2, 3)"), "false");
    EXPECT_EQ(Lua("dkWorldMapGetPointVisible(0, 3)"), "true");
    EXPECT_EQ(Lua("dkWorldMapGetPointVisible(1, 4)"), "true");
    Run("dkWorldMapSetPointVisible(3, true, 2)");
    EXPECT_EQ(Lua("dkWorldMapGetPointVisible(2, 3)"), "true");
    EXPECT_EQ(Lua("dkWorldMapGetPointVisible(1, 3)"), "false");
    EXPECT_EQ(m_asserts.Count(), 0u);

    // The second argument must be a Lua boolean; anything else reads as false.
    Run("dkWorldMapSetPointVisible(4, 1, 0)");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkWorldMapSetPointVisible: Bad Arguments"});
    EXPECT_EQ(Lua("dkWorldMapGetPointVisible(0, 4)"), "false");
    Run("dkWorldMapSetPointVisible(4, true)");
    // The count includes the message of the earlier call, as the asserts are not cleared in
    // between.
    EXPECT_EQ(m_asserts.Count(), 2u);
    EXPECT_EQ(Lua("dkWorldMapGetPointVisible(0, 4)"), "true") << "the missing dungeon reads 0";
    // Point 20 and dungeon 7 are both out of range. Neither call may touch point 4, whose five
    // hidden flags are all expected to be 0 afterwards.
    Run("dkWorldMapSetPointVisible(20, false, 1)");
    Run("dkWorldMapSetPointVisible(4, false, 7)");
    for (int32_t d = 0; d < 5; ++d)
        EXPECT_EQ(Map().GetPoint(4).hidden[d], 0) << d;
}

TEST_F(LuaWorldMapTest, ASquadTravelsFromItsStartToItsDestination)
{
    Run("dkWorldMapStartTravel(@, 0, 1)");
    ASSERT_EQ(m_host.m_kNotices.size(), 1u);
    EXPECT_EQ(m_host.m_kNotices[0].m_iNotice, NoticeTravelStarted);
    EXPECT_EQ(m_host.m_kNotices[0].m_iValue, 0);
    EXPECT_EQ(m_host.m_kNotices[0].m_iId, m_iSquad);
    // Four updates leave the squad on its way and the fifth brings it to the end of the 10 units,
    // where the call returns 1 once.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Lua("dkWorldMapUpdateTravel(@)"), "0") << i;
    EXPECT_EQ(Lua("dkWorldMapUpdateTravel(@)"), "1");
    ASSERT_EQ(m_host.m_kNotices.size(), 2u);
    EXPECT_EQ(m_host.m_kNotices[1].m_iNotice, NoticeTravelEnded);
    EXPECT_EQ(m_host.m_kNotices[1].m_iId, m_iSquad);
    // Arrival removes the travel, so a further update finds nothing to move and returns 0 as for a
    // squad that never left.
    EXPECT_EQ(Lua("dkWorldMapUpdateTravel(@)"), "0");
    EXPECT_EQ(m_asserts.Count(), 0u);

    Run("dkWorldMapStartTravel(99, 0, 1)");
    EXPECT_EQ(Map().GetTravelCount(), 0) << "no squad: nothing";
    // A start point outside the map raises the array's own message and leaves no travel behind.
    Run("dkWorldMapStartTravel(@, 20, 1)");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"TArray Index out of range"});
    EXPECT_EQ(Map().GetTravelCount(), 0);
    m_asserts.Clear();
    Run("dkWorldMapStartTravel(@, 1)");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkWorldMapStartTravel: Bad Arguments"});
    // Unlike the bad index, a missing argument does not stop the start: the squad stands at point
    // 1 and heads for point 0.
    ASSERT_EQ(Map().GetTravelCount(), 1);
    EXPECT_EQ(Map().GetSquad(m_iSquad).destination, 0) << "the missing destination reads 0";
    EXPECT_EQ(Map().GetSquad(m_iSquad).position, (Common::Vector3{7.0f, 9.0f, 0.0f}));
}
