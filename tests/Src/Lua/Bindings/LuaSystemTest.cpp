// The frame every script function shares (argument reads, suspension and resumption) and the
// system functions, on a script host whose context is a game actor without a running world.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Common/Random.h"
#include "Src/Actors/Game/ActorGame.h"
#include "Src/Actors/Gui/ActorGui.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindingContext.h"
#include "Src/Lua/LuaTestSupport.h"
#include "Src/Net/NetCommandManager.h"
#include "Src/Net/NetCommands.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"

using namespace LuaTest;
using Gnar::CLuaArgs;
using Gnar::CLuaCoroutine;

namespace
{
// Reads(...): what CLuaArgs reads of each argument, as "int/truncated/id/squad/dungeon/byte".
int Reads(lua_State* L)
{
    // The name passed here is the one a bad id reports, as in "Reads: argument 1 is not a valid
    // id", so the error test depends on its spelling.
    CLuaArgs args(L, "Reads");
    std::string text;
    for (int i = 1; i <= args.Count(); ++i)
    {
        // Six reads of one argument go into one group. An argument that is no valid id raises a
        // script error here, so the call then yields no text at all.
        text += (i > 1 ? " " : "") + std::to_string(args.Int(i)) + "/" +
                std::to_string(args.TruncatedInt(i)) + "/" + std::to_string(args.Id(i)) + "/" +
                std::to_string(args.SquadId(i)) + "/" + std::to_string(args.Dungeon(i)) + "/" +
                std::to_string(args.DungeonByte(i));
    }
    lua_pushstring(L, text.c_str());
    return 1;
}

// Numbers(x): what CLuaArgs reads of a number that names no id, as "int/truncated/dungeon/byte".
int Numbers(lua_State* L)
{
    // Id and SquadId are left out because they raise an error for NaN and the infinities, which
    // would hide how the other four reads treat them.
    CLuaArgs args(L, "Numbers");
    const std::string text = std::to_string(args.Int(1)) + "/" + std::to_string(args.TruncatedInt(1)) + "/" +
                             std::to_string(args.Dungeon(1)) + "/" + std::to_string(args.DungeonByte(1));
    lua_pushstring(L, text.c_str());
    return 1;
}

class CSystemHost : public CTestLuaManager
{
protected:
    void RegisterBindings() override
    {
        // The base registration comes first, so the two probe functions are added to the regular
        // bindings instead of replacing them.
        CTestLuaManager::RegisterBindings();
        lua_register(GetState(), "Reads", Reads);
        lua_register(GetState(), "Numbers", Numbers);
    }
};

class LuaSystemTest : public ::testing::Test
{
protected:
    LuaSystemTest()
    {
        // The random number test seeds its reference generator with the same 77; the two seeds
        // must change together.
        m_random.Seed(77);
        m_host.SetRandom(&m_random);
        m_actor.SetNetManager(&m_driver);
        m_actor.SetGuiActor(&m_gui);
        m_host.StartLua(m_folder.UserFolder().c_str());
        m_context.Attach(&m_host);
    }

    lua_State* L() const { return m_host.GetState(); }
    void Run(const std::string& code)
    {
        // A failed ASSERT leaves only this helper, and the calling test goes on. The streamed text
        // is evaluated on failure only, when Lua has left its message on top of the stack.
        ASSERT_EQ(luaL_dostring(L(), code.c_str()), 0) << lua_tostring(L(), -1);
    }
    // Starts the global function as a coroutine of the record.
    void Start(const char* function, CLuaCoroutine& record)
    {
        // The script runs inside this call up to its first wait, so its early output can be
        // checked before any update. The record belongs to the caller and must live as long as the
        // coroutine is used.
        ASSERT_TRUE(m_host.StartCoroutine(function, nullptr, &record));
    }
    // Updates the record until it ends, at most count times; the updates it took.
    static int UpdatesToEnd(CLuaCoroutine& record, int count)
    {
        const float frame = 50.0f;
        // Update returns false once the coroutine has ended, so the result counts from 1; -1 means
        // that it still waits after count updates.
        for (int i = 1; i <= count; ++i)
            if (!record.Update(&frame))
                return i;
        return -1;
    }
    size_t LinesWith(const std::string& text) const { return LuaTest::LinesWith(m_log, text); }

