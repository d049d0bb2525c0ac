// The script functions and enumeration tables as the script host registers them: every name in
// its group's order through the hooks, the values of the tables, and the functions not built
// yet, which say so once and answer their defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaTestSupport.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"

using namespace LuaTest;

namespace
{
// A script host that records what its two hooks are told, in order.
class CRecordingHost : public Gnar::CLuaManager
{
public:
    // Name and function are pushed together, so entry n of m_kFunctions belongs to the n-th "F:"
    // event.
    void RegisterHook(lua_State*, const char* name, lua_CFunction function) override
    {
        m_kEvents.push_back(std::string("F:") + name);
        m_kFunctions.push_back(function);
    }
    void ConstantHook(const char* table, const char* entry) override
    {
        // An entry reads as in "T:EDLVoice.Rezz"; the tests find the table's name between the
        // prefix and the first dot.
        m_kEvents.push_back(std::string("T:") + table + "." + entry);
    }

    // Both hooks write to this one list, which keeps the order between functions and table entries
    // as well as within them.
    std::vector<std::string> m_kEvents;
    std::vector<lua_CFunction> m_kFunctions;
};

// The host starts in the constructor, so a test body finds the registration already recorded. The
// members are built before that, in the order they are declared: the log capture is in place when
// StartLua runs, and on the way out the host goes before the folder it was started on.
class LuaBindingRegistrationTest : public ::testing::Test
{
protected:
    LuaBindingRegistrationTest() { m_host.StartLua(m_folder.UserFolder().c_str()); }

    std::vector<std::string> FunctionNames() const
    {
        std::vector<std::string> names;
        for (const std::string& event : m_host.m_kEvents)
            if (event.compare(0, 2, "F:") == 0)
                names.push_back(event.substr(2));
        return names;
    }
    // The qualified name is needed: inside the class, a plain LinesWith would find this
    // one-argument member.
    size_t LinesWith(const std::string& text) const { return LuaTest::LinesWith(m_log, text); }

