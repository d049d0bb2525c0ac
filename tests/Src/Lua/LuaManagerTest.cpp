// The script host: start-up, script files and their cache, named calls, coroutine starts and
// the registry, variables, countdowns, the script part of save games and the panic dump.
#include <gtest/gtest.h>

#include <filesystem>

#include "Common/Assert.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Lua/LuaTestSupport.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"

using namespace LuaTest;
using Gnar::CLuaCoroutine;
using Gnar::CLuaManager;

namespace
{
// Runs a real script host over a temporary folder of compiled fixture scripts and checks what the
// game sees of it. Each fixture test prepares files if it needs to, calls Start, then drives the
// host and judges the result through Lua expressions, the stack height and captured log or assert
// text. The save tests carry script state through bytes, back into the same host or into a fresh
// one started on the same folder. Tests that need a special Init.lua write it before Start, since
// start-up runs it. The tests outside the fixture build their own folder, hosts or bare Lua state.
class LuaManagerTest : public ::testing::Test
{
protected:
    // Not done in SetUp, so that a test can first change the folder's files or begin a log capture
    // that has to see start-up.
    void Start()
    {
        ::testing::internal::CaptureStderr();
        // The standard error capture must already be on here, because the complaints about folders
        // that are not there are written during StartLua.
        ASSERT_TRUE(m_manager.StartLua(m_folder.UserFolder().c_str()));
        m_startErrors = ::testing::internal::GetCapturedStderr();
    }
    lua_State* L() { return m_manager.GetState(); }