    // Member order is a rule here: the generator, driver, interface and actor are handed out by
    // pointer or reference, so they are declared before the host and the context that use them and
    // are destroyed after them.
    CScriptFolder m_folder;
    Common::CLogCapture m_log;
    Common::CAssertCapture m_asserts;
    Common::CRandom m_random;
    Gnar::CNetCommandManager m_driver;
    Gnar::CActorGui m_gui;
    Gnar::CActorGame m_actor;
    CSystemHost m_host;
    Gnar::CLuaBindingContext m_context{m_actor};
};

TEST_F(LuaSystemTest, ArgumentsReadAsTheGameTakesThem)
{
    // Int rounds halves to the even neighbour (2.5 to 2, 3.5 to 4), while TruncatedInt drops the
    // fraction. The narrower reads keep the low bits: -2 becomes 65534 as an id and 254 as a byte,
    // and 65537 becomes 1. Dungeon is the signed form of the byte, so 255 reads as -1. 2^40 is
    // clamped to 2147483647 first, whose low bits are all set.
    const std::pair<const char*, const char*> cases[] = {
        {"2.5", "2/2/2/2/2/2"},
        {"3.5", "4/3/4/4/4/4"},
        {"-2.5", "-2/-2/65534/-2/-2/254"},
        {"'7'", "7/7/7/7/7/7"},
        {"{}", "0/0/0/0/0/0"},
        {"nil", "0/0/0/0/0/0"},
        {"true", "0/0/0/0/0/0"},
        {"65537", "65537/65537/1/1/1/1"},
        {"255", "255/255/255/255/-1/255"},
        {"2^40", "2147483647/2147483647/65535/-1/-1/255"},
    };
    for (const auto& [argument, reads] : cases)
        EXPECT_EQ(Eval(L(), std::string("Reads(") + argument + ")"), reads) << argument;
    EXPECT_EQ(Eval(L(), "Reads(1, 2.5)"), "1/1/1/1/1/1 2/2/2/2/2/2");
}

// A number that is no finite value reads as a clamped integer, but as a unit or squad id it is a
// script error naming the function and the argument: it addresses nothing.
TEST_F(LuaSystemTest, ANumberThatIsNoFiniteValueIsNoId)
{
    // NaN reads as 0. The infinities clamp to the ends of the 32-bit range, and the dungeon reads
    // take the low byte of that: 0x7FFFFFFF gives -1 and 255, 0x80000000 gives 0 and 0.
    const std::pair<const char*, const char*> cases[] = {
        {"0/0", "0/0/0/0"},
        {"1/0", "2147483647/2147483647/-1/255"},
        {"-1/0", "-2147483648/-2147483648/0/0"},
    };
    // The chunk has no name of its own, so Lua labels it with its source text. The expected error
    // therefore contains the exact wrapper that Eval puts around the call.
    for (const auto& [argument, reads] : cases)
    {
        EXPECT_EQ(Eval(L(), std::string("Numbers(") + argument + ")"), reads) << argument;
        // The error says where the script called.
        for (const auto& [call, index] : {std::pair{"Reads(" + std::string(argument) + ")", "1"},
                                          std::pair{"Reads(1, " + std::string(argument) + ")", "2"}})
            EXPECT_EQ(Eval(L(), call), "error: [string \"return tostring(" + call +
                                           ")\"]:1: Reads: argument " + index + " is not a valid id");
    }
}

TEST_F(LuaSystemTest, EachFunctionShowsItsOwnText)
{
    // The texts are compared whole, and the name in a text may differ from the script's name for
    // the function: LuaSet reports as LuaSetVar and LuaLog as Log.
    const std::pair<const char*, const char*> cases[] = {
        {"dkSetCoroutineReturn()", "dkSetCoroutineReturn must have at least 1 param."},
        {"dkSetCoroutineReturn({})", "Only integers should be sent as return values."},
        {"LuaSetResumeParams(1)", "LuaSetResumeParams: Bad Arguments"},
        {"LuaSetResumeParams(1, 1, 2, 3, 4, 5, 6)", "Wrong number of returns provided."},
        {"LuaWaitForClick(1)", "LuaWaitForClick: Bad Arguments, expected none"},
        {"LuaWaitForCallback(1)", "LuaWaitForCallback: Bad Arguments, expected none"},
        {"LuaRandom(-1)", "LuaRandom: Bad Arguments"},
        {"LuaRandom(5, 4)", "Expected order of arguments: min value then max value"},
        {"LuaSet(1)", "LuaSetVar: Bad Arguments"},
        {"LuaLog()", "Log: Bad Arguments, You probably used a formated string without string.format"},
        {"LuaRequire()", "LuaRequire: Bad Arguments"},
        {"dkShowMsgBoxOk(1)", "dkShowMsgBoxOk: Bad Arguments"},
        {"dkAddInGameText(1)", "dkAddInGameText: Bad arguments"},
    };
    for (const auto& [call, text] : cases)
    {
        // Captured messages pile up, so without this the second case would also see the text of
        // the first.
        m_asserts.Clear();
        // pcall keeps a script error of the bad call inside the chunk. Its result is dropped, as
        // only the captured assertion counts.
        Eval(L(), std::string("pcall(function() ") + call + " end)");
        EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{text}) << call;
    }
}

