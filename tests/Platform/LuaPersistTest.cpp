// Saving and restoring Lua values and suspended coroutines, and refusing damaged buffers.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Platform/LuaPersist/LuaPersist.h"
#include "Support/LuaPermanents.h"
#include "Support/TempFolder.h"
#include "lauxlib.h"
#include "lualib.h"

namespace
{
// Holds one Lua state from luaL_newstate to lua_close and lets a test work in Lua source and
// compare strings. Save reads the globals perms and the named root, Load reads the global inverse
// and writes the global restored, so a script changes what counts as permanent just by editing
// those two tables. Both put the stack back to the height they found. Copying is deleted because
// two owners would close the same lua_State twice.
class CState
{
public:
    CState()
    {
        L = luaL_newstate();
        // The coroutine functions that the scripts use come with luaopen_base. The os library is
        // not among these, so os_exit in the scripts below is an ordinary global that they set
        // themselves.
        const lua_CFunction openers[] = {luaopen_base, luaopen_table, luaopen_string, luaopen_math};
        for (lua_CFunction opener : openers)
        {
            // Each opener is called through Lua like any other C function, and asking for 0
            // results drops whatever it returns, which leaves the stack empty for the tests.
            lua_pushcfunction(L, opener);
            lua_call(L, 0, 0);
        }
        // Runs after the libraries are open and supplies the globals perms and inverse that Save
        // and Load fetch. The tests use perms as a map from object to name and inverse as the map
        // from name to object.
        Run(TestSupport::kLuaPermanents);
    }
    ~CState() { lua_close(L); }
    CState(const CState&) = delete;
    CState& operator=(const CState&) = delete;

    void Run(const char* code)
    {
        // luaL_dostring keeps what a chunk returns on the stack, so code passed here should end
        // without a return value. A failure is recorded without stopping the test, and the message
        // is popped.
        if (luaL_dostring(L, code) != 0)
        {
            ADD_FAILURE() << lua_tostring(L, -1);
            lua_pop(L, 1);
        }
    }

    // Evaluates the expression and returns it as a string (tostring).
    std::string Eval(const std::string& expression)
    {
        // tostring looks at its first argument alone, so an expression with several values, such
        // as select(2, coroutine.resume(co)), is reduced to the first of them. Nil, booleans and
        // numbers all become comparable text.
        const std::string code = "return tostring(" + expression + ")";
        if (luaL_dostring(L, code.c_str()) != 0)
        {
            // An error is returned as text instead of being reported here, so the caller's
            // EXPECT_EQ fails and prints the Lua message next to the expected value.
            std::string error = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "error: " + error;
        }
        // The copy is made before the pop because the pointer is only good while the string is on
        // the stack. It ends at the first zero byte, which is why a string holding one is tested
        // through its length.
        std::string result = lua_tostring(L, -1);
        lua_pop(L, 1);
        return result;
    }

    // Persists the global named root; returns the bytes and the status.
    int Save(const char* root, std::string* bytes, std::string* error = nullptr)
    {
        const int top = lua_gettop(L);
        // Persist takes the table of permanents below the value to save. A root name that was
        // never set pushes nil, which would then be the value saved.
        lua_getglobal(L, "perms");
        lua_getglobal(L, root);
        const int status = LuaPersist::Persist(L, &CState::Append, bytes);
        // On failure the message is on top of the stack and must be copied before lua_settop drops
        // it.
        if (status != 0 && error)
            *error = lua_tostring(L, -1);
        lua_settop(L, top);
        return status;
    }

    // Restores bytes into the global "restored".
    int Load(const std::string& bytes, std::string* error = nullptr)
    {
        const int top = lua_gettop(L);
        lua_getglobal(L, "inverse");
        const int status = LuaPersist::UnpersistBuffer(L, bytes.data(), bytes.size());
        // Either way one value stands above inverse: the restored value on success, the message on
        // failure. Hence the original height plus 2, checked on refused buffers as well.
        EXPECT_EQ(lua_gettop(L), top + 2);
        // Only a successful load sets the global. After a refusal, restored still holds the value
        // of the last load that worked.
        if (status == 0)
            lua_setglobal(L, "restored");
        else if (error)
            *error = lua_tostring(L, -1);
        lua_settop(L, top);
        return status;
    }

    // Public because several tests set up the stack, tune the collector or register functions
    // through the Lua API directly.
    lua_State* L = nullptr;

private:
    // The writer handed to Persist, with the target string as its user data. It appends, so output
    // arriving in several pieces ends up in order, and 0 tells the caller to go on.
    static int Append(lua_State*, const void* data, size_t size, void* userData)
    {
        static_cast<std::string*>(userData)->append(static_cast<const char*>(data), size);
        return 0;
    }
};

// Saves the global root of the first state and loads it as "restored" in the second.
void Transfer(CState& from, CState& to, const char* root)
{
    std::string bytes;
    std::string error;
    // A failed ASSERT returns from Transfer alone. The calling test goes on, with restored unset
    // in the target, and its own checks then fail too.
    ASSERT_EQ(from.Save(root, &bytes, &error), 0) << error;
    ASSERT_EQ(to.Load(bytes, &error), 0) << error;
}

TEST(LuaPersist, ValuesTablesAndSharedReferencesRoundTrip)
{
    CState source;
    // The table refers to itself, to one table from two fields and a key, and to a metatable whose
    // __index is a Lua function. A saver that copied instead of tracking identity would never
    // finish on root.self and would split shared from again.
    source.Run(R"(
        local shared = {name = "shared"}
        local meta = {__index = function(t, k) return k .. "!" end}
        root = {1, 2.5, -0.0, math.huge, true, false, "text\0with zero", shared = shared, again = shared,
                nested = {deep = {deeper = {42}}}, [shared] = "keyed by table",
                withMeta = setmetatable({}, meta), print = print}
        root.self = root
    )");
    CState target;
    Transfer(source, target, "root");
    // Negative zero compares equal to zero, so its sign is shown by dividing: 1/-0.0 is -inf. The
    // string has 4 + 1 + 9 = 14 bytes, and a copy cut at its zero byte would have length 4.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"restored[1]", "1"},
        {"restored[2]", "2.5"},
        {"1/restored[3]", "-inf"},
        {"restored[4]", "inf"},
        {"restored[5]", "true"},
        {"restored[6]", "false"},
        {"#restored[7]", "14"},
        {"restored.shared == restored.again", "true"},
        {"restored[restored.shared]", "keyed by table"},
        {"restored.nested.deep.deeper[1]", "42"},
        {"restored.withMeta.missing", "missing!"},
        {"restored.self == restored", "true"},
        {"restored.print == print", "true"},
    };
    for (const auto& [expression, expected] : cases)
        EXPECT_EQ(target.Eval(expression), expected) << expression;
}

