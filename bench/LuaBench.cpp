// links: Platform lua51
// Script costs: a coroutine resume and yield round trip, and a call of a C function from Lua,
// each beside the same loop in plain Lua; saving and restoring a script state of suspended
// coroutines beside a plain copy of its bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "Platform/LuaPersist/LuaPersist.h"
#include "lauxlib.h"
#include "lualib.h"

namespace
{
// Times Lua calls and the saving of script state under Google Benchmark. A benchmark here builds
// its own Lua state, prepares its globals with a script ahead of the timed loop and closes the
// state at the end. The loops written in Lua go through Run, which takes a setup script and a loop
// script, while the resume from C drives its thread directly. The saving, restoring and copying
// benchmarks build the same set of suspended coroutines; the last two save once up front and then
// work from those bytes.
constexpr int kCalls = 1000;

// In Lua 5.1 luaopen_base also registers the coroutine table, so the scripts can call
// coroutine.create although no other library is opened. String, table and math functions are
// absent here.
lua_State* NewState()
{
    lua_State* L = luaL_newstate();
    lua_pushcfunction(L, luaopen_base);
    lua_call(L, 0, 0);
    return L;
}

int CountCall(lua_State* L)
{
    lua_pushnumber(L, lua_tonumber(L, 1) + 1);
    return 1;
}

void Run(benchmark::State& state, const char* setup, const char* loop)
{
    lua_State* L = NewState();
    lua_register(L, "CountC", CountCall);
    // Either failure leaves its message on top of the stack, where the branch reads it. A failed
    // setup skips the compile, and luaL_loadstring only compiles the loop and leaves it as a
    // function.
    if (luaL_dostring(L, setup) != 0 || luaL_loadstring(L, loop) != 0)
    {
        state.SkipWithError(lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    const int chunk = lua_gettop(L);
    for (auto _ : state)
    {
        // lua_call consumes the function it runs, so each iteration calls a fresh copy and the
        // compiled chunk keeps its slot.
        lua_pushvalue(L, chunk);
        lua_call(L, 0, 0);
    }
    // The loop scripts spell out their 1000 passes, so kCalls has to change together with them or
    // the rate per item is off.
    state.SetItemsProcessed(state.iterations() * kCalls);
    lua_close(L);
}

// A coroutine resumed from C: the game's way of running script threads.
void BM_CoroutineRoundTripFromC(benchmark::State& state)
{
    lua_State* L = NewState();
    luaL_dostring(L, "co = coroutine.create(function() while true do coroutine.yield() end end)");
    lua_getglobal(L, "co");
    // The thread belongs to Lua's collector; the global and the stack slot keep it alive during
    // the loop.
    lua_State* thread = lua_tothread(L, -1);
    for (auto _ : state)
    {
        // The first resume enters the function, and later ones return from the yield inside its
        // endless loop, so the coroutine never finishes.
        for (int i = 0; i < kCalls; ++i)
            lua_resume(thread, 0);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
    lua_close(L);
}
BENCHMARK(BM_CoroutineRoundTripFromC);

void BM_CoroutineRoundTripInLua(benchmark::State& state)
{
    Run(state,
        "co = coroutine.create(function() while true do coroutine.yield() end end) resume = coroutine.resume",
        "for i = 1, 1000 do resume(co) end");
}
BENCHMARK(BM_CoroutineRoundTripInLua);

void BM_CallCFunctionFromLua(benchmark::State& state)
{
    // Holding the function in a local means one global lookup per chunk, not one per call.
    Run(state, "", "local f, x = CountC, 0 for i = 1, 1000 do x = f(x) end");
}
BENCHMARK(BM_CallCFunctionFromLua);

void BM_CallLuaFunctionFromLua(benchmark::State& state)
{
    Run(state, "function CountLua(x) return x + 1 end",
        "local f, x = CountLua, 0 for i = 1, 1000 do x = f(x) end");
}
BENCHMARK(BM_CallLuaFunctionFromLua);

void BM_PlainLuaLoop(benchmark::State& state)
{
    Run(state, "", "local x = 0 for i = 1, 1000 do x = x + 1 end");
}
BENCHMARK(BM_PlainLuaLoop);
// 200 coroutines suspended inside a loop, each with locals, a table and a closure; the
// permanents are the base library.
const char* const kSavedState = R"(
perms, inverse = {}, {}
for key, value in pairs(_G) do perms[value] = key; inverse[key] = value end
for key, value in pairs(coroutine) do perms[value] = "coroutine." .. key; inverse["coroutine." .. key] = value end
root = {}
for n = 1, 200 do
    local co = coroutine.create(function(start)
        local state = {name = "unit" .. n, hits = {}, position = {x = n, y = -n}}
        local function hit(amount) state.hits[#state.hits + 1] = amount end
        for i = start, 1000 do hit(i) coroutine.yield(i) end
    end)
    for i = 1, 10 do coroutine.resume(co, i) end
    root[n] = co
end
)";

// Returning 0 tells the producer of the bytes to go on; the target string arrives through
// userData.
int AppendWriter(lua_State*, const void* data, size_t size, void* userData)
{
    static_cast<std::string*>(userData)->append(static_cast<const char*>(data), size);
    return 0;
}

std::string SaveState(lua_State* L)
{
    std::string bytes;
    lua_getglobal(L, "perms");
    lua_getglobal(L, "root");
    LuaPersist::Persist(L, AppendWriter, &bytes);
    // Balances the two pushes above, so repeated saves don't grow the stack.
    lua_pop(L, 2);
    return bytes;
}

void BM_PersistCoroutines(benchmark::State& state)
{
    lua_State* L = NewState();
    luaL_dostring(L, kSavedState);
    size_t size = 0;
    for (auto _ : state)
        size = SaveState(L).size();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    lua_close(L);
}
BENCHMARK(BM_PersistCoroutines);

void BM_UnpersistCoroutines(benchmark::State& state)
{
    lua_State* L = NewState();
    luaL_dostring(L, kSavedState);
    const std::string bytes = SaveState(L);
    // The inverse table stays on the stack for the whole loop, and each restored value is popped
    // from above it.
    lua_getglobal(L, "inverse");
    for (auto _ : state)
    {
        LuaPersist::UnpersistBuffer(L, bytes.data(), bytes.size());
        lua_pop(L, 1);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    lua_close(L);
}
BENCHMARK(BM_UnpersistCoroutines);

void BM_CopySavedBytes(benchmark::State& state)
{
    lua_State* L = NewState();
    luaL_dostring(L, kSavedState);
    const std::string bytes = SaveState(L);
    // Sized before the loop so that only the copying is timed, not the allocation.
    std::string copy(bytes.size(), '\0');
    for (auto _ : state)
    {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    lua_close(L);
}
BENCHMARK(BM_CopySavedBytes);
} // namespace

BENCHMARK_MAIN();