TEST_F(LuaSystemTest, ResultSlotsTravelToASequentialParent)
{
    // The child's values arrive as the results of the parent's LuaWait. Five slots travel: 2.5
    // arrives as 2, the string '3' as 3, and the sixth and seventh values are dropped.
    Run("Got = {} "
        "function Child() ReturnToParent(0, 0, 0, 0, 0) dkSetCoroutineReturn(1, 2.5, '3', 4, 5, 6, 7) end "
        "function Parent() SetSequential(true) StartChild('Child') Got = {LuaWait()} end");
    CLuaCoroutine parent;
    Start("Parent", parent);
    EXPECT_EQ(m_asserts.Messages(),
              std::vector<std::string>{"dkSetCoroutineReturn must have at least 1 param."});
    // Child never waits, so it is done by the time Parent waits, and one update releases Parent.
    EXPECT_EQ(UpdatesToEnd(parent, 3), 1);
    EXPECT_EQ(Eval(L(), "table.concat(Got, ',')"), "1,2,3,4,5");
}

TEST_F(LuaSystemTest, WaitsResumeAtTheirUpdateOrOnlyWhenReleased)
{
    Run("function WaitNone() LuaWait() end function WaitZero() LuaWait(0) end "
        "function WaitTimer() LuaWait(0.12) end function WaitReleased() LuaWait(-1) end "
        "function WaitOther() LuaWait('x', 2) end");
    // The timer of 0.12 seconds needs three updates of 50 ms: 50 and 100 fall short, 150 passes
    // 120. No argument and 0 both end at the first update; -1 and the two-argument call are still
    // waiting after six.
    const std::pair<const char*, int> cases[] = {
        {"WaitNone", 1}, {"WaitZero", 1}, {"WaitTimer", 3}, {"WaitReleased", -1}, {"WaitOther", -1},
    };
    for (const auto& [function, updates] : cases)
    {
        CLuaCoroutine record;
        Start(function, record);
        EXPECT_EQ(UpdatesToEnd(record, 6), updates) << function;
    }
    // A coroutine waiting for good resumes through the resume command, in its turn.
    CLuaCoroutine record;
    Start("WaitReleased", record);
    EXPECT_EQ(UpdatesToEnd(record, 3), -1);
    Gnar::CNetCommandResumeCoroutineData data;
    // The command names the coroutine by id, not by pointer. Execute is called directly, so no
    // driver turn is needed, and the cleared thread shows that the script ran to its end.
    data.m_iCoroutine = record.GetId();
    Gnar::CNetCommandResumeCoroutine(data).Execute();
    EXPECT_EQ(record.GetThread(), nullptr);
}

TEST_F(LuaSystemTest, ACoroutineThatRunsIsNotResumedFromInside)
{
    Run("function ResumesItself(id) Gnar_Resume() Emit('after') LuaWait() Emit('end') end");
    lua_register(L(), "Gnar_Resume",
                 [](lua_State* state) -> int
                 {
                     // The record is looked up from the running thread itself. The nested Resume
                     // must change nothing: 'after' appears once, and the LuaWait that follows
                     // still holds until the next update.
                     Gnar::CLuaManager::FromState(state)->FindCoroutine(state)->Resume();
                     return 0;
                 });
    CLuaCoroutine record;
    Start("ResumesItself", record);
    EXPECT_EQ(Output(), (std::vector<std::string>{"after"}));
    EXPECT_EQ(UpdatesToEnd(record, 2), 1);
    EXPECT_EQ(Output(), (std::vector<std::string>{"after", "end"}));
}