TEST(LuaPersist, ClosuresKeepTheirUpvaluesShared)
{
    CState source;
    // bump and read capture the same local, and bump(5) moves it from 10 to 15 before the save.
    // fib reaches itself through its own upvalue, so its closure is part of a cycle.
    source.Run(R"(
        local count = 10
        local function bump(by) count = count + by; return count end
        local function read() return count end
        local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
        bump(5)
        root = {bump = bump, read = read, fib = fib}
    )");
    CState target;
    Transfer(source, target, "root");
    EXPECT_EQ(target.Eval("restored.read()"), "15");
    // Read, bump, read in this order: 15, then 15 + 3 = 18, then 18 again through the other
    // closure. Had each closure received its own copy of count, the last read would still give 15.
    EXPECT_EQ(target.Eval("restored.bump(3)"), "18");
    EXPECT_EQ(target.Eval("restored.read()"), "18");
    EXPECT_EQ(target.Eval("restored.fib(10)"), "55");
    // The source is left alone.
    EXPECT_EQ(source.Eval("root.read()"), "15");
}

// A coroutine that yields from a nested Lua call inside a loop, with locals and upvalues.
const char* const kWorker = R"(
    local function step(x)
        local reply = coroutine.yield(x)
        return x + (reply or 0)
    end
    function Worker(start)
        local total = start
        for i = 1, 6 do
            local doubled = i * 2
            total = total + step(doubled)
        end
        return "done", total
    end
    co = coroutine.create(Worker)
    log = {}
    function Drive(n, reply)
        for _ = 1, n do
            local ok, a, b = coroutine.resume(co, reply)
            log[#log + 1] = tostring(ok) .. ":" .. tostring(a) .. ":" .. tostring(b)
        end
        return table.concat(log, " ")
    end
)";

TEST(LuaPersist, SuspendedCoroutineResumesWhereItStopped)
{
    CState source;
    source.Run(kWorker);
    // The first resume passes 1 as start and yields 2. The next two add 2 + 1 and 4 + 1, so total
    // goes 1, 4, 9, and the worker now waits inside step(6) with i at 3.
    source.Run("Drive(3, 1)");
    // The log is emptied so that the source's later output starts at the same point as the
    // target's, whose log is new.
    source.Run("root = {co = co}; log = {}");
    CState target;
    Transfer(source, target, "root");
    // This defines Drive and log in the target, but it also creates an unstarted co. The restored
    // coroutine must replace it afterwards, or Drive would run the new one from the beginning.
    target.Run(kWorker);
    target.Run("co = restored.co");
    EXPECT_EQ(target.Eval("coroutine.status(co)"), "suspended");
    // The twin that was never saved gives the same outputs.
    const std::string expected = source.Eval("Drive(6, 1)");
    // From total 9 the replies of 1 add 7, 9, 11 and 13, which gives 16, 25, 36 and 49. Three
    // resumes yield 8, 10 and 12, the fourth returns done with 49, and the last two find the
    // coroutine dead.
    EXPECT_EQ(expected, "true:8:nil true:10:nil true:12:nil true:done:49 false:cannot resume dead "
                        "coroutine:nil false:cannot resume dead coroutine:nil");
    EXPECT_EQ(target.Eval("Drive(6, 1)"), expected);
}

TEST(LuaPersist, OpenUpvaluesStayLinkedToTheirCoroutine)
{
    // The closure is met before the coroutine in one order and after it in the other.
    for (const char* order : {"root = {bump, co}", "root = {co, bump}"})
    {
        CState source;
        source.Run(R"(
            co = coroutine.create(function()
                local count = 0
                bump = function() count = count + 1; return count end
                while true do
                    local got = coroutine.yield(count)
                    count = count + got
                end
            end)
            coroutine.resume(co)
        )");
        source.Run(order);
        CState target;
        Transfer(source, target, "root");
        // Position 1 and 2 of restored swap with the order, so the names are assigned to match
        // before the common checks run.
        const bool bumpFirst = std::string(order) == "root = {bump, co}";
        target.Run(bumpFirst ? "bump, co = restored[1], restored[2]" : "co, bump = restored[1], restored[2]");
        // The three calls depend on each other: bump takes count from 0 to 1, the resume adds 10
        // and yields 11, and bump sees 12. Running them on the source as well shows that saving
        // did not cut its own link.
        for (CState* state : {&source, &target})
        {
            EXPECT_EQ(state->Eval("bump()"), "1") << order;
            EXPECT_EQ(state->Eval("select(2, coroutine.resume(co, 10))"), "11") << order;
            EXPECT_EQ(state->Eval("bump()"), "12") << order;
        }
    }
}

TEST(LuaPersist, CoroutineStatesRoundTrip)
{
    CState source;
    // Three states without a pending yield: never started, returned, and stopped by an error. The
    // first reports suspended although it has no code position to resume from, and the last two
    // both report dead.
    source.Run(R"(
        fresh = coroutine.create(function(a) return a * 2 end)
        finished = coroutine.create(function() return 1 end)
        coroutine.resume(finished)
        failed = coroutine.create(function() error("boom") end)
        coroutine.resume(failed)
        root = {fresh = fresh, finished = finished, failed = failed}
    )");
    CState target;
    Transfer(source, target, "root");
    EXPECT_EQ(target.Eval("coroutine.status(restored.fresh)"), "suspended");
    // The argument of the first resume becomes the parameter a, so 21 gives 42 only if the
    // function and its empty start state were both restored.
    EXPECT_EQ(target.Eval("select(2, coroutine.resume(restored.fresh, 21))"), "42");
    EXPECT_EQ(target.Eval("coroutine.status(restored.finished)"), "dead");
    EXPECT_EQ(target.Eval("coroutine.status(restored.failed)"), "dead");
    EXPECT_EQ(target.Eval("select(2, coroutine.resume(restored.failed))"), "cannot resume dead coroutine");
}

TEST(LuaPersist, ARootTableIsReadIntoAnExistingTable)
{
    CState source;
    // Both the nested table and the closure's upvalue point back at the root, so each shows
    // whether references to the root lead to the existing table or to a second copy.
    source.Run(R"(
        local r = {value = 1}
        r.nested = {back = r}
        r.read = function() return r.value end
        root = r
    )");
    std::string bytes;
    ASSERT_EQ(source.Save("root", &bytes), 0);
    CState target;
    // live already has an entry the saved root lacks, one it shares, and a metatable. After the
    // load kept survives, value goes from 0 to 1, and the metatable still answers for missing
    // keys.
    target.Run("live = setmetatable({kept = true, value = 0}, {__index = function() return 'meta' end})");
    lua_State* L = target.L;
    lua_getglobal(L, "inverse");
    // The destination table is pushed above inverse, where UnpersistBufferInto expects it.
    lua_getglobal(L, "live");
    ASSERT_EQ(LuaPersist::UnpersistBufferInto(L, bytes.data(), bytes.size()), 0) << lua_tostring(L, -1);
    lua_getglobal(L, "live");
    // The value left on top is the destination itself. lua_rawequal compares identity without
    // calling a metamethod.
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_settop(L, 0);
    // The last case writes 5 through live and reads it back through the restored closure, which
    // works only if its upvalue is the live table and not a copy.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"live.value", "1"},      {"live.nested.back == live", "true"},
        {"live.read()", "1"},     {"live.kept", "true"},
        {"live.missing", "meta"}, {"(function() live.value = 5 return live.read() end)()", "5"},
    };
    for (const auto& [expression, expected] : cases)
        EXPECT_EQ(target.Eval(expression), expected) << expression;
}