    CScriptFolder m_folder;
    Common::CLogCapture m_log;
    CRecordingHost m_host;
};

TEST_F(LuaBindingRegistrationTest, TheHooksHearEveryNameInTheOrderOfTheGroups)
{
    const std::vector<std::string> names = FunctionNames();
    ASSERT_EQ(names.size(), 603u);
    EXPECT_EQ(names.front(), "dkSetCoroutineReturn");
    EXPECT_EQ(names.back(), "dkAddInGameText");
    // A set drops duplicates, so an equal size proves that no name is registered twice.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 603u);
    // Three configuration getters share one function, and two item names another.
    EXPECT_EQ(std::set<lua_CFunction>(m_host.m_kFunctions.begin(), m_host.m_kFunctions.end()).size(), 600u);

    // Each group's first name and its count, in the order the host registers them.
    struct SGroup
    {
        const char* m_szFirst;
        size_t m_uCount;
    };
    const SGroup groups[] = {
        {"dkSetCoroutineReturn", 15},
        {"dkLaunchFx", 25},
        {"dkAlterMana", 114},
        {"dkSpawn", 129},
        {"dkRegisterRoomWorker", 85},
        {"dkCreateTransportRequest", 19},
        {"dkIsNavigable", 17},
        {"dkGetHealth", 44},
        {"dkResetCamera", 12},
        {"dkCreateSquad", 57},
        {"dkStartNewThread", 41},
        {"dkWorldMapStartTravel", 10},
        {"dkGetConfigPrisonerTime", 18},
        {"dkPlayMusic", 16},
        {"dkAddInGameText", 1},
    };
    // Index of the current group's first name, the sum of the counts before it: 0, then 15, then
    // 15 + 25 = 40, then 40 + 114 = 154.
    size_t first = 0;
    for (const SGroup& group : groups)
    {
        // Counts that add up to too much stop the test here, before names is read past its end.
        ASSERT_LT(first, names.size());
        EXPECT_EQ(names[first], group.m_szFirst) << "at " << first;
        first += group.m_uCount;
    }
    // The counts must use up the list exactly: the last group begins at 602 and holds one name.
    EXPECT_EQ(first, names.size());
}

TEST_F(LuaBindingRegistrationTest, TheTablesComeAfterTheSystemFunctionsEntryByEntry)
{
    const std::vector<std::string>& events = m_host.m_kEvents;
    ASSERT_EQ(events.size(), 603u + 396u);
    for (size_t i = 0; i < events.size(); ++i)
    {
        // Entries 15 to 410 come from the tables; the 15 before them are the first group's
        // functions, and from 411 on the other groups follow.
        const bool constant = i >= 15 && i < 15 + 396;
        EXPECT_EQ(events[i].compare(0, 2, constant ? "T:" : "F:"), 0) << events[i] << " at " << i;
    }
    EXPECT_EQ(events[15], "T:ECharacterType.Avatar");
    EXPECT_EQ(events[15 + 395], "T:EDLVoice.Rezz");
    // The status table gives MarkTorture before MarkTraining.
    const auto at = [&](const std::string& event) { return std::find(events.begin(), events.end(), event); };
    EXPECT_LT(at("T:ECharacterStatus.MarkTorture"), at("T:ECharacterStatus.MarkTraining"));
    std::set<std::string> tables;
    // For "T:EDLVoice.Rezz" the dot is at 10, so 10 - 2 = 8 characters are taken from position 2:
    // "EDLVoice".
    for (const std::string& event : events)
        if (event.compare(0, 2, "T:") == 0)
            tables.insert(event.substr(2, event.find('.') - 2));
    EXPECT_EQ(tables.size(), 46u);
}

TEST_F(LuaBindingRegistrationTest, TheTablesHoldTheirValues)
{
    lua_State* L = m_host.GetState();
    // Values are compared as text, since Eval answers text. The masks can be checked by their
    // bits: 12582936 is 0xC00018, and 12845080 is the same with 262144 (bit 18) added; 225 is 128
    // + 64 + 32 + 1.
    const std::pair<const char*, const char*> values[] = {
        {"ECharacterStatus.DeathMask", "369095"},
        {"ECharacterStatus.MarkTorture", "2048"},
        {"ECharacterStatus.MarkTraining", "1024"},
        {"ECharacterStatus.DeadMask", "12582936"},
        {"ECharacterStatus.CannotOrderMask", "12845080"},
        {"ECellFlag.RoomWheel", "0"},
        {"ECellFlag.HallDigMask", "225"},
        {"ETransportState.None", "-1"},
        {"ESquadStatus.AssignedToRaid", "31"},
        {"EGuiButton.Objective", "5"},
        {"ECardModifiers.XpBoostHealer", "22"},
        {"EDungeon.All", "-1"},
    };
    for (const auto& [expression, value] : values)
        EXPECT_EQ(Eval(L, expression), value) << expression;
}

// Functions not built yet answer through LuaStub; these stand for them, whatever is built.
int NotBuiltNumber(lua_State* L)
{
    // The last argument spells out the results: here a single number.
    return Gnar::LuaBindings::LuaStub(L, "dkNotBuiltNumber", "0");
}
int NotBuiltTable(lua_State* L)
{
    // Braces stand for an empty table.
    return Gnar::LuaBindings::LuaStub(L, "dkNotBuiltTable", "{}");
}
int NotBuiltNothing(lua_State* L)
{
    // An empty text gives no result at all, which a script can tell from nil.
    return Gnar::LuaBindings::LuaStub(L, "dkNotBuiltNothing", "");
}
int NotBuiltList(lua_State* L)
{
    // Commas part several results. The nil in the middle must keep its place, and the quoted word
    // arrives without its quotes.
    return Gnar::LuaBindings::LuaStub(L, "dkNotBuiltList", "-1,true,nil,\"none\",2.5");
}
int NotBuiltWait(lua_State* L)
{
    // This word suspends the calling coroutine instead of answering it.
    return Gnar::LuaBindings::LuaStub(L, "dkNotBuiltWait", "yield");
}

TEST_F(LuaBindingRegistrationTest, AFunctionNotBuiltYetSaysSoOnceAndAnswersItsDefault)
{
    lua_State* L = m_host.GetState();
    // lua_register sets the global directly in the state, so these names do not pass through the
    // recording hooks.
    lua_register(L, "dkNotBuiltNumber", NotBuiltNumber);
    lua_register(L, "dkNotBuiltTable", NotBuiltTable);
    lua_register(L, "dkNotBuiltNothing", NotBuiltNothing);
    lua_register(L, "dkNotBuiltList", NotBuiltList);
    EXPECT_EQ(Eval(L, "dkNotBuiltNumber(1)"), "0");
    // The second call, with another argument, still answers; the count of 1 below shows that it
    // logs nothing more.
    EXPECT_EQ(Eval(L, "dkNotBuiltNumber(2)"), "0");
    EXPECT_EQ(Eval(L, "type(dkNotBuiltTable(0))"), "table");
    EXPECT_EQ(Eval(L, "#dkNotBuiltTable(0)"), "0");
    // select('#') counts results, so it tells no result (0) from a single nil (1).
    EXPECT_EQ(Eval(L, "select('#', dkNotBuiltNothing(5))"), "0");
    EXPECT_EQ(Eval(L, "select('#', dkNotBuiltList(1, 2))"), "5");
    // true and nil cannot be joined with "..", hence tostring; select(n, ...) gives everything
    // from n on, of which only the first value is used here.
    EXPECT_EQ(Eval(L, "tostring(select(1, dkNotBuiltList())) .. tostring(select(2, dkNotBuiltList())) .. "
                      "tostring(select(3, dkNotBuiltList())) .. select(4, dkNotBuiltList()) .. "
                      "select(5, dkNotBuiltList())"),
              "-1truenilnone2.5");
    EXPECT_EQ(LinesWith("dkNotBuiltNumber: not available yet"), 1u);
    EXPECT_EQ(LinesWith("dkNotBuiltTable: not available yet"), 1u);
    EXPECT_EQ(LinesWith("dkNotBuiltNothing: not available yet"), 1u);
    EXPECT_EQ(LinesWith("dkNotBuiltList: not available yet"), 1u);
}

TEST_F(LuaBindingRegistrationTest, ASuspendingFunctionNotBuiltYetResumesAtTheNextUpdate)
{
    lua_State* L = m_host.GetState();
    lua_register(L, "dkNotBuiltWait", NotBuiltWait);
    ASSERT_EQ(luaL_dostring(
                  L, "Steps = {} function Waiter() Steps[1] = 'a' dkNotBuiltWait(3, 10) Steps[2] = 'b' end"),
              0);
    Gnar::CLuaCoroutine record;
    // Starting runs the function up to its wait and no further: the first step is written, the
    // second is not.
    ASSERT_TRUE(m_host.StartCoroutine("Waiter", nullptr, &record));
    EXPECT_EQ(Eval(L, "Steps[2]"), "nil");
    const float frame = 50.0f;
    // One frame is enough whatever was passed to the waiting function (3, 10). The script then
    // runs to its end, and Update answers false.
    EXPECT_FALSE(record.Update(&frame));
    EXPECT_EQ(Eval(L, "Steps[2]"), "b");
    EXPECT_EQ(LinesWith("dkNotBuiltWait: not available yet"), 1u);
    // Where the script cannot suspend, Lua says so.
    EXPECT_NE(Eval(L, "dkNotBuiltWait(3, 10)").find("attempt to yield across metamethod/C-call boundary"),
              std::string::npos);
}
} // namespace