    // Declared before the host on purpose: its constructor copies the fixtures and changes the
    // working directory, and members are destroyed in reverse, so the host goes while the folder
    // still exists.
    CScriptFolder m_folder;
    CTestLuaManager m_manager;
    std::string m_startErrors;
};

TEST_F(LuaManagerTest, StartUpLoadsLibrariesAndScriptsInOrder)
{
    Start();
    EXPECT_TRUE(m_manager.IsStarted());
    EXPECT_EQ(m_manager.GetNextCoroutineId(), 0);
    EXPECT_GE(m_manager.GetCoroutines().Capacity(), CLuaManager::kInitialCoroutineSlots);
    // Lua has no plain getter for the panic function. Setting a new one returns the old one, so
    // null is put in to read it and the found function is put back right after the check.
    const lua_CFunction panic = lua_atpanic(L(), nullptr);
    EXPECT_EQ(panic, &CLuaManager::Panic);
    lua_atpanic(L(), panic);
    // Each script appends its letter to the global Order, so the string records both which scripts
    // ran and when. The default Init.lua of the test folder adds the "I", which must come straight
    // after the "U".
    const std::vector<std::pair<std::string, std::string>> cases = {
        // Utility, the user's Init.lua, then Combat ... Squads, Cards.
        {"Order", "UICQK"},
        {"io", "nil"},
        {"os", "nil"},
        {"package", "nil"},
        {"require", "nil"},
        {"type(coroutine.create)", "function"},
        {"type(debug.traceback)", "function"},
        {"type(math.floor)", "function"},
        {"type(table.insert)", "function"},
        {"string.gfind == string.gmatch", "true"},
        {"getmetatable('').__index == string", "true"},
        // The permanents of save games: every start-up global but _G, and the inverse.
        {"ticsta[static[print]] == print", "true"},
        {"ticsta[static[Twice]] == Twice", "true"},
        {"static[_G]", "nil"},
    };
    // Eval returns tostring of the value, so an absent global compares as the text "nil". An
    // expression that fails gives "error: ..." instead, which shows up in the mismatch.
    for (const auto& [expression, expected] : cases)
        EXPECT_EQ(Eval(L(), expression), expected) << expression;
    // Folders that are not there are reported and skipped.
    EXPECT_NE(m_startErrors.find("Couldn't open the directory .\\data\\lua\\Skills\\: "), std::string::npos)
        << m_startErrors;
}

// A function the game calls by name that no loaded script defines is named in the log at start.
TEST_F(LuaManagerTest, TheFunctionsTheGameCallsByNameAreReportedWhenMissing)
{
    // Start-up runs this file, so it has to be written first. SkillDead becomes a real function,
    // while GoOrder exists but holds a number, which must still count as missing.
    TestSupport::WriteFile(m_folder.Path("user/Lua/Init.lua"), "function SkillDead() end GoOrder = 3");
    Common::CLogCapture log;
    Start();
    EXPECT_FALSE(log.Contains("Missing script function 'SkillDead'"));
    for (const char* missing : {"SkillMoveAlways", "GoOrder", "AISquadRoleHealer", "SkillGuardDL"})
        EXPECT_TRUE(log.Contains(std::string("Missing script function '") + missing + "'")) << missing;
}

TEST_F(LuaManagerTest, LoadFileRunsAScriptOnceUntilItChangesOrIsForced)
{
    Start();
    const char* path = "lua\\Tests\\Counter.luac";
    // Tests is not among the folders run at start-up, so this call is the first run of the script
    // and the counter begins here.
    EXPECT_TRUE(m_manager.LoadFile(path, nullptr, false));
    EXPECT_TRUE(m_manager.LoadFile(path, nullptr, false));
    // Both calls returned true but the script ran once: a cached script counts as loaded.
    EXPECT_EQ(Eval(L(), "CounterRuns"), "1");
    // The host takes the path relative to its data folder and with backslashes; this is the same
    // file as the disk knows it.
    const std::string disk = m_folder.Path("data/lua/Tests/Counter.luac");
    // Only the time stamp moves and the content stays the same, so the time alone must cause the
    // second run. Ten seconds is a step that even a coarse file clock shows.
    std::filesystem::last_write_time(disk, std::filesystem::last_write_time(disk) + std::chrono::seconds(10));
    EXPECT_TRUE(m_manager.LoadFile(path, nullptr, false));
    EXPECT_EQ(Eval(L(), "CounterRuns"), "2");
    // The file has not changed since the last run, so only the force flag can bring the counter to
    // 3.
    EXPECT_TRUE(m_manager.LoadFile(path, nullptr, true));
    EXPECT_EQ(Eval(L(), "CounterRuns"), "3");
    // An empty or null path is refused with false.
    EXPECT_FALSE(m_manager.LoadFile("", nullptr, false));
    EXPECT_FALSE(m_manager.LoadFile(nullptr, nullptr, false));
}

TEST_F(LuaManagerTest, OnlyNamesEndingInLuacAreLoadedFromAFolder)
{
    // Each copy is the counter script under another name, placed in a folder that start-up loads.
    // Only Extra.luac ends in ".luac", so the counter must read 1; one wrongly accepted name would
    // make it 2.
    const std::string compiled = m_folder.Path("data/lua/Tests/Counter.luac");
    for (const char* name : {"Extra.luac", "Extra.luac.old", "Other.luacx", "Third.luac2", "luac"})
        std::filesystem::copy_file(compiled, m_folder.Path(std::string("data/lua/Utility/") + name));
    Start();
    EXPECT_EQ(Eval(L(), "CounterRuns"), "1");
}

TEST_F(LuaManagerTest, FailedScriptsAreLoggedAndReported)
{
    // A syntax error in the user's script must not stop start-up: Start still succeeds and Order
    // is merely short of its "I", "UCQK" instead of "UICQK".
    TestSupport::WriteFile(m_folder.Path("user/Lua/Init.lua"), "this is not lua");
    Common::CLogCapture log;
    Start();
    EXPECT_TRUE(log.Contains("error Loading file '" + m_folder.UserFolder() + "\\Lua\\Init.lua': "));
    EXPECT_EQ(Eval(L(), "Order"), "UCQK");
    struct Case
    {
        const char* path;
        const char* message;
    };
    // One script loads and then raises an error while running, the other cannot be opened at all.
    // Both have to end in the same log prefix, a false result and an unchanged stack.
    for (const Case& item : {Case{"lua\\Tests\\Fails.luac", "fails on purpose"},
                             Case{"lua\\Tests\\Missing.luac", "cannot open"}})
    {
        // Emptied for each case, so that a message left by the one before cannot satisfy the
        // checks.
        log.Clear();
        const int top = lua_gettop(L());
        EXPECT_FALSE(m_manager.LoadFile(item.path, nullptr, false));
        EXPECT_TRUE(log.Contains(std::string("error Loading file '") + item.path + "': ")) << item.path;
        EXPECT_TRUE(log.Contains(item.message)) << item.path;
        EXPECT_EQ(lua_gettop(L()), top);
    }
}

TEST_F(LuaManagerTest, ExecMethodReturnsTheIntegerResult)
{
    Start();
    Common::CLogCapture log;
    // Compared again after all the calls, so a result or error message left behind by any of them,
    // failed ones included, would show.
    const int top = lua_gettop(L());
    Gnar::TLuaParams<int32_t> params(21);
    // The parameter object pushes 21 and the script's return value comes back as the integer 42. A
    // null parameter object, as in the calls below, means no arguments.
    EXPECT_EQ(m_manager.ExecMethod(&params, "Twice"), 42);
    EXPECT_EQ(m_manager.ExecMethod(nullptr, "Missing"), 0);
    EXPECT_TRUE(log.Contains("error exec method 'Missing': attempt to call a nil value\n"));
    EXPECT_EQ(m_manager.ExecMethod(nullptr, "Broken"), 0);
    EXPECT_TRUE(log.Contains("error exec method 'Broken': "));
    EXPECT_TRUE(log.Contains("broken on purpose"));
    // A result that is no number gives 0.
    EXPECT_EQ(m_manager.ExecMethod(nullptr, "Quick"), 0);
    EXPECT_EQ(lua_gettop(L()), top);
}

TEST(LuaManagerPreInit, CallPreInitRunsTheUsersFunction)
{
    // The folder comes before the host because it sets the working directory the host loads from.
    // It also takes the text of Init.lua, which is why this test does without the fixture.
    CScriptFolder folder("function PreInit() PreInitRan = true end");
    CTestLuaManager manager;
    ASSERT_TRUE(manager.StartLua(folder.UserFolder().c_str()));
    EXPECT_TRUE(manager.CallPreInit());
    EXPECT_EQ(Eval(manager.GetState(), "PreInitRan"), "true");
    luaL_dostring(manager.GetState(), "PreInit = nil");
    Common::CLogCapture log;
    EXPECT_FALSE(manager.CallPreInit());
    EXPECT_TRUE(log.Contains("error exec method 'PreInit': attempt to call a nil value\n"));
}

TEST_F(LuaManagerTest, NewThreadNamesAndRegistersTheRecord)
{
    Start();
    Common::CAssertCapture asserts;
    // One character more than a record keeps. 31 characters fit, so this name trips the assert and
    // is cut, while the 31 character name further down passes without one.
    const std::string longName(32, 'n');
    CLuaCoroutine record;
    lua_State* thread = m_manager.NewThread(&record, L(), longName.c_str());
    EXPECT_TRUE(asserts.Contains("coroutine too large to fit"));
    EXPECT_EQ(std::string(record.GetName()), std::string(31, 'n'));
    EXPECT_EQ(record.GetThread(), thread);
    EXPECT_EQ(record.GetId(), 0);
    // A registered record can be reached in two ways, by its Lua thread and by its id as an index
    // into the coroutine table. Both have to agree.
    EXPECT_EQ(m_manager.FindCoroutine(thread), &record);
    EXPECT_EQ(m_manager.GetCoroutines()[0], &record);
    // The new thread must not stay on the stack of the state that started it.
    EXPECT_EQ(lua_gettop(L()), 0);
    asserts.Clear();
    CLuaCoroutine second;
    m_manager.NewThread(&second, L(), std::string(31, 'm').c_str());
    EXPECT_EQ(asserts.Count(), 0u);
    EXPECT_EQ(second.GetId(), 1);
    EXPECT_EQ(m_manager.GetNextCoroutineId(), 2);
    // The second record still holds its thread here. A record has to be cleared before it can
    // start another one.
    m_manager.NewThread(&second, L(), "Again");
    EXPECT_TRUE(asserts.Contains("Should not start a thread when a state already exist"));
    // Clearing undoes both ways of finding the record. Its slot in the table stays and becomes
    // null, so the other ids keep their places.
    record.Clear();
    EXPECT_EQ(m_manager.FindCoroutine(thread), nullptr);
    EXPECT_EQ(m_manager.GetCoroutines()[0], nullptr);
    second.Clear();
}

TEST_F(LuaManagerTest, RegisterCoroutineUnderAnIdBeyondTheTableAsserts)
{
    Start();
    Common::CAssertCapture asserts;
    CLuaCoroutine record;
    // The main state stands in for a coroutine's thread. LUA_NOREF says that no registry reference
    // belongs to it.
    record.SetThread(L(), LUA_NOREF);
    // The table is still empty, so index 5 lies outside it. Registering asserts and does not grow
    // the table, yet the lookup by thread is made all the same, and unregistering has to remove
    // it.
    record.SetId(5);
    m_manager.RegisterCoroutine(L(), &record);
    EXPECT_TRUE(asserts.Contains("TArray Index out of range"));
    EXPECT_EQ(m_manager.GetCoroutines().Count(), 0);
    EXPECT_EQ(m_manager.FindCoroutine(L()), &record);
    m_manager.UnregisterCoroutine(&record);
    EXPECT_EQ(m_manager.FindCoroutine(L()), nullptr);
}

TEST_F(LuaManagerTest, StartCoroutineOutcomes)
{
    Start();
    Common::CLogCapture log;
    Common::CAssertCapture asserts;
    const int top = lua_gettop(L());

    // The three outcomes without a record: a missing function asserts and gives false, one that
    // raises an error is logged and gives false, and one that finishes gives true. None may leave
    // anything on the stack.
    EXPECT_FALSE(m_manager.StartCoroutine("Missing", nullptr, nullptr));
    EXPECT_TRUE(asserts.Contains("calling a null function."));
    EXPECT_FALSE(m_manager.StartCoroutine("Broken", nullptr, nullptr));
    EXPECT_TRUE(log.Contains("Lua coroutine resume error: "));
    EXPECT_TRUE(log.Contains("broken on purpose"));
    EXPECT_TRUE(m_manager.StartCoroutine("Quick", nullptr, nullptr));
    EXPECT_EQ(lua_gettop(L()), top);

    // A function that returns at once releases its record's thread.
    CLuaCoroutine quick;
    EXPECT_TRUE(m_manager.StartCoroutine("Quick", nullptr, &quick));
    EXPECT_EQ(quick.GetThread(), nullptr);
    // The record keeps its id after its thread is gone, so the id can still be used to check that
    // the slot was emptied.
    EXPECT_EQ(m_manager.GetCoroutines()[quick.GetId()], nullptr);
    // One that yields keeps running under its record.
    CLuaCoroutine patrol;
    Gnar::TLuaParams<int32_t> start(10);
    EXPECT_TRUE(m_manager.StartCoroutine("Patrol", &start, &patrol));
    ASSERT_NE(patrol.GetThread(), nullptr);
    EXPECT_EQ(lua_status(patrol.GetThread()), LUA_YIELD);
    // The Wait binding stored this time in the caller's record just before it yielded.
    EXPECT_FLOAT_EQ(patrol.GetWaitTimer(), 0.5f);
    EXPECT_EQ(m_manager.FindCoroutine(patrol.GetThread()), &patrol);
    // Two "quick" lines come from the two runs of Quick, without and with a record, and one from
    // Patrol up to its first yield. The list is shared by the whole test program, but building the
    // script folder empties it.
    EXPECT_EQ(Output(), (std::vector<std::string>{"quick", "quick", "patrol 1 11"}));
    patrol.Clear();
}

TEST_F(LuaManagerTest, VariablesAndCountdowns)
{
    Start();
    // The second argument is the fallback for a name that was never set. Once FringeH has a value,
    // the fallback 1.8 no longer matters, and setting it twice keeps the last value, 3.0.
    EXPECT_FLOAT_EQ(m_manager.GetFloatVar("NbPathFindStep", 512.0f), 512.0f);
    EXPECT_FLOAT_EQ(m_manager.GetFloatVar("FringeH", 1.8f), 1.8f);
    m_manager.SetFloatVar("FringeH", 2.5f);
    m_manager.SetFloatVar("FringeH", 3.0f);
    EXPECT_FLOAT_EQ(m_manager.GetFloatVar("FringeH", 1.8f), 3.0f);
    m_manager.SetBoolVar("Fast", true);
    ASSERT_NE(m_manager.FindBoolVar("Fast"), nullptr);
    EXPECT_TRUE(*m_manager.FindBoolVar("Fast"));
    m_manager.SetStringVar("Mode", "night");
    ASSERT_NE(m_manager.FindStringVar("Mode"), nullptr);
    EXPECT_EQ(*m_manager.FindStringVar("Mode"), "night");
    EXPECT_EQ(m_manager.FindStringVar("Other"), nullptr);

    m_manager.GetCountdowns().Add(CLuaManager::SCountdown{7, 1.0f});
    m_manager.GetCountdowns().Add(CLuaManager::SCountdown{8, 0.02f});
    m_manager.TickCountdowns();
    // Compared exactly, so the expected value repeats the same arithmetic: 50 times 0.001 taken
    // off in double, then narrowed to float. That makes about 0.95 here and about -0.03 for the
    // second entry, which is neither held at zero nor removed.
    EXPECT_EQ(m_manager.GetCountdowns()[0].m_fSeconds, static_cast<float>(1.0f - 50.0 * 0.001));
    EXPECT_EQ(m_manager.GetCountdowns()[1].m_fSeconds, static_cast<float>(0.02f - 50.0 * 0.001));
    EXPECT_EQ(m_manager.GetCountdowns()[0].m_iOwner, 7);
}

TEST_F(LuaManagerTest, SaveWritesTheGlobalsWithTheRegistry)
{
    Start();
    EXPECT_EQ(m_manager.GetRegistryThread(1), nullptr); // no _registry before a save
    Common::CLogCapture log;
    const std::string path = m_folder.Path("slot.vsl");
    // The result is the number of bytes written, and 0 stands for failure.
    const int32_t written = m_manager.Save(path.c_str());
    EXPECT_GT(written, 0);
    EXPECT_EQ(static_cast<uintmax_t>(written), std::filesystem::file_size(path));
    EXPECT_TRUE(log.Contains("Game Saved"));
    EXPECT_EQ(Eval(L(), "_registry == debug.getregistry()"), "true");

    Common::CAssertCapture asserts;
    EXPECT_EQ(m_manager.Save(m_folder.Path("missing/slot.vsl").c_str()), 0);
    EXPECT_TRUE(asserts.Contains("Invalid file"));
    // A global the persistence cannot write fails the save, which says so.
    luaL_dostring(L(), "Unsaveable = newproxy()");
    // The first save logged "Game Saved", so the log must be emptied before its absence can mean
    // anything.
    log.Clear();
    EXPECT_EQ(m_manager.Save(path.c_str()), 0);
    EXPECT_TRUE(log.Contains("error saving the script state: persist: a userdata that is not permanent"));
    EXPECT_FALSE(log.Contains("Game Saved"));
}

TEST_F(LuaManagerTest, LoadRefusesEmptyAndDamagedBuffers)
{
    Start();
    luaL_dostring(L(), "Kept = 'live'");
    Common::CAssertCapture asserts;
    EXPECT_FALSE(m_manager.Load(0, nullptr));
    EXPECT_TRUE(asserts.Contains("Invalid buffer"));
    const std::string path = m_folder.Path("slot.vsl");
    // Kept is "saved" only while the file is written and goes back to "live" afterwards, so its
    // value later tells whether a load replaced the globals.
    luaL_dostring(L(), "Kept = 'saved'");
    ASSERT_GT(m_manager.Save(path.c_str()), 0);
    luaL_dostring(L(), "Kept = 'live'");
    std::string bytes = TestSupport::ReadFile(path);
    Common::CLogCapture log;
    // One byte short. The refusal must come before any global is changed, which the "live" check
    // below proves; the same buffer at full length then loads.
    EXPECT_FALSE(m_manager.Load(static_cast<int32_t>(bytes.size() - 1), bytes.data()));
    EXPECT_TRUE(log.Contains("error loading the script state: unpersist: input ends early"));
    EXPECT_EQ(Eval(L(), "Kept"), "live");
    EXPECT_TRUE(m_manager.Load(static_cast<int32_t>(bytes.size()), bytes.data()));
    EXPECT_EQ(Eval(L(), "Kept"), "saved");
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(LuaManagerTest, LoadRefusesSavedGlobalsWithAMetatable)
{
    Start();
    const std::string path = m_folder.Path("slot.vsl");
    // An __index that raises would turn every read of an undefined global into an error, including
    // reads by the host outside a protected call, where an error ends in the panic function.
    luaL_dostring(L(), "Kept = 'saved' setmetatable(_G, {__index = function() error('from the save') end})");
    ASSERT_GT(m_manager.Save(path.c_str()), 0);
    // Takes the metatable off the running globals, so that one found after the load could only
    // have come from the save.
    luaL_dostring(L(), "setmetatable(_G, nil) Kept = 'live'");
    const std::string bytes = TestSupport::ReadFile(path);
    Common::CLogCapture log;
    EXPECT_FALSE(m_manager.Load(static_cast<int32_t>(bytes.size()), bytes.data()));
    EXPECT_TRUE(log.Contains("error loading the script state: the saved globals carry a metatable"));
    EXPECT_EQ(Eval(L(), "getmetatable(_G)"), "nil");
    EXPECT_EQ(Eval(L(), "Kept"), "live");
    // A missing global is still just nil for the host.
    lua_getglobal(L(), "NeverSet");
    EXPECT_TRUE(lua_isnil(L(), -1));
    lua_settop(L(), 0);
}

TEST_F(LuaManagerTest, ACoroutineWaitingInsideForLoopsSavesAndGoesOnAfterALoad)
{
    Start();
    const std::string path = m_folder.Path("slot.vsl");
    luaL_dostring(L(),
                  "Walked = '' "
                  "Walker = coroutine.create(function() "
                  "  for k, v in pairs({a = 1, b = 2, c = 3}) do Walked = Walked .. k coroutine.yield() end "
                  "  for i, v in ipairs({'x', 'y'}) do Walked = Walked .. v coroutine.yield() end end) "
                  "coroutine.resume(Walker)");
    // One resume has visited one key, so this is a single letter. Which one depends on the table's
    // order, which Lua leaves open.
    const std::string before = Eval(L(), "Walked");
    ASSERT_EQ(before.size(), 1u);
    ASSERT_GT(m_manager.Save(path.c_str()), 0);
    // The unsaved twin's visit order, for comparison.
    luaL_dostring(L(), "while coroutine.status(Walker) ~= 'dead' do coroutine.resume(Walker) end");
    // Three keys and then "x" and "y" make five letters. The order is taken from this run and not
    // written out, and the restored coroutine has to continue the half-finished pairs loop in that
    // same order without skipping or repeating a key.
    const std::string expected = Eval(L(), "Walked");
    ASSERT_EQ(expected.size(), 5u);

    const std::string bytes = TestSupport::ReadFile(path);
    ASSERT_TRUE(m_manager.Load(static_cast<int32_t>(bytes.size()), bytes.data()));
    EXPECT_EQ(Eval(L(), "Walked"), before);
    luaL_dostring(L(), "while coroutine.status(Walker) ~= 'dead' do assert(coroutine.resume(Walker)) end");
    EXPECT_EQ(Eval(L(), "Walked"), expected);
}

// A coroutine started after a load in a fresh host waits in the same closure of its file's
// local helper as the restored one, so the loaded game saves as the game that went on.
TEST_F(LuaManagerTest, ACoroutineStartedAfterALoadSharesTheRestoredHelpersOfItsFile)
{
    Start();
    const char* const startNew = "New = coroutine.create(Holder) assert(coroutine.resume(New))";
    // Level 0 of a waiting coroutine is the yield itself and level 1 the Lua function that called
    // it. Comparing the functions asks for the very same closure, not just equal code.
    const char* const sameHelper = "debug.getinfo(Old, 1, 'f').func == debug.getinfo(New, 1, 'f').func";
    ASSERT_EQ(luaL_dostring(L(), "Old = coroutine.create(Holder) assert(coroutine.resume(Old))"), 0);
    std::string saved;
    ASSERT_TRUE(m_manager.SaveToBytes(saved));
    ASSERT_EQ(luaL_dostring(L(), startNew), 0);
    // Makes sure level 1 really is the helper. The number is its line in the fixture's source, so
    // it has to follow when lines above it move.
    ASSERT_EQ(Eval(L(), "debug.getinfo(New, 1, 'S').linedefined"), "62") << "the helper Hold";
    ASSERT_EQ(Eval(L(), sameHelper), "true");
    std::string wentOn;
    ASSERT_TRUE(m_manager.SaveToBytes(wentOn));

    CTestLuaManager fresh;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(fresh.StartLua(m_folder.UserFolder().c_str()));
    ::testing::internal::GetCapturedStderr();
    // The host must have been started first: the functions defined at start-up are permanents,
    // which a save refers to and the loading host has to supply.
    ASSERT_TRUE(fresh.Load(static_cast<int32_t>(saved.size()), saved.data()));
    lua_State* const loaded = fresh.GetState();
    ASSERT_EQ(luaL_dostring(loaded, startNew), 0);
    EXPECT_EQ(Eval(loaded, sameHelper), "true");
    std::string loadedOn;
    ASSERT_TRUE(fresh.SaveToBytes(loadedOn));
    // A plain comparison with the sizes as message, because a failed EXPECT_EQ would print two
    // binary strings.
    EXPECT_TRUE(loadedOn == wentOn) << "the loaded game saves " << loadedOn.size()
                                    << " bytes, the saving one " << wentOn.size();
    // Both go on alike.
    ASSERT_EQ(luaL_dostring(loaded, "assert(coroutine.resume(Old)) assert(coroutine.resume(New))"), 0);
    EXPECT_EQ(Eval(loaded, "coroutine.status(Old) .. ' ' .. coroutine.status(New)"), "dead dead");
}

TEST_F(LuaManagerTest, SerializeCountersSetsTheCoroutineTable)
{
    Start();
    CLuaCoroutine record;
    for (int i = 0; i < 7; ++i)
    {
        // One record serves all seven starts. Clearing it lets go of the last thread and the id -1
        // makes it take a new number, so ids 0 to 6 are used up and the next one is 7.
        record.Clear();
        record.SetId(-1);
        m_manager.NewThread(&record, L(), "Patrol");
    }
    // SerializeRoot wants an object with a Serialize method; this adapter passes on the host's
    // counters and nothing else.
    struct SRoot
    {
        CLuaManager* manager;
        void Serialize(ZorRenderer::Serializer s) { manager->SerializeCounters(s); }
    } root{&m_manager};
    ZorRenderer::IOSTreamMemory stream;
    stream.OpenWrite(nullptr);
    ZorRenderer::SerializationManager writer;
    ASSERT_TRUE(writer.SerializeRoot(root, &stream));
    stream.SwitchToReading();
    std::vector<uint8_t> bytes(static_cast<size_t>(stream.GetSize()));
    ASSERT_EQ(stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size())), static_cast<int>(bytes.size()));
    record.Clear();