TEST_F(LuaSystemTest, RandomNumbersComeFromTheSharedGeneratorSignedOneWordEach)
{
    // m_iDraws is the number of words a call must take from the generator. The bounds are doubles,
    // which hold each 32-bit integer exactly.
    struct SCase
    {
        const char* m_szCall;
        int m_iDraws;
        double m_dLow;
        double m_dHigh;
    };
    // Equal bounds need no draw and return the bound; reversed bounds return 0, draw nothing and
    // raise the one assertion checked at the end.
    const SCase cases[] = {
        {"LuaRandom(5, 5)", 0, 5, 5},       {"LuaRandom(5, 4)", 0, 0, 0},
        {"LuaRandom(-10, -5)", 1, -10, -5}, {"LuaRandom(-5, 5)", 1, -5, 5},
        {"LuaRandom(0, 1)", 1, 0, 1},       {"LuaRandom(IntMin, 2147483647)", 1, -2147483648.0, 2147483647.0},
    };
    // The lowest 32-bit value comes from outside the script: as a constant of a chunk it trips
    // the compiler's own table of constants.
    lua_pushnumber(L(), -2147483648.0);
    lua_setglobal(L(), "IntMin");
    // A generator seeded alike, drawn as often as each call should draw.
    Common::CRandom reference;
    reference.Seed(77);
    for (const SCase& test : cases)
    {
        const double value = std::stod(Eval(L(), test.m_szCall));
        EXPECT_GE(value, test.m_dLow) << test.m_szCall;
        EXPECT_LE(value, test.m_dHigh) << test.m_szCall;
        for (int i = 0; i < test.m_iDraws; ++i)
            reference.Rand32();
        // Both generators give up one extra word here, so they stay aligned for the next case. One
        // draw too many or too few shows as a mismatch.
        EXPECT_EQ(reference.Rand32(), m_random.Rand32()) << test.m_szCall << " draws";
    }
    // The whole 32-bit span takes the word itself; a signed span takes the word modulo its size.
    EXPECT_EQ(Eval(L(), "LuaRandom(IntMin, 2147483647)"),
              std::to_string(static_cast<int32_t>(0x80000000u + reference.Rand32())));
    // From -5 to 5 there are 11 values, so a word of 12 would give 12 % 11 = 1 and the result -4.
    // The two generators are still in step after the loop, so the reference supplies the same
    // word.
    EXPECT_EQ(Eval(L(), "LuaRandom(-5, 5)"),
              std::to_string(-5 + static_cast<int32_t>(reference.Rand32() % 11)));
    EXPECT_EQ(m_asserts.Messages(),
              std::vector<std::string>{"Expected order of arguments: min value then max value"});
}

TEST_F(LuaSystemTest, NamedVariablesGoToTheirTables)
{
    // A string that reads as a number is stored as a number, which is why 'speed' has no string
    // entry. A table is stored nowhere and raises no assertion.
    Run("LuaSet('speed', '12') LuaSet('flag', true) LuaSet('name', 'Grim') LuaSet('nothing', {})");
    EXPECT_EQ(m_host.GetFloatVar("speed", -1.0f), 12.0f);
    EXPECT_EQ(m_host.FindStringVar("speed"), nullptr);
    ASSERT_NE(m_host.FindBoolVar("flag"), nullptr);
    EXPECT_TRUE(*m_host.FindBoolVar("flag"));
    ASSERT_NE(m_host.FindStringVar("name"), nullptr);
    EXPECT_EQ(*m_host.FindStringVar("name"), "Grim");
    EXPECT_EQ(m_host.GetFloatVar("nothing", -1.0f), -1.0f);
    EXPECT_EQ(m_host.FindStringVar("nothing"), nullptr);
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaSystemTest, LogLinesCarryTheStepAndTheValues)
{
    // A driver playing alone steps until its first turns are used up.
    m_driver.SetStepFunction([](float) {});
    for (int i = 0; i < 40; ++i)
        m_driver.Update(20.0f);
    const int step = m_driver.GetStepCount();
    ASSERT_GT(step, 1);
    // A false value is logged, but nil and a table write no line.
    Run("LuaLog('x') LuaLogTableVar('k', false) LuaLogTableVar('n', 1.5) LuaLogTableVar('gone', nil) "
        "LuaLogTableVar('t', {})");
    EXPECT_EQ(LinesWith("Step " + std::to_string(step) + ": x"), 1u);
    EXPECT_EQ(LinesWith("k: false"), 1u);
    EXPECT_EQ(LinesWith("n: 1.500000"), 1u);
    EXPECT_EQ(LinesWith("gone"), 0u);
    EXPECT_EQ(LinesWith("t: "), 0u);
}

