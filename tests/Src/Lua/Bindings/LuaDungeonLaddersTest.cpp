// The ladder script functions on the room-build fixture's world: the ladder list in the order the
// ladders came, ids without a prop listed untold, and the place search of a dungeon without an
// entrance, which draws nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/Random.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Game/GameNotice.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"

using namespace Gnar;

namespace
{
using LuaDungeonLaddersTest = LuaTest::CLuaWorldTest;

TEST_F(LuaDungeonLaddersTest, TheListKeepsTheOrderAndTheLastTakesTheRemovedPlace)
{
    m_host.m_kNotices.clear();
    EXPECT_EQ(Lua("tostring(dkGetLadders(1))"), "nil");
    Lua("dkAddLadder(1, 7)");
    Lua("dkAddLadder(1, 9)");
    EXPECT_EQ(Lua("table.concat(dkGetLadders(1), ',')"), "7,9");
    Lua("dkRemoveLadder(1, 7)");
    EXPECT_EQ(Lua("table.concat(dkGetLadders(1), ',')"), "9");
    Lua("dkAddLadder(1, 4)");
    Lua("dkAddLadder(1, 5)");
    Lua("dkRemoveLadder(1, 9)");
    EXPECT_EQ(Lua("table.concat(dkGetLadders(1), ',')"), "5,4");
    EXPECT_TRUE(m_host.m_kNotices.empty()) << "no id named a prop";

    // A ladder prop is told to the local player.
    const std::string prop = Call("dkCreateProp('HeroLadder', 1, %d, 0)", Index(3, 3));
    ASSERT_NE(prop, "0");
    Lua("dkAddLadder(1, " + prop + ")");
    ASSERT_EQ(m_host.m_kNotices.size(), 1u);
    EXPECT_EQ(m_host.m_kNotices[0].m_iNotice, NoticeLadderAdded);
    EXPECT_EQ(m_host.m_kNotices[0].m_iValue, 0);
    EXPECT_EQ(m_host.m_kNotices[0].m_iId, std::stoi(prop));

    // A short call shows its message and goes on with the missing argument read as 0.
    m_asserts.Clear();
    Lua("dkRemoveLadder(1)");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkRemoveLadder: Bad Arguments"});
    m_asserts.Clear();
    Lua("dkGetLadders()");
    EXPECT_EQ(
        m_asserts.Messages(),
        (std::vector<std::string>{"dkGetLadders: Bad arguments",
                                  "Specified ID does not correpond to a player dungeon! Imminent crash!"}));
    m_asserts.Clear();
    EXPECT_EQ(Lua("tostring(dkGetLadders(0))"), "nil");
    EXPECT_EQ(m_asserts.Count(), 1u) << "the player-dungeon lookup's message";
}

TEST_F(LuaDungeonLaddersTest, ADungeonWithoutAnEntranceFindsNoPlaceAndDrawsNothing)
{
    Common::CRandom& random = m_host.GetRandom();
    random.Seed(77);
    const uint32_t next = []
    {
        Common::CRandom copy;
        copy.Seed(77);
        return copy.Rand32();
    }();
    m_asserts.Clear();
    EXPECT_EQ(Lua("table.concat({dkGetNewLadderPos(1)}, ',')"), "0,-1");
    EXPECT_TRUE(m_asserts.Contains("TArray Index out of range"));
    EXPECT_EQ(random.Rand32(), next) << "the generator did not move";
    m_asserts.Clear();
    EXPECT_EQ(Lua("table.concat({dkGetNewLadderPos(0)}, ',')"), "0,-1");
    EXPECT_EQ(m_asserts.Count(), 1u);
}
} // namespace