    CTestLuaManager fresh;
    ASSERT_TRUE(fresh.StartLua(m_folder.UserFolder().c_str()));
    SRoot target{&fresh};
    ZorRenderer::IOSTreamExistingMemory input(bytes.data(), static_cast<uint32_t>(bytes.size()), false, true);
    ZorRenderer::SerializationManager reader;
    ASSERT_TRUE(reader.SerializeRoot(target, &input));
    EXPECT_EQ(fresh.GetNextCoroutineId(), 7);
    // The table returns at its full length but with empty slots, as the records themselves are not
    // part of the counters. Without the slots, registering a restored record under its old id
    // would fall outside the table.
    ASSERT_EQ(fresh.GetCoroutines().Count(), 7);
    for (CLuaCoroutine* slot : fresh.GetCoroutines())
        EXPECT_EQ(slot, nullptr);

    // A counter out of range is refused and changes nothing.
    std::vector<uint8_t> damaged = bytes;
    damaged[damaged.size() - 1] = 0x80;
    ZorRenderer::IOSTreamExistingMemory bad(damaged.data(), static_cast<uint32_t>(damaged.size()), false,
                                            true);
    ZorRenderer::SerializationManager refused;
    // The target still holds the 7 and the seven slots of the good read, so a partly applied bad
    // one would show below.
    EXPECT_FALSE(refused.SerializeRoot(target, &bad));
    EXPECT_EQ(fresh.GetNextCoroutineId(), 7);
    EXPECT_EQ(fresh.GetCoroutines().Count(), 7);
}