TEST(LuaPersist, RefusesWhatCannotBeSaved)
{
    CState state;
    struct Case
    {
        const char* setup;
        const char* error;
    };
    // The cases share one state, so a function taken out of perms stays out for the cases after
    // it. Each case sets root anew, and no later root contains print.
    const std::vector<Case> cases = {
        {"root = {function() end, print, os_exit = function() end}; perms[print] = nil",
         "persist: a C function that is not permanent"},
        {"root = {coroutine.running}; perms[coroutine.running] = nil",
         "persist: a C function that is not permanent"},
        {"root = {newproxy(true)}", "persist: a userdata that is not permanent"},
    };
    for (const Case& item : cases)
    {
        state.Run(item.setup);
        std::string bytes;
        std::string error;
        EXPECT_NE(state.Save("root", &bytes, &error), 0) << item.setup;
        // A search is enough here because the message goes on to say where the value was found.
        // The full text is compared in RefusalsSayWhereTheValueWasFound.
        EXPECT_NE(error.find(item.error), std::string::npos) << error;
    }
}

// Persist called from inside a coroutine that is running.
int SaveRunning(lua_State* L)
{
    // L is the state of the coroutine that made the call, so lua_pushthread pushes the very thread
    // that is running. The writer throws its data away, since only the outcome matters.
    lua_getglobal(L, "perms");
    lua_pushthread(L);
    std::string bytes;
    const int status = LuaPersist::Persist(
        L, [](lua_State*, const void*, size_t, void*) { return 0; }, &bytes);
    // The status becomes a Lua string so that it can travel out through coroutine.resume to Eval.
    // Returning 1 hands over the top value, and Lua discards what lies below it.
    lua_pushstring(L, status == 0 ? "saved" : lua_tostring(L, -1));
    return 1;
}

TEST(LuaPersist, RefusesARunningCoroutine)
{
    CState state;
    lua_register(state.L, "SaveRunning", SaveRunning);
    // The coroutine stores the result in a local before returning it, so its Lua function is still
    // active below the C call during the save.
    EXPECT_EQ(
        state.Eval(
            "select(2, coroutine.resume(coroutine.create(function() local r = SaveRunning() return r end)))"),
        "persist: a running coroutine");
}

TEST(LuaPersist, RefusesForeignAndUnknownInput)
{
    CState source;
    source.Run("root = {print, 'x'}");
    std::string bytes;
    ASSERT_EQ(source.Save("root", &bytes), 0);
    CState target;
    struct Case
    {
        std::string bytes;
        const char* error;
    };
    // Each damaged buffer differs from a good one in a single respect, so the message can be tied
    // to that respect: the first header byte, or one byte past the end.
    std::string wrongMagic = bytes;
    wrongMagic[0] = 'X';
    std::string trailing = bytes + "!";
    const std::vector<Case> cases = {
        {"", "unpersist: input ends early (byte 0)"},
        {wrongMagic, "unpersist: not a saved script state"},
        {trailing, "unpersist: bytes after the saved value"},
    };
    for (const Case& item : cases)
    {
        std::string error;
        // These run while inverse is still whole. Only after them is print removed, so that the
        // same undamaged bytes fail for the missing name.
        EXPECT_NE(target.Load(item.bytes, &error), 0);
        EXPECT_NE(error.find(item.error), std::string::npos) << error;
    }
    // A permanent the loading state does not know.
    target.Run("inverse.print = nil");
    std::string error;
    EXPECT_NE(target.Load(bytes, &error), 0);
    EXPECT_NE(error.find("unpersist: unknown permanent"), std::string::npos) << error;
}

TEST(LuaPersist, RefusesAYieldedThreadWithoutItsCalls)
{
    CState source;
    source.Run("root = {co = coroutine.create(function() end)}");
    std::string bytes;
    ASSERT_EQ(source.Save("root", &bytes), 0);
    // The thread record of a coroutine that never ran: tag, status 0, top 2 (the base slot and
    // the function), base 1, one call.
    const std::string fresh("\x07\x00\x02\0\0\0\x01\0\0\0\x01\0\0\0", 14);
    // Finding the record by its 14 bytes, 1 + 1 + 3 * 4, avoids fixing its offset, which depends
    // on what is saved before it. The explicit length above keeps the zero bytes in the pattern.
    const size_t at = bytes.find(fresh);
    ASSERT_NE(at, std::string::npos);
    CState target;
    std::string error;
    // The unchanged buffer has to load first. That proves the refusal below comes from the one
    // byte that is changed next.
    ASSERT_EQ(target.Load(bytes, &error), 0) << error;
    // Marked as yielded, it lacks the calls a yield leaves: resuming it would run no code.
    std::string yielded = bytes;
    // The status byte follows the tag. The rest of the record still describes one call with
    // nothing under it, which contradicts a yield.
    yielded[at + 1] = LUA_YIELD;
    EXPECT_NE(target.Load(yielded, &error), 0);
    EXPECT_EQ(error.rfind("unpersist: a suspended thread without a Lua caller", 0), 0u) << error;
}

// A buffer with every kind of object: tables, closures, prototypes, open and closed
// upvalues, suspended coroutines with nested calls.
std::string RichBuffer(CState& source)
{
    // After Drive(2, 1) the worker waits inside step(4) with total at 4, and other waits at its
    // first yield with count at 0. bump shares that count while it is still on the coroutine's
    // stack. Callers that compare later output rely on these positions.
    source.Run(kWorker);
    source.Run(R"(
        Drive(2, 1)
        other = coroutine.create(function()
            local count = 0
            bump = function() count = count + 1; return count end
            while true do count = count + (coroutine.yield(count) or 0) end
        end)
        coroutine.resume(other)
        root = {co = co, other = other, bump = bump, t = setmetatable({1, "two", x = {}}, {__mode = "k"})}
    )");
    std::string bytes;
    // EXPECT instead of ASSERT, because gtest's fatal assertions work only in functions that
    // return void.
    EXPECT_EQ(source.Save("root", &bytes), 0);
    return bytes;
}

TEST(LuaPersist, LoadsWhileTheCollectorRunsAtEveryStep)
{
    CState source;
    const std::string bytes = RichBuffer(source);
    CState target;
    // Pause 0 starts a new collection at once, step multiplier 1000 runs it in big steps: the
    // collector is held while a buffer is read, then walks each restored graph in big steps
    // while the next load builds its own.
    lua_gc(target.L, LUA_GCSETPAUSE, 0);
    lua_gc(target.L, LUA_GCSETSTEPMUL, 1000);
    // Each round replaces restored, so the graph of the round before becomes garbage while the
    // next one is being built. An object the reader left unmarked or wrongly linked would show up
    // in some round.
    for (int round = 0; round < 20; ++round)
    {
        std::string error;
        ASSERT_EQ(target.Load(bytes, &error), 0) << error;
    }
    target.Run(kWorker);
    // kWorker has just set co to an unstarted coroutine, so the restored one is put back. Both
    // logs are cleared because RichBuffer had already driven the source twice.
    target.Run("co = restored.co; log = {}");
    source.Run("log = {}");
    // With replies of 2 from total 4, both sides yield 6, 8, 10 and 12 and then finish with 4 + 6
    // + 8 + 10 + 12 + 14 = 54.
    EXPECT_EQ(target.Eval("Drive(5, 2)"), source.Eval("Drive(5, 2)"));
    // Twenty loads do not add up: the count of the last restored graph is still 0, so the first
    // bump gives 1.
    EXPECT_EQ(target.Eval("restored.bump()"), "1");
}

