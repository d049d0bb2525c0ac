// links: lua51
// Script costs: a coroutine resume and yield round trip, and a call of a C function from Lua,
// each beside the same loop in plain Lua.
#include <benchmark/benchmark.h>

#include "lauxlib.h"
#include "lualib.h"

namespace
{
constexpr int kCalls = 1000;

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
    if (luaL_dostring(L, setup) != 0 || luaL_loadstring(L, loop) != 0)
    {
        state.SkipWithError(lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    const int chunk = lua_gettop(L);
    for (auto _ : state)
    {
        lua_pushvalue(L, chunk);
        lua_call(L, 0, 0);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
    lua_close(L);
}

// A coroutine resumed from C: the game's way of running script threads.
void BM_CoroutineRoundTripFromC(benchmark::State& state)
{
    lua_State* L = NewState();
    luaL_dostring(L, "co = coroutine.create(function() while true do coroutine.yield() end end)");
    lua_getglobal(L, "co");
    lua_State* thread = lua_tothread(L, -1);
    for (auto _ : state)
    {
        for (int i = 0; i < kCalls; ++i)
            lua_resume(thread, 0);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
    lua_close(L);
}
BENCHMARK(BM_CoroutineRoundTripFromC);

void BM_CoroutineRoundTripInLua(benchmark::State& state)
{
    Run(state, "co = coroutine.create(function() while true do coroutine.yield() end end) resume = coroutine.resume",
        "for i = 1, 1000 do resume(co) end");
}
BENCHMARK(BM_CoroutineRoundTripInLua);

void BM_CallCFunctionFromLua(benchmark::State& state)
{
    Run(state, "", "local f, x = CountC, 0 for i = 1, 1000 do x = f(x) end");
}
BENCHMARK(BM_CallCFunctionFromLua);

void BM_CallLuaFunctionFromLua(benchmark::State& state)
{
    Run(state, "function CountLua(x) return x + 1 end", "local f, x = CountLua, 0 for i = 1, 1000 do x = f(x) end");
}
BENCHMARK(BM_CallLuaFunctionFromLua);

void BM_PlainLuaLoop(benchmark::State& state)
{
    Run(state, "", "local x = 0 for i = 1, 1000 do x = x + 1 end");
}
BENCHMARK(BM_PlainLuaLoop);
} // namespace

BENCHMARK_MAIN();