TEST_F(LuaSystemTest, RequireLoadsOnlyDataScripts)
{
    for (const char* path : {"../outside", "..\\..\\Vorlund\\Lua\\Init", "/etc/passwd", "C:\\boot"})
    {
        // Long brackets keep backslashes as written; in a quoted Lua string the \b of C:\boot
        // would be an escape.
        Run(std::string("LuaRequire([[") + path + "]])");
        EXPECT_EQ(LinesWith(std::string("LuaRequire: '") + path + "' is not a data script"), 1u) << path;
    }
    // This path passes the check and fails only at loading. Run still succeeds, so a missing
    // script is logged and does not stop the caller.
    Run("LuaRequire('lua/Utility/NoSuchScript')");
    EXPECT_EQ(LinesWith("error Loading file 'lua/Utility/NoSuchScript'"), 1u);
}

TEST_F(LuaSystemTest, TheOkBoxOfEveryPlayerWaitsForTheHostsOk)
{
    // The third argument, false, shows the box without suspending the script, so the box then
    // holds no coroutine id (-1).
    Run("function Boxed() dkShowMsgBoxOk(255, 'Hello') Emit('ok') end "
        "function Shown() dkShowMsgBoxOk(255, 'No wait', false) Emit('on') end");
    CLuaCoroutine shown;
    Start("Shown", shown);
    EXPECT_EQ(Output(), (std::vector<std::string>{"on"}));
    EXPECT_EQ(m_gui.GetMsgBoxOk().GetCoroutineId(), -1);
    CLuaCoroutine boxed;
    Start("Boxed", boxed);
    Gnar::CMsgBoxOk& box = m_gui.GetMsgBoxOk();
    ASSERT_TRUE(box.IsShown());
    EXPECT_EQ(box.GetText(), "Hello");
    EXPECT_FALSE(box.HasSecondButton());
    EXPECT_EQ(boxed.GetWaitCount(), 1);
    EXPECT_EQ(UpdatesToEnd(boxed, 3), -1);
    // A peer playing alone is its own host: its OK queues the resume command.
    EXPECT_EQ(box.GetCoroutineId(), boxed.GetId());
    box.PressOk();
    EXPECT_FALSE(box.IsShown());
    EXPECT_EQ(box.GetCoroutineId(), -1);
    // The box closes at once, but 'ok' is not emitted: the resume command is only queued, and the
    // driver is not updated here.
    EXPECT_EQ(Output(), (std::vector<std::string>{"on"}));
}

// The game's save of the script side: a coroutine record it owns.
struct SSavedWaiter
{
    CLuaCoroutine* m_pRecord = nullptr;
    ~SSavedWaiter() { delete m_pRecord; }
    void Serialize(ZorRenderer::Serializer s) { s.SerializeOwnedPointer(&m_pRecord); }
};

TEST(LuaWaitSave, ACoroutineWaitingInLuaWaitGoesOnInAFreshHostAtItsNextFunction)
{
    CScriptFolder folder;
    const char* script =
        "function Waiter() Emit('before') LuaWait() Emit('after ' .. tostring(dkGetMana(1))) end";
    Bytes records;
    std::string state;
    {
        CTestLuaManager host;
        ASSERT_TRUE(host.StartLua(folder.UserFolder().c_str()));
        ASSERT_EQ(luaL_dostring(host.GetState(), script), 0);
        SSavedWaiter saved;
        saved.m_pRecord = new CLuaCoroutine();
        ASSERT_TRUE(host.StartCoroutine("Waiter", nullptr, saved.m_pRecord));
        EXPECT_TRUE(saved.m_pRecord->GetResumeFlag());
        // State and record are both saved while the coroutine is suspended; the record alone does
        // not carry the Lua stack it has to go on with.
        ASSERT_TRUE(host.SaveToBytes(state));
        records = WriteRoot(saved);
    }
    EXPECT_EQ(Output(), (std::vector<std::string>{"before"}));

    CTestLuaManager fresh;
    ASSERT_TRUE(fresh.StartLua(folder.UserFolder().c_str()));
    // The Lua state is loaded before the record that refers to a coroutine in it. The script chunk
    // is not run again, so Waiter comes from the saved state alone.
    ASSERT_TRUE(fresh.Load(static_cast<int32_t>(state.size()), state.data()));
    SSavedWaiter restored;
    ASSERT_TRUE(ReadRoot(restored, records));
    ASSERT_NE(restored.m_pRecord, nullptr);
    ASSERT_TRUE(CLuaArgs::IsWaitingInYield(restored.m_pRecord));
    const float frame = 50.0f;
    EXPECT_FALSE(restored.m_pRecord->Update(&frame));
    // 'before' is not repeated, so the script went on after its wait instead of starting over, and
    // dkGetMana was callable in the new host.
    EXPECT_EQ(Output(), (std::vector<std::string>{"before", "after 0"}));
}
} // namespace