// Kilobytes the state grows by while about 1.3 MB of short-lived strings are made.
int GrowthWhileMakingGarbage(CState& state)
{
    const int before = lua_gc(state.L, LUA_GCCOUNT, 0);
    // The appended number makes each string different. Lua keeps equal strings as one object, so
    // without it the loop would create almost no garbage.
    state.Run("for i = 1, 10000 do local s = string.rep('x', 100) .. i end");
    return lua_gc(state.L, LUA_GCCOUNT, 0) - before;
}

TEST(LuaPersist, ALoadLeavesTheCollectorAsItFoundIt)
{
    CState source;
    const std::string bytes = RichBuffer(source);
    CState running;
    // A load that left the collector stopped would let nearly all of the 1.3 MB pile up, well over
    // the limit of 600 KB.
    ASSERT_EQ(running.Load(bytes), 0);
    const int runningGrowth = GrowthWhileMakingGarbage(running);
    EXPECT_LT(runningGrowth, 600) << "the collector runs again after the load";
    EXPECT_EQ(running.Eval("type(restored.co)"), "thread");

    CState stopped;
    // The opposite case: the collector is stopped before the load. Had the load simply restarted
    // it at the end, the growth would stay under 1200 KB.
    lua_gc(stopped.L, LUA_GCSTOP, 0);
    ASSERT_EQ(stopped.Load(bytes), 0);
    const int stoppedGrowth = GrowthWhileMakingGarbage(stopped);
    EXPECT_GT(stoppedGrowth, 1200) << "a collector stopped before stays stopped";
}

TEST(LuaPersist, RefusesNestingBeyondTheLimit)
{
    CState state;
    // A chain of 2100 tables, each reached only through the one before, so the depth grows by one
    // per table while each table stays tiny.
    state.Run("root = {} local t = root for i = 1, 2100 do t.next = {} t = t.next end");
    std::string bytes;
    std::string error;
    EXPECT_NE(state.Save("root", &bytes, &error), 0);
    EXPECT_EQ(error, "persist: values nested too deeply");
    // A buffer of tables, each the metatable of the one before: a table tag, no array part,
    // no hash part, free position 0, then the metatable.
    std::string nested = {'V', 'L', 'P', 'S', 2, 8, 4};
    // Each record is 1 + 4 + 1 + 4 = 10 bytes and stops where its metatable should follow, so the
    // next record takes that place. The input also breaks off after the last one, so the depth
    // limit must be hit before the reader gets there, or the message would be about input ending
    // early.
    for (int i = 0; i < 2100; ++i)
        nested.append("\x05\0\0\0\0\0\0\0\0\0", 10);
    EXPECT_NE(state.Load(nested, &error), 0);
    EXPECT_EQ(error.rfind("unpersist: values nested too deeply", 0), 0u) << error;
}

TEST(LuaPersist, EveryTruncationFails)
{
    CState source;
    const std::string bytes = RichBuffer(source);
    ASSERT_GT(bytes.size(), 100u);
    CState target;
    // Length 0 up to one byte short of the whole, so the cut falls inside each field and between
    // each pair of fields. The prefix check makes sure the refusal comes from the reader and is
    // not some other Lua error.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        std::string error;
        ASSERT_NE(target.Load(bytes.substr(0, length), &error), 0) << length;
        EXPECT_EQ(error.rfind("unpersist: ", 0), 0u) << error;
    }
    // A full collection visits what the refused loads left behind. The complete buffer must still
    // load into the same state afterwards.
    lua_gc(target.L, LUA_GCCOLLECT, 0);
    std::string error;
    EXPECT_EQ(target.Load(bytes, &error), 0) << error;
}

TEST(LuaPersist, ByteFlipsNeverCrash)
{
    CState source;
    const std::string bytes = RichBuffer(source);
    ASSERT_GT(bytes.size(), 100u);
    // The fixed seed gives the same sequence of damage on each run, so a failing round can be
    // repeated.
    std::mt19937 random(12345);
    std::uniform_int_distribution<size_t> position(0, bytes.size() - 1);
    std::uniform_int_distribution<int> value(0, 255);
    std::uniform_int_distribution<int> flips(1, 3);
    CState target;
    // The collector runs at every step, so it also walks what a refused load left half-built.
    lua_gc(target.L, LUA_GCSETPAUSE, 0);
    lua_gc(target.L, LUA_GCSETSTEPMUL, 1000);

    int loaded = 0;
    for (int round = 0; round < 3000; ++round)
    {
        std::string damaged = bytes;
        // Between one and three bytes are overwritten. A position can be drawn twice and a new
        // value can equal the old one, so a few rounds may change less than they seem to, or
        // nothing.
        for (int i = flips(random); i > 0; --i)
            damaged[position(random)] = static_cast<char>(value(random));
        // The root may come back as something other than a table, or with other contents. The
        // outer pcall in the script absorbs the errors that follow. Eight resumes are more than
        // the five that the undamaged worker needs to finish.
        if (target.Load(damaged) == 0)
        {
            ++loaded;
            // What loads must also run safely: errors are fine, crashes are not.
            luaL_dostring(target.L, R"(
                pcall(function()
                    for _, value in pairs(restored) do
                        if type(value) == "thread" then
                            for _ = 1, 8 do coroutine.resume(value, 1) end
                        elseif type(value) == "function" then
                            pcall(value)
                        end
                    end
                end))");
            // Clears the message that luaL_dostring leaves when the chunk itself fails, so that
            // the stack does not grow over the rounds.
            lua_settop(target.L, 0);
        }
        // A full collection now and then frees the refused graphs in batches, in addition to the
        // incremental steps that run all the time.
        if (round % 50 == 0)
            lua_gc(target.L, LUA_GCCOLLECT, 0);
    }
    lua_gc(target.L, LUA_GCCOLLECT, 0);
    // Flips in numbers and strings still load; the rest is refused.
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, 3000);
}
} // namespace

// Tables whose layout a script can see: pairs order, # and unpack of arrays with holes.
const char* const kLayoutTables = R"(
    local strings = {}
    for i = 1, 6 do strings["k" .. i] = i end
    local removed = {}
    for i = 1, 20 do removed["r" .. i] = i end
    for i = 1, 20, 3 do removed["r" .. i] = nil end
    local sparse = {}
    for _, i in ipairs({1, 2, 4, 8, 100, 3}) do sparse[i] = i * 10 end
    local shrunk = {}
    for i = 1, 40 do shrunk[i] = i end
    for i = 1, 40 do if i % 4 ~= 0 then shrunk[i] = nil end end
    shrunk.grow = true
    layouts = {
        strings = strings,
        numbers = {[1.5] = 1, [-3] = 2, [100] = 3, [2 ^ 40] = 4, [0] = 5, [-0.25] = 6, [7] = 7},
        booleans = {[true] = 1, [false] = 2, x = 3},
        holes = {1, nil, 3},
        leadingHoles = {nil, nil, 3},
        trailingHoles = {1, 2, nil, nil, 5, nil},
        sparse = sparse,
        shrunk = shrunk,
        removed = removed,
        mixed = {10, 20, 30, a = 1, b = 2, [2.5] = 3, [true] = 4, 40, [9] = 9},
    }
    collectgarbage("collect") -- the removed entries become dead keys
)";

