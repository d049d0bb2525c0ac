// A unit's action takes the values a script sets for it as the results of the function it waits
// in, when it next goes on; its chain resumes by the rules every script coroutine follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaParams.h"

using namespace Gnar;

namespace
{
constexpr const char* kScript = R"(
function Waiter(id) Got = table.concat({LuaWait()}, ',') end
function WaiterCancel(id) end
function Released(id) Got = table.concat({LuaWait(-1)}, ',') end
function ReleasedCancel(id) end
function Parent(id) Got = table.concat({LuaWait(-1)}, ',') end
function ParentCancel(id) end
function Child(id) LuaWait() dkSetCoroutineReturn(7, 8.5, 9) end
function ChildCancel(id) end
)";

class LuaActionResumeTest : public LuaTest::CLuaWorldTest
{
protected:
    void SetUp() override
    {
        CLuaWorldTest::SetUp();
        RunUnitScripts();
        Run(kScript);
        m_uUnit = Worker(2, 6);
        ASSERT_NE(m_uUnit, 0);
        // An idle worker's AI sets it to work at once.
        ASSERT_STREQ(Unit().GetCurrentSkill(), "BehaviourWork");
    }
    CActorCharacter& Unit() { return *World().GetCharacterById(m_uUnit); }
    void Act(const char* function, bool cancel = true)
    {
        TLuaParams<int32_t> params(m_uUnit);
        ASSERT_TRUE(Unit().AddThread(function, params, cancel));
    }
    std::string Set(const std::string& values) { return Lua("LuaSetResumeParams(" + Id() + values + ")"); }
    std::string Id() const { return std::to_string(m_uUnit); }
    void Step()
    {
        const float frame = 50.0f;
        World().Step(frame);
    }

    uint16_t m_uUnit = 0;
};

TEST_F(LuaActionResumeTest, TheValuesReachTheActionAtItsNextResumeOnly)
{
    struct Case
    {
        std::string values;
        std::string got;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {", 4, 2.5, 3.5", "4,2,4", {}},
        {", 1, 2, 3, 4, 5, 6, 7", "1,2,3,4,5", {"Wrong number of returns provided."}},
        {", 'x', '6'", "0,6", {"Only integers should be sent as return values."}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.values);
        Run("Got = nil");
        Act("Waiter");
        m_asserts.Clear();
        Set(c.values);
        EXPECT_EQ(m_asserts.Messages(), c.messages);
        EXPECT_EQ(Lua("Got"), "nil") << "not resumed by the call";
        Step();
        EXPECT_EQ(Lua("Got"), c.got);
    }
}

TEST_F(LuaActionResumeTest, AWaitingActionKeepsItsValuesUntilItIsReleased)
{
    Act("Released");
    Set(", 3, 1");
    for (int i = 0; i < 5; ++i)
        Step();
    EXPECT_EQ(Lua("Got"), "nil");
    // Its owner lets it go on.
    Unit().GetAction()->SetResumeFlag(true);
    Step();
    EXPECT_EQ(Lua("Got"), "3,1");
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaActionResumeTest, WithoutAnActionOrAUnitNothingIsKept)
{
    struct Case
    {
        std::string call;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"LuaSetResumeParams(" + Id() + ", 1)", {"Current action is NULL"}},
        {"LuaSetResumeParams(999, 1)", {}},
        {"LuaSetResumeParams(" + Id() + ")", {"LuaSetResumeParams: Bad Arguments"}},
        {"LuaSetResumeParams('me', 1)", {"LuaSetResumeParams: Bad Arguments"}},
    };
    Unit().CancelCurrentAction();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        m_asserts.Clear();
        Lua(c.call);
        EXPECT_EQ(m_asserts.Messages(), c.messages);
    }
    // Too few arguments return before the unit is looked at.
    Act("Waiter");
    m_asserts.Clear();
    Lua("LuaSetResumeParams(" + Id() + ")");
    EXPECT_EQ(Unit().GetAction()->GetPendingReturns(), 0);
}

TEST_F(LuaActionResumeTest, AnActionWaitsForTheActionHungUnderItAndTakesItsValues)
{
    Act("Parent");
    // The second action hangs under the first, which waits for it whatever its own wait says.
    Act("Child", false);
    CLuaCoroutine& parent = *Unit().GetAction();
    ASSERT_EQ(parent.GetChildren().Count(), 1);
    CLuaCoroutine& child = *parent.GetChildren()[0];
    // Its launcher asks for two of the child's values.
    const int32_t none[2] = {};
    child.SetResultsForParent(2, none);
    Step();
    EXPECT_EQ(Lua("Got"), "7,8") << "two values, the second rounded to even";
    // Both ended in the one update, and the idle worker's AI set it to work in the same step.
    EXPECT_STREQ(Unit().GetCurrentSkill(), "BehaviourWork");
    EXPECT_TRUE(m_asserts.Messages().empty());
}
} // namespace
