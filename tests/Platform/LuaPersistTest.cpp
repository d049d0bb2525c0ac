// Saving and restoring Lua values and suspended coroutines, and refusing damaged buffers.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Platform/LuaPersist/LuaPersist.h"
#include "Support/LuaPermanents.h"
#include "lauxlib.h"
#include "lualib.h"

namespace
{
class CState
{
public:
    CState()
    {
        L = luaL_newstate();
        const lua_CFunction openers[] = {luaopen_base, luaopen_table, luaopen_string, luaopen_math};
        for (lua_CFunction opener : openers)
        {
            lua_pushcfunction(L, opener);
            lua_call(L, 0, 0);
        }
        Run(TestSupport::kLuaPermanents);
    }
    ~CState() { lua_close(L); }
    CState(const CState&) = delete;
    CState& operator=(const CState&) = delete;

    void Run(const char* code)
    {
        if (luaL_dostring(L, code) != 0)
        {
            ADD_FAILURE() << lua_tostring(L, -1);
            lua_pop(L, 1);
        }
    }

    // Evaluates the expression and returns it as a string (tostring).
    std::string Eval(const std::string& expression)
    {
        const std::string code = "return tostring(" + expression + ")";
        if (luaL_dostring(L, code.c_str()) != 0)
        {
            std::string error = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "error: " + error;
        }
        std::string result = lua_tostring(L, -1);
        lua_pop(L, 1);
        return result;
    }

    // Persists the global named root; returns the bytes and the status.
    int Save(const char* root, std::string* bytes, std::string* error = nullptr)
    {
        const int top = lua_gettop(L);
        lua_getglobal(L, "perms");
        lua_getglobal(L, root);
        const int status = LuaPersist::Persist(L, &CState::Append, bytes);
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
        EXPECT_EQ(lua_gettop(L), top + 2);
        if (status == 0)
            lua_setglobal(L, "restored");
        else if (error)
            *error = lua_tostring(L, -1);
        lua_settop(L, top);
        return status;
    }

    lua_State* L = nullptr;

private:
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
    ASSERT_EQ(from.Save(root, &bytes, &error), 0) << error;
    ASSERT_EQ(to.Load(bytes, &error), 0) << error;
}

TEST(LuaPersist, ValuesTablesAndSharedReferencesRoundTrip)
{
    CState source;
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
    source.Run("Drive(3, 1)");
    source.Run("root = {co = co}; log = {}");
    CState target;
    Transfer(source, target, "root");
    target.Run(kWorker);
    target.Run("co = restored.co");
    EXPECT_EQ(target.Eval("coroutine.status(co)"), "suspended");
    // The twin that was never saved gives the same outputs.
    const std::string expected = source.Eval("Drive(6, 1)");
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
        const bool bumpFirst = std::string(order) == "root = {bump, co}";
        target.Run(bumpFirst ? "bump, co = restored[1], restored[2]" : "co, bump = restored[1], restored[2]");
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
    EXPECT_EQ(target.Eval("select(2, coroutine.resume(restored.fresh, 21))"), "42");
    EXPECT_EQ(target.Eval("coroutine.status(restored.finished)"), "dead");
    EXPECT_EQ(target.Eval("coroutine.status(restored.failed)"), "dead");
    EXPECT_EQ(target.Eval("select(2, coroutine.resume(restored.failed))"), "cannot resume dead coroutine");
}

TEST(LuaPersist, ARootTableIsReadIntoAnExistingTable)
{
    CState source;
    source.Run(R"(
        local r = {value = 1}
        r.nested = {back = r}
        r.read = function() return r.value end
        root = r
    )");
    std::string bytes;
    ASSERT_EQ(source.Save("root", &bytes), 0);
    CState target;
    target.Run("live = setmetatable({kept = true, value = 0}, {__index = function() return 'meta' end})");
    lua_State* L = target.L;
    lua_getglobal(L, "inverse");
    lua_getglobal(L, "live");
    ASSERT_EQ(LuaPersist::UnpersistBufferInto(L, bytes.data(), bytes.size()), 0) << lua_tostring(L, -1);
    lua_getglobal(L, "live");
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_settop(L, 0);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"live.value", "1"},
        {"live.nested.back == live", "true"},
        {"live.read()", "1"},
        {"live.kept", "true"},
        {"live.missing", "meta"},
        {"(function() live.value = 5 return live.read() end)()", "5"},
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
    const std::vector<Case> cases = {
        {"root = {function() end, print, os_exit = function() end}; perms[print] = nil", "persist: a C function that is not permanent"},
        {"root = {coroutine.running}; perms[coroutine.running] = nil", "persist: a C function that is not permanent"},
        {"root = {newproxy(true)}", "persist: a userdata that is not permanent"},
    };
    for (const Case& item : cases)
    {
        state.Run(item.setup);
        std::string bytes;
        std::string error;
        EXPECT_NE(state.Save("root", &bytes, &error), 0) << item.setup;
        EXPECT_NE(error.find(item.error), std::string::npos) << error;
    }
}