TEST_F(LuaManagerTest, PanicLogsTheErrorAndTheStack)
{
    Start();
    Common::CLogCapture log;
    Common::CAssertCapture asserts;
    // The dump numbers the slots from the bottom of the stack, so the expected indexes need an
    // empty one to begin with.
    lua_settop(L(), 0);
    lua_pushboolean(L(), 1);
    lua_pushnumber(L(), 3.5);
    lua_pushstring(L(), "text");
    lua_newtable(L());
    lua_getglobal(L(), "print");
    lua_pushstring(L(), "boom");
    // Called directly, so the test goes on afterwards; when Lua itself calls a panic function that
    // returns, it ends the program.
    EXPECT_EQ(CLuaManager::Panic(L()), 0);
    // The message on top comes first, then the slots from the bottom. Slot 4, the table, gets no
    // line, so the indexes go from 3 to 5, and the assert is logged last.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "LUA ERROR: boom", "Index [1] Is Bool = true", "Index [2] Is Number = 3.5",
                               "Index [3] Is String = `text'", "Index [5] Is Type = function",
                               "Index [6] Is String = `boom'", "Assert: LUA ERROR"}));
    EXPECT_TRUE(asserts.Contains("LUA ERROR"));
    lua_settop(L(), 0);
}

// Several hosts live side by side (a world each): the current one is the one whose scripts
// run now, and each state (any thread of it) names the host that made it.
TEST(LuaManagerCurrent, TheCurrentHostIsTheOneMadeCurrentAndEachStateKnowsItsHost)
{
    CScriptFolder folder;
    EXPECT_EQ(CLuaManager::GetInstance(), nullptr);
    {
        // The block ends the life of both hosts before the last check.
        CLuaManager first;
        EXPECT_EQ(CLuaManager::GetInstance(), &first);
        CLuaManager second;
        EXPECT_EQ(CLuaManager::GetInstance(), &second);
        // SetCurrent returns the host that was current until then, which lets a caller put it
        // back.
        EXPECT_EQ(CLuaManager::SetCurrent(&first), &second);
        EXPECT_EQ(CLuaManager::GetInstance(), &first);
        {
            CLuaManager::CScopedCurrent scope(&second);
            EXPECT_EQ(CLuaManager::GetInstance(), &second);
        }
        EXPECT_EQ(CLuaManager::GetInstance(), &first);

        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(first.StartLua(folder.UserFolder().c_str()));
        ASSERT_TRUE(second.StartLua(folder.UserFolder().c_str()));
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(CLuaManager::FromState(first.GetState()), &first);
        EXPECT_EQ(CLuaManager::FromState(second.GetState()), &second);
        // A thread shares the global state of the one that created it, so it leads to the same
        // host. It is left on the stack by its creation and popped after the check.
        lua_State* thread = lua_newthread(second.GetState());
        EXPECT_EQ(CLuaManager::FromState(thread), &second);
        lua_pop(second.GetState(), 1);
        lua_State* plain = luaL_newstate();
        EXPECT_EQ(CLuaManager::FromState(plain), nullptr);
        lua_close(plain);
        EXPECT_EQ(CLuaManager::FromState(nullptr), nullptr);

        // The current one goes: none is current.
        CLuaManager::SetCurrent(&second);
    }
    // The second host was current and is destroyed before the first, being declared later. The
    // pointer must not fall back to the first or keep pointing at a dead host.
    EXPECT_EQ(CLuaManager::GetInstance(), nullptr);
}