// Everything a script can see of a table's layout, as one line.
const char* const kDescribe = R"(
    function Pack(...)
        local out = {select('#', ...)}
        for i = 1, select('#', ...) do out[#out + 1] = tostring((select(i, ...))) end
        return table.concat(out, ",")
    end
    function Describe(t)
        local out = {}
        for k, v in pairs(t) do out[#out + 1] = tostring(k) .. "=" .. tostring(v) end
        out[#out + 1] = "#" .. #t
        out[#out + 1] = "unpack:" .. Pack(unpack(t))
        for k in pairs(t) do out[#out + 1] = tostring(k) .. ">" .. tostring((next(t, k))) end
        return table.concat(out, " ")
    end
)";

TEST(LuaPersist, RestoredTablesKeepTheirLayout)
{
    CState source;
    source.Run(kDescribe);
    source.Run(kLayoutTables);
    CState target;
    target.Run(kDescribe);
    Transfer(source, target, "layouts");
    const char* const names[] = {"strings",       "numbers", "booleans", "holes",   "leadingHoles",
                                 "trailingHoles", "sparse",  "shrunk",   "removed", "mixed"};
    // The expectation is taken from the source table itself, so the loop holds whatever order
    // Lua's hashing gives. The fixed strings after it pin down two of these orders.
    for (const char* name : names)
    {
        const std::string expected = source.Eval("Describe(layouts." + std::string(name) + ")");
        EXPECT_EQ(target.Eval("Describe(restored." + std::string(name) + ")"), expected) << name;
    }
    // The orders and lengths that a rebuilt table would change.
    EXPECT_EQ(target.Eval("Describe(restored.strings)"),
              "k6=6 k5=5 k1=1 k4=4 k3=3 k2=2 #0 unpack:0 k6>k5 k5>k1 k1>k4 k4>k3 k3>k2 k2>nil");
    // Reads as: length 3, then unpack with a count of 3 and the values 1, nil and 3. The hole at
    // index 2 is skipped by pairs but kept by unpack.
    EXPECT_EQ(target.Eval("Describe(restored.holes)"), "1=1 3=3 #3 unpack:3,1,nil,3 1>3 3>nil");
    // New entries go where they would have gone in the saved table.
    const std::string grow =
        "(function(t) for i = 1, 12 do t['n' .. i] = i end t[5] = 5 return Describe(t) end)";
    // The growing function changes both tables, so it has to come after the plain comparisons.
    // Where a new key lands depends on the free nodes and on when the table is enlarged, so equal
    // output means this hidden state was restored as well.
    EXPECT_EQ(target.Eval(grow + "(restored.removed)"), source.Eval(grow + "(layouts.removed)"));
    EXPECT_EQ(target.Eval(grow + "(restored.holes)"), source.Eval(grow + "(layouts.holes)"));
}

TEST(LuaPersist, SuspendedPairsWalkGoesOnInTheSameOrder)
{
    // The walk reads each key, or takes it out of the table as it goes.
    const char* const walkers[] = {
        "seen[#seen + 1] = tostring(k) .. '=' .. tostring(v)",
        "seen[#seen + 1] = tostring(k); t[k] = nil",
    };
    const char* const tables[] = {"strings", "mixed", "sparse", "removed", "numbers"};
    for (const char* walker : walkers)
    {
        for (const char* name : tables)
        {
            // kLayoutTables ends with a line break after its trailing comment, so the code joined
            // on here is not swallowed by that comment. size is a global so that Eval can read it;
            // t and seen stay inside the coroutine's closure and locals.
            const std::string setup = std::string(kLayoutTables) + "local t = layouts." + name + R"(
                size = 0
                for _ in pairs(t) do size = size + 1 end
                co = coroutine.create(function()
                    local seen = {}
                    for k, v in pairs(t) do
                        )" + walker + R"(
                        coroutine.yield()
                    end
                    return table.concat(seen, " ")
                end)
            )";
            // A separate state counts the entries, because the number of stopping points must be
            // known before the loop and the walk itself may empty the table.
            CState probe;
            probe.Run(setup.c_str());
            const int size = std::stoi(probe.Eval("size"));
            ASSERT_GT(size, 2) << name;
            // Step 0 saves a coroutine that has not started, and step size saves one that waits on
            // the last key. For strings, with 6 entries, that makes 7 saves. Each step needs a
            // fresh source since the walk changes its table.
            for (int steps = 0; steps <= size; ++steps)
            {
                CState source;
                source.Run(setup.c_str());
                source.Run(("for _ = 1, " + std::to_string(steps) + " do coroutine.resume(co) end").c_str());
                // Keys the walk took out become dead keys; the walk stands on the last one.
                source.Run("collectgarbage('collect') root = {co = co}");
                CState target;
                Transfer(source, target, "root");
                // Resumes until the coroutine is dead and returns the last result with its ok
                // flag. A walk that lost its place would show up as false with the error text.
                const std::string finish =
                    "(function(co) local ok, r repeat ok, r = coroutine.resume(co) until "
                    "coroutine.status(co) == 'dead' return tostring(ok) .. ' ' .. tostring(r) end)";
                const std::string expected = source.Eval(finish + "(co)");
                EXPECT_EQ(target.Eval(finish + "(restored.co)"), expected)
                    << name << " " << walker << " " << steps;
                if (std::string(name) == "strings")
                {
                    // Comparing two states would also pass if both failed alike. This check
                    // demands that the walk succeeded and began with k6, the first key in the
                    // order shown in RestoredTablesKeepTheirLayout.
                    EXPECT_EQ(expected.rfind("true k6", 0), 0u) << expected;
                }
            }
        }
    }
}

TEST(LuaPersist, VarargsWithNilsKeepTheirCount)
{
    CState source;
    source.Run(kDescribe);
    // The length of an array with nils depends on its allocated size. For {1, nil, 3, nil, nil}
    // with 5 slots the last is nil, so Lua halves the range: slot 2 is nil, slot 1 is not, and the
    // length is 1. Restored with 3 slots, the same values would give 3.
    source.Run(R"(
        local function packed(...) return {...} end
        root = {packed = packed(nil, 2, nil, 4, nil), trailing = packed(1, nil, 3, nil, nil)}
        root.co = coroutine.create(function(...)
            local early = {...}
            coroutine.yield()
            local late = {...}
            return Pack(select('#', ...), #early, #late, unpack(late, 1, select('#', ...)))
        end)
        coroutine.resume(root.co, 1, nil, 3, nil, nil)
    )");
    CState target;
    // The target needs Pack for the expressions evaluated there, and kDescribe is where it is
    // defined.
    target.Run(kDescribe);
    Transfer(source, target, "root");
    // Each expression is filled in twice, once with root and once with restored, so both states
    // answer the same question.
    for (const char* expression : {"#%s.packed", "#%s.trailing", "Pack(unpack(%s.packed, 1, 5))"})
    {
        char source_[128];
        char target_[128];
        std::snprintf(source_, sizeof(source_), expression, "root");
        std::snprintf(target_, sizeof(target_), expression, "restored");
        EXPECT_EQ(target.Eval(target_), source.Eval(source_)) << expression;
    }
    const std::string expected = source.Eval("select(2, coroutine.resume(root.co))");
    // The leading 8 is Pack's own count: three numbers and five values. Then come 5 arguments, the
    // lengths 1 and 1 of early and late, and the arguments themselves. late is built after the
    // restore, so the arguments must have survived with their trailing nils.
    EXPECT_EQ(expected, "8,5,1,1,1,nil,3,nil,nil");
    EXPECT_EQ(target.Eval("select(2, coroutine.resume(restored.co))"), expected);
}

// The position of the first byte where two buffers differ, or their common size.
size_t FirstDifference(const std::string& a, const std::string& b)
{
    // If one buffer is a prefix of the other, the result is the shorter size, so equal contents
    // follow only when the sizes are known to match too.
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return i;
}

TEST(LuaPersist, SavingARestoredStateAgainGivesTheSameBytes)
{
    // The walk removes four keys and stops on the fourth, and the collection turns them into dead
    // keys. The buffer therefore contains a coroutine whose position is an entry that no longer
    // exists.
    const std::string walk = R"(
        local t = layouts.removed
        co = coroutine.create(function()
            for k in pairs(t) do t[k] = nil coroutine.yield() end
        end)
        for _ = 1, 4 do coroutine.resume(co) end
        collectgarbage("collect")
        root = {layouts = layouts, co = co}
    )";
    CState source;
    source.Run(kLayoutTables);
    source.Run(walk.c_str());
    CState rich;
    const std::string richBytes = RichBuffer(rich);
    std::string layoutBytes;
    ASSERT_EQ(source.Save("root", &layoutBytes), 0);
    const std::string* const buffers[] = {&layoutBytes, &richBytes};
    // Saving the restored value must reproduce the input, which covers node order, free positions
    // and dead keys without naming them one by one. The size is compared first because
    // FirstDifference alone does not see extra bytes at the end.
    for (const std::string* bytes : buffers)
    {
        CState target;
        std::string error;
        ASSERT_EQ(target.Load(*bytes, &error), 0) << error;
        std::string again;
        ASSERT_EQ(target.Save("restored", &again, &error), 0) << error;
        EXPECT_EQ(again.size(), bytes->size());
        EXPECT_EQ(FirstDifference(again, *bytes), bytes->size());
    }
}

TEST(LuaPersist, TablesKeyedByObjectsKeepEveryEntryAndTheirSizes)
{
    CState source;
    // Keys that are objects are hashed by address, so their nodes cannot keep their places in
    // another state. The checks below therefore count and add up the entries and do not compare
    // their order.
    source.Run(R"(
        keyed = {10, 20, name = "keyed", [print] = "print"}
        for i = 1, 9 do keyed[{}] = i end
        keyed[coroutine.create(function() end)] = "thread"
        keyed[function() end] = "function"
        local gone = {}
        keyed[gone] = "gone"
        keyed[gone] = nil
        collectgarbage("collect")
        root = {keyed = keyed}
    )");
    CState target;
    std::string bytes;
    ASSERT_EQ(source.Save("root", &bytes), 0);
    std::string error;
    ASSERT_EQ(target.Load(bytes, &error), 0) << error;
    const std::string summary = R"((function(t)
        local count, sum, kinds = 0, 0, {}
        for k, v in pairs(t) do
            count = count + 1
            if type(v) == "number" then sum = sum + v end
            kinds[type(k)] = (kinds[type(k)] or 0) + 1
        end
        return count .. " " .. sum .. " " .. #t .. " " .. kinds.table .. " " .. kinds.number .. " " .. t[print]
    end))";
    // 15 entries are 2 numbers, name, print, 9 tables, a thread and a function. The sum is 10 + 20
    // + 45 = 75, and the length is 2. The entry for gone is not among them.
    EXPECT_EQ(source.Eval(summary + "(root.keyed)"), "15 75 2 9 2 print");
    EXPECT_EQ(target.Eval(summary + "(restored.keyed)"), "15 75 2 9 2 print");
    // Made with the same sizes: the records of the saved and the restored table are as long,
    // but for the removed key, whose object was not saved: its dead node (tag and link, five
    // bytes) comes back free (one byte).
    std::string again;
    ASSERT_EQ(target.Save("restored", &again, &error), 0) << error;
    EXPECT_EQ(again.size() + 4, bytes.size());
}

// Bytes of a saved table with number keys and true values, built by hand.
struct SHandNode
{
    // Keys are doubles, so a case can use a fraction such as 1.5 that never belongs in the array
    // part, or a whole number such as 2 that may.
    double key;
    // Index of the next node in the same chain, counted from 0, with -1 at the end. It is signed
    // so that cases can also write an invalid negative link.
    int32_t link;
};

void AppendU32(std::string& bytes, uint32_t value)
{
    // Lowest byte first: 2 becomes 02 00 00 00, and a link of -1 becomes four bytes of FF.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>(value >> (8 * i)));
}

void AppendNumber(std::string& bytes, double value)
{
    // The bits are copied with memcpy, which is defined behaviour where reading a double through
    // an integer pointer is not, and written lowest byte first.
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    for (int i = 0; i < 8; ++i)
        bytes.push_back(static_cast<char>(bits >> (8 * i)));
}

// nodes: a null entry is a free node. deadKeys: the records after the root, three
// references each.
std::string HandTable(uint32_t arraySize, uint8_t nodeBits, uint32_t freePosition,
                      const std::vector<std::optional<SHandNode>>& nodes,
                      const std::vector<uint32_t>& deadKeys = {})
{
    // The same seven header bytes as in RefusesNestingBeyondTheLimit, followed by the table tag 5.
    // arraySize and nodeBits are written as given and need not match the nodes that follow, which
    // is how the cases build contradictions.
    std::string bytes = {'V', 'L', 'P', 'S', 2, 8, 4, 5};
    AppendU32(bytes, arraySize);
    // 0 stands for no hash part. Otherwise n means 2^(n-1) nodes: the cases pair 2 with two nodes
    // and 3 with four.
    bytes.push_back(static_cast<char>(nodeBits));
    AppendU32(bytes, freePosition);
    bytes.push_back(0); // no metatable
    // One zero byte per array slot, so the array entries are all nil.
    bytes.append(arraySize, '\0');
    for (const std::optional<SHandNode>& node : nodes)
    {
        if (!node)
        {
            bytes.push_back(0);
            continue;
        }
        // A used node takes 14 bytes: a number tag and 8 bytes of key, one byte for the value
        // true, and 4 bytes of link.
        bytes.push_back(3);
        AppendNumber(bytes, node->key);
        bytes.push_back(2);
        AppendU32(bytes, static_cast<uint32_t>(node->link));
    }
    AppendU32(bytes, static_cast<uint32_t>(deadKeys.size() / 3));
    for (const uint32_t value : deadKeys)
        AppendU32(bytes, value);
    return bytes;
}

TEST(LuaPersist, RefusesDamagedTableLayouts)
{
    CState state;
    // In a table of two nodes every number key looks up from node 0.
    const std::string sound = HandTable(0, 2, 0, {SHandNode{1.5, 1}, SHandNode{2.5, -1}});
    std::string error;
    ASSERT_EQ(state.Load(sound, &error), 0) << error;
    EXPECT_EQ(state.Eval("restored[1.5] and restored[2.5]"), "true");

    struct Case
    {
        std::string bytes;
        const char* error;
    };
    std::string deadValue = sound;
    // Counted from the end: 4 bytes of dead key count and 4 bytes of link, so the byte before them
    // is the value.
    deadValue[deadValue.size() - 9] = 12; // the value of node 1
    // Most cases change one property of the sound table. The array of 2^26 + 1 slots really has
    // that many bytes behind it, so its size is refused as such. The 28 case has almost no input,
    // so the size limit has to be tested before the input length. The cut buffer promises 1000
    // slots and has 500 - 18 = 482 bytes left for them.
    const std::vector<Case> cases = {
        {HandTable(0, 2, 0, {SHandNode{1.5, 2}, SHandNode{2.5, -1}}), "a table chain link beyond its nodes"},
        {HandTable(0, 2, 0, {SHandNode{1.5, -2}, SHandNode{2.5, -1}}), "a table chain link beyond its nodes"},
        {HandTable(0, 2, 0, {SHandNode{1.5, 1}, SHandNode{2.5, 0}}), "a table chain that never ends"},
        {HandTable(0, 2, 0, {SHandNode{1.5, 0}, SHandNode{2.5, -1}}), "a table chain that never ends"},
        {HandTable(0, 2, 0, {SHandNode{1.5, 1}, std::nullopt}), "a table chain through a free node"},
        {HandTable(0, 3, 0, {SHandNode{1.5, 2}, SHandNode{2.5, 2}, SHandNode{3.5, -1}, std::nullopt}),
         "two table chains that join"},
        {HandTable(0, 2, 0, {SHandNode{1.5, -1}, SHandNode{2.5, -1}}),
         "a table key away from where it is looked up"},
        {HandTable(0, 2, 0, {SHandNode{1.5, 1}, SHandNode{1.5, -1}}), "a table key twice"},
        {HandTable(2, 2, 0, {SHandNode{2, -1}, std::nullopt}),
         "a table key of the array part in the hash part"},
        {HandTable(0, 2, 3, {SHandNode{1.5, 1}, SHandNode{2.5, -1}}),
         "a table free position beyond its nodes"},
        {HandTable((1u << 26) + 1, 0, 0, {}), "a table larger than tables can be"},
        {HandTable(0, 28, 0, {}), "a table larger than tables can be"},
        {HandTable(1000, 0, 0, {}).substr(0, 500), "a table larger than the input"},
        {HandTable(0, 12, 0, {}), "a table larger than the input"},
        {HandTable(0, 2, 0, {SHandNode{1.5, 1}, SHandNode{2.5, -1}}, {1, 1, 0}),
         "a dead key record of no dead key"},
        {deadValue, "a dead key out of place"},
    };
    for (const Case& item : cases)
    {
        // Clearing the text keeps the message of the case before from satisfying the check if a
        // load gives none.
        error.clear();
        EXPECT_NE(state.Load(item.bytes, &error), 0) << item.error;
        // The text up to the byte position must match exactly. The position itself is left open,
        // so the cases do not depend on where the reader notices the damage.
        EXPECT_EQ(error.rfind(std::string("unpersist: ") + item.error + " (byte ", 0), 0u)
            << error << " / " << item.error;
    }
    lua_gc(state.L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(state.Load(sound, &error), 0) << error;
}

TEST(LuaPersist, RefusalsSayWhereTheValueWasFound)
{
    CState state;
    struct Case
    {
        const char* setup;
        const char* error;
    };
    // Each case reaches its value by another route: an upvalue, a local of a suspended coroutine,
    // a table key, and a metatable. Functions are named by the first line of their chunk and the
    // line they start on, so the line breaks inside the setups decide the expected numbers.
    const std::vector<Case> cases = {
        {"local handle = newproxy()\nroot = {units = {{update = function() return handle end}}}",
         "persist: a userdata that is not permanent at root -> [\"units\"] -> [1] -> [\"update\"] -> upvalue "
         "\"handle\" "
         "of function at [string \"local handle = newproxy()...\"]:2"},
        {"root = {co = coroutine.create(function()\nlocal handle = newproxy()\ncoroutine.yield()\nend)}\n"
         "coroutine.resume(root.co)",
         "persist: a userdata that is not permanent at root -> [\"co\"] -> local \"handle\" of function at "
         "[string \"root = {co = coroutine.create(function()...\"]:1 in a coroutine"},
        {"root = {[newproxy()] = true}",
         "persist: a userdata that is not permanent at root -> key [a userdata key]"},
        {"root = setmetatable({}, {__index = os_exit})\nos_exit = nil",
         "persist: a C function that is not permanent at root -> metatable -> [\"__index\"]"},
    };
    // os_exit ends up as coroutine.running, a C function, which the next line takes out of perms.
    // The last case puts it behind __index and then clears the global, so the metatable is the
    // route that remains.
    state.Run("os_exit = function() end; os_exit = setmetatable({}, {__call = os_exit}) os_exit = "
              "coroutine.running");
    state.Run("perms[coroutine.running] = nil");
    for (const Case& item : cases)
    {
        state.Run(item.setup);
        std::string bytes;
        std::string error;
        EXPECT_NE(state.Save("root", &bytes, &error), 0) << item.setup;
        // Compared in full, so the order of the steps and the wording of each are part of what is
        // tested.
        EXPECT_EQ(error, item.error);
    }
}

TEST(LuaPersist, EveryTruncationAndFlipOfTableLayoutsIsRefusedCleanly)
{
    CState source;
    source.Run(kLayoutTables);
    // Adds to the layouts a walk standing on a removed key and a table keyed by tables, so that
    // cuts and flips also fall into dead key records and object keys.
    source.Run(R"(
        local t = layouts.strings
        co = coroutine.create(function() for k in pairs(t) do t[k] = nil coroutine.yield() end end)
        for _ = 1, 3 do coroutine.resume(co) end
        collectgarbage("collect")
        root = {layouts = layouts, co = co, keyed = {[{}] = 1, [{}] = 2}}
    )");
    std::string bytes;
    ASSERT_EQ(source.Save("root", &bytes), 0);
    CState target;
    lua_gc(target.L, LUA_GCSETPAUSE, 0);
    lua_gc(target.L, LUA_GCSETSTEPMUL, 1000);
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        std::string error;
        ASSERT_NE(target.Load(bytes.substr(0, length), &error), 0) << length;
        EXPECT_EQ(error.rfind("unpersist: ", 0), 0u) << error;
    }
    std::mt19937 random(777);
    std::uniform_int_distribution<size_t> position(0, bytes.size() - 1);
    std::uniform_int_distribution<int> value(0, 255);
    int loaded = 0;
    for (int round = 0; round < 800; ++round)
    {
        std::string damaged = bytes;
        damaged[position(random)] = static_cast<char>(value(random));
        // A refused load leaves restored as it was, so there is nothing new to examine.
        if (target.Load(damaged) != 0)
            continue;
        // The script uses raw access so that metamethods play no part. A flip can turn a stored
        // number into NaN, which is unequal to itself, so a mismatch counts as lost only if at
        // least one of the two values is not NaN. If the flip changed the kind of the root or of
        // layouts, there is nothing to walk and the answer is ok.
        ++loaded;
        // What loads is made of sound tables: every walk ends, every key it meets is found
        // again, and new keys go in.
        EXPECT_EQ(target.Eval(R"((function()
            local layouts = type(restored) == "table" and rawget(restored, "layouts")
            if type(layouts) ~= "table" then return "ok" end
            for _, t in pairs(layouts) do
                if type(t) == "table" then
                    for k, v in pairs(t) do
                        local found = rawget(t, k)
                        if found ~= v and (found == found or v == v) then return "lost " .. tostring(k) end
                    end
                    for i = 1, 20 do rawset(t, "added" .. i, i) end
                    for i = 1, 20 do if rawget(t, "added" .. i) ~= i then return "lost added" .. i end end
                end
            end
            return "ok"
        end)())"),
                  "ok")
            << round;
    }
    lua_gc(target.L, LUA_GCCOLLECT, 0);
    // Flips in numbers and strings still load; the rest is refused.
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, 800);
    std::string error;
    EXPECT_EQ(target.Load(bytes, &error), 0) << error;
}