// Persist called from inside a coroutine that is running.
int SaveRunning(lua_State* L)
{
    lua_getglobal(L, "perms");
    lua_pushthread(L);
    std::string bytes;
    const int status = LuaPersist::Persist(L, [](lua_State*, const void*, size_t, void*) { return 0; }, &bytes);
    lua_pushstring(L, status == 0 ? "saved" : lua_tostring(L, -1));
    return 1;
}

TEST(LuaPersist, RefusesARunningCoroutine)
{
    CState state;
    lua_register(state.L, "SaveRunning", SaveRunning);
    EXPECT_EQ(state.Eval("select(2, coroutine.resume(coroutine.create(function() local r = SaveRunning() return r end)))"),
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
    const size_t at = bytes.find(fresh);
    ASSERT_NE(at, std::string::npos);
    CState target;
    std::string error;
    ASSERT_EQ(target.Load(bytes, &error), 0) << error;
    // Marked as yielded, it lacks the calls a yield leaves: resuming it would run no code.
    std::string yielded = bytes;
    yielded[at + 1] = LUA_YIELD;
    EXPECT_NE(target.Load(yielded, &error), 0);
    EXPECT_EQ(error.rfind("unpersist: a suspended thread without a Lua caller", 0), 0u) << error;
}

// A buffer with every kind of object: tables, closures, prototypes, open and closed
// upvalues, suspended coroutines with nested calls.
std::string RichBuffer(CState& source)
{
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
    EXPECT_EQ(source.Save("root", &bytes), 0);
    return bytes;
}

TEST(LuaPersist, LoadsWhileTheCollectorRunsAtEveryStep)
{
    CState source;
    const std::string bytes = RichBuffer(source);
    CState target;
    // Pause 0 starts a new collection at once, step multiplier 1000 runs it in big steps: the
    // collector sees every half-built object of the load.
    lua_gc(target.L, LUA_GCSETPAUSE, 0);
    lua_gc(target.L, LUA_GCSETSTEPMUL, 1000);
    for (int round = 0; round < 20; ++round)
    {
        std::string error;
        ASSERT_EQ(target.Load(bytes, &error), 0) << error;
    }
    target.Run(kWorker);
    target.Run("co = restored.co; log = {}");
    source.Run("log = {}");
    EXPECT_EQ(target.Eval("Drive(5, 2)"), source.Eval("Drive(5, 2)"));
    EXPECT_EQ(target.Eval("restored.bump()"), "1");
}

TEST(LuaPersist, RefusesNestingBeyondTheLimit)
{
    CState state;
    state.Run("root = {} local t = root for i = 1, 2100 do t.next = {} t = t.next end");
    std::string bytes;
    std::string error;
    EXPECT_NE(state.Save("root", &bytes, &error), 0);
    EXPECT_EQ(error, "persist: values nested too deeply");
    // A buffer of tables, each the metatable of the one before.
    std::string nested = {'V', 'L', 'P', 'S', 1, 8, 4};
    nested.append(2100, '\x05');
    EXPECT_NE(state.Load(nested, &error), 0);
    EXPECT_EQ(error.rfind("unpersist: values nested too deeply", 0), 0u) << error;
}

TEST(LuaPersist, EveryTruncationFails)
{
    CState source;
    const std::string bytes = RichBuffer(source);
    ASSERT_GT(bytes.size(), 100u);
    CState target;
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        std::string error;
        ASSERT_NE(target.Load(bytes.substr(0, length), &error), 0) << length;
        EXPECT_EQ(error.rfind("unpersist: ", 0), 0u) << error;
    }
    lua_gc(target.L, LUA_GCCOLLECT, 0);
    std::string error;
    EXPECT_EQ(target.Load(bytes, &error), 0) << error;
}

TEST(LuaPersist, ByteFlipsNeverCrash)
{
    CState source;
    const std::string bytes = RichBuffer(source);
    ASSERT_GT(bytes.size(), 100u);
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
        for (int i = flips(random); i > 0; --i)
            damaged[position(random)] = static_cast<char>(value(random));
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
            lua_settop(target.L, 0);
        }
        if (round % 50 == 0)
            lua_gc(target.L, LUA_GCCOLLECT, 0);
    }
    lua_gc(target.L, LUA_GCCOLLECT, 0);
    // Flips in numbers and strings still load; the rest is refused.
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, 3000);
}
} // namespace