TEST(LuaParams, PushesItsValuesInOrder)
{
    lua_State* L = luaL_newstate();
    struct Case
    {
        Gnar::CLuaParams* params;
        std::vector<std::string> pushed; // type:value
    };
    Gnar::TLuaParams<int32_t> one(7);
    Gnar::TLuaParams<int32_t, int32_t, bool> mixed(1, -2, true);
    Gnar::TLuaParams<bool, bool> flags(false, true);
    Gnar::TLuaParams<int32_t, const char*> named(3, "name");
    Gnar::TLuaParams<int32_t, int32_t, int32_t, int32_t, int32_t> five(1, 2, 3, 4, 5);
    // Here the number of values is set at run time, not by template arguments.
    Gnar::CLuaParamsInts ints;
    ints.SetNumParams(3);
    ints.SetParam(0, 10);
    ints.SetParam(1, 20);
    ints.SetParam(2, -30);
    const std::vector<Case> cases = {
        {&one, {"number:7"}},
        {&mixed, {"number:1", "number:-2", "boolean:true"}},
        {&flags, {"boolean:false", "boolean:true"}},
        {&named, {"number:3", "string:name"}},
        {&five, {"number:1", "number:2", "number:3", "number:4", "number:5"}},
        {&ints, {"number:10", "number:20", "number:-30"}},
    };
    for (const Case& item : cases)
    {
        lua_settop(L, 0);
        item.params->Push(L);
        // Asserted and not merely expected, because the loop below uses the stack height to index
        // the list of expected values.
        ASSERT_EQ(item.params->GetCount(), static_cast<int32_t>(item.pushed.size()));
        ASSERT_EQ(lua_gettop(L), item.params->GetCount());
        for (int i = 1; i <= lua_gettop(L); ++i)
        {
            // Read before the value, since lua_tostring turns a number on the stack into a string
            // in place. It gives null for a boolean, which is why booleans are spelled out
            // separately.
            const std::string type = luaL_typename(L, i);
            const std::string value =
                lua_isboolean(L, i) ? (lua_toboolean(L, i) ? "true" : "false") : lua_tostring(L, i);
            EXPECT_EQ(type + ":" + value, item.pushed[size_t(i - 1)]);
        }
    }
    Common::CAssertCapture asserts;
    // No count was set, so pushing asserts, puts nothing on the stack and leaves the count at 0.
    Gnar::CLuaParamsInts empty;
    lua_settop(L, 0);
    empty.Push(L);
    EXPECT_TRUE(asserts.Contains("using CLuaParamsInt, but forgot to set number of params?"));
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(empty.GetCount(), 0);
    lua_close(L);
}
} // namespace