namespace
{
// A state of coroutines, closures sharing an upvalue, tables keyed by tables, functions, threads
// and a userdata, after skew unreachable tables took the places its objects would have had.
constexpr const char* kMixedState = R"(
    proxy = newproxy(true)
    perms[proxy] = "proxy"
    local shared = {name = "shared"}
    local function counter(start) local n = start return function() n = n + 1 return n end end
    local up = counter(10)
    co = coroutine.create(function(a)
        local t = {a, shared}
        while true do a = a + coroutine.yield(a, t) end
    end)
    coroutine.resume(co, 1)
    coroutine.resume(co, 2)
    local keyed = {}
    for i = 1, 40 do keyed[{index = i}] = i end
    keyed[shared] = "shared" keyed[up] = "counter" keyed[co] = "thread" keyed[proxy] = "proxy"
    keyed[print] = "print"
    local byFunction = {[function() return 1 end] = 1, [function() return 2 end] = 2, [up] = 3}
    local sets = {}
    for i = 1, 12 do sets[i] = {[{i}] = true, [{i, i}] = false} end
    root = {keyed = keyed, byFunction = byFunction, sets = sets, co = co, up = up, proxy = proxy}
)";

std::string MixedStateBytes(int skew)
{
    CState state;
    // junk is filled before the mixed state is built and stays in a global, so its tables keep
    // their memory and the objects made afterwards land elsewhere. Since root does not refer to
    // it, it must leave no trace in the bytes.
    state.Run(("junk = {} for i = 1, " + std::to_string(skew) + " do junk[i] = {i} end").c_str());
    state.Run(kMixedState);
    std::string bytes;
    std::string error;
    EXPECT_EQ(state.Save("root", &bytes, &error), 0) << error;
    return bytes;
}

