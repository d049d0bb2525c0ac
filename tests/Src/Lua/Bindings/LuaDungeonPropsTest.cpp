// The prop script functions on the room-build fixture's world: props made active or not, their
// cells, flags and interest entries, and the faults of bad dungeons, ids and arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/DungeonProps.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"

using namespace Gnar;

namespace
{
class LuaDungeonPropsTest : public LuaTest::CLuaWorldTest
{
protected:
    CDungeonProps* PropOf(const std::string& id)
    {
        return World().GetDungeon(kDungeon)->GetProp(uint16_t(std::stoi(id)));
    }
};

TEST_F(LuaDungeonPropsTest, APropIsMadeActiveUnlessAFifthArgumentSaysNot)
{
    struct Case
    {
        const char* call;
        bool active;
    };
    const Case cases[] = {
        {"dkCreateProp('Crate', 1, %d, 0)", true},
        {"dkCreateProp('Crate', 1, %d, 0, 0)", false},
        {"dkCreateProp('Crate', 1, %d, 0, 1)", true},
    };
    for (const Case& c : cases)
    {
        const std::string id = Call(c.call, Index(3, 4));
        ASSERT_NE(id, "0") << c.call;
        ASSERT_NE(PropOf(id), nullptr) << c.call;
        EXPECT_EQ(PropOf(id)->IsActive(), c.active) << c.call;
        EXPECT_EQ(Lua("dkIsPropActive(1, " + id + ")"), c.active ? "true" : "false") << c.call;
        EXPECT_EQ(Lua("dkGetPropCell(1, " + id + ")"), std::to_string(Index(3, 4))) << c.call;
    }
    EXPECT_EQ(Call("dkCreateProp('nosuch', 1, %d, 0)", Index(3, 4)), "0");
    EXPECT_EQ(World().GetDungeon(kDungeon)->GetProps().Count(), 3);
}

TEST_F(LuaDungeonPropsTest, FlagsAndEntriesOfAPropAndTheDefaultsWithoutIt)
{
    const std::string id = Call("dkCreateProp('Crate', 1, %d, 0)", Index(3, 4));
    ASSERT_NE(id, "0");
    Lua("dkSetPropActive(1, " + id + ", false)");
    EXPECT_FALSE(PropOf(id)->IsActive());
    Lua("dkSetPropActive(1, " + id + ", true)");
    EXPECT_TRUE(PropOf(id)->IsActive());
    m_asserts.Clear();
    Lua("dkSetPropActive(-1, " + id + ", false)");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Invalid dungeon id"});
    EXPECT_TRUE(PropOf(id)->IsActive());

    EXPECT_EQ(Lua("table.concat({dkGetPropInterestCell(1, " + id + ", 5)}, ',')"), "0,0");
    EXPECT_EQ(Lua("table.concat({dkGetPropInterestCell(1, 4242)}, ',')"), "0,0");
    EXPECT_EQ(Lua("dkGetPropCell(1, 4242)"), "0");
    EXPECT_EQ(Lua("dkGetPropStateCount(1, 4242)"), "0");
    EXPECT_EQ(Lua("dkGetPropState(1, 4242)"), "0");
    EXPECT_EQ(Lua("dkIsPropActive(1, 4242)"), "false");

    // The prop stands in the query's own zone: no zone to cross, none kept.
    EXPECT_EQ(Call("#dkGetPropsInRange(1, %d, 399, false)", Index(3, 4)), "0");
    m_asserts.Clear();
    EXPECT_EQ(Call("#dkGetPropsInRange(300, %d, 800, false)", Index(3, 4)), "0");
    EXPECT_TRUE(m_asserts.Contains("TArray Index out of range"));

    m_asserts.Clear();
    EXPECT_EQ(Lua("dkIsPropActive(300, " + id + ")"), "false");
    EXPECT_TRUE(m_asserts.Contains("TArray Index out of range"));
    m_asserts.Clear();
    Lua("dkPlayPropAnim(1, " + id + ", 'idle', 1, true)");
    EXPECT_TRUE(m_asserts.Contains("dkPlayPropAnim: Bad Arguments"));
    m_asserts.Clear();
    Lua("dkShowProp(1, " + id + ", 1)");
    EXPECT_TRUE(m_asserts.Contains("dkShowProp: Bad Arguments"));

    // A prop without state objects has no state to show, hide or attach.
    for (const char* call :
         {"dkSetPropState(1, %d, 0)", "dkSetPropState(1, %d, -1)", "dkForcePropStateVisible(1, %d, 0, true)",
          "dkAttachPropStateToMain(1, %d, 0, true)"})
    {
        m_asserts.Clear();
        Call(call, std::stoi(id));
        EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"No such prop state: nothing changed"})
            << call;
    }
    EXPECT_EQ(PropOf(id)->GetState(), 0);

    Lua("dkDestroyProp(1, " + id + ")");
    EXPECT_EQ(World().GetDungeon(kDungeon)->GetProp(uint16_t(std::stoi(id))), nullptr);
}
} // namespace