// The child's half of the test below: writes the mixed state's bytes where it is told to, or
// has nothing to do when run on its own.
TEST(LuaPersistInAnotherProcess, WritesTheMixedState)
{
    const char* out = std::getenv("VORLUND_PERSIST_OUT");
    const char* skew = std::getenv("VORLUND_PERSIST_SKEW");
    // Both variables are set only by BytesOfAnotherProcess. In a normal run of the whole program
    // the test skips itself and writes nothing.
    if (!out || !skew)
        GTEST_SKIP() << "run by LuaPersist.OneStateSavesTheSameBytesInEveryProcess";
    const std::string bytes = MixedStateBytes(std::atoi(skew));
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the process exits and the parent reads the file.
    std::ofstream(out, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// The bytes a fresh run of this program writes for the mixed state, after skew tables.
std::string BytesOfAnotherProcess(const std::filesystem::path& out, int skew)
{
    // A plain fork would give the child a copy of this process's memory, with objects at the same
    // addresses. The child therefore runs the program anew through /proc/self/exe, with a filter
    // that selects only the writing test. If that fails it leaves with _exit, so the parent's exit
    // handlers and buffered output are not run twice.
    const pid_t child = ::fork();
    if (child < 0)
        return "";
    if (child == 0)
    {
        ::setenv("VORLUND_PERSIST_OUT", out.c_str(), 1);
        ::setenv("VORLUND_PERSIST_SKEW", std::to_string(skew).c_str(), 1);
        // Under the address sanitizer new memory is filled with one byte: another byte in each
        // child makes any unset field show as it would in a plain build.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        // The fill byte follows from skew: 0 gives 1 and 37 gives 38, so the two children differ.
        // The options already in the environment are kept in front.
        const std::string options =
            std::string(sanitizer ? sanitizer : "") + ":malloc_fill_byte=" + std::to_string(skew % 250 + 1);
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
        ::execl("/proc/self/exe", "/proc/self/exe", "--gtest_filter=LuaPersistInAnotherProcess.*",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait before the child has ended, so EINTR means trying again.
    // Other errors give an empty result.
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return "";
    // gtest exits with a nonzero code when a test fails, and a failed exec gives 127. Both become
    // an empty string, as does a child that wrote no file, so the caller needs to test only for
    // emptiness.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "";
    std::ifstream in(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

// One state saved in two fresh processes whose objects lie elsewhere, and in this one after yet
// other objects: the bytes are the same, with no address and no unset field in them, and they
// load back.
TEST(LuaPersist, OneStateSavesTheSameBytesInEveryProcess)
{
    const TestSupport::CTempFolder folder("LuaPersistProcesses");
    // The reference is written with no extra tables; the comparisons use 37 and 101. An empty
    // result has to be ruled out first, because an empty buffer would match anything.
    const std::string first = BytesOfAnotherProcess(folder.Path() / "first", 0);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(FirstDifference(BytesOfAnotherProcess(folder.Path() / "second", 37), first), first.size());
    EXPECT_EQ(FirstDifference(MixedStateBytes(101), first), first.size());
    CState target;
    // The userdata was saved by the name proxy, so the loading state has to offer its own object
    // under that name in inverse. Any userdata will do, since only its identity is used as a key.
    lua_newuserdata(target.L, 0);
    lua_setglobal(target.L, "proxy");
    target.Run("inverse.proxy = proxy");
    std::string error;
    ASSERT_EQ(target.Load(first, &error), 0) << error;
    // Lookups by thread, userdata and function succeed only if the entries were placed by the
    // addresses these objects have in this state.
    EXPECT_EQ(target.Eval("restored.keyed[restored.co]"), "thread");
    EXPECT_EQ(target.Eval("restored.keyed[proxy]"), "proxy");
    EXPECT_EQ(target.Eval("restored.byFunction[restored.up]"), "3");
    // The two resumes before the save left a at 1 + 2 = 3, so resuming with 3 yields 6.
    EXPECT_EQ(target.Eval("select(2, coroutine.resume(restored.co, 3))"), "6");
}
