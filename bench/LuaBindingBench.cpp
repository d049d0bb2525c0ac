// links: Src
// The cost of a script function of the game beside an empty C function: the same loop of
// calls from Lua, once through the shared argument reader with its checks, lookups and result
// (dkGetRequestStartCell of a worker no world holds), once through a function that does nothing.
#include <benchmark/benchmark.h>

#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/QuietSessionHost.h"
#include "Src/Lua/Bindings/LuaBindingContext.h"
#include "Src/Lua/LuaManager.h"
#include "lauxlib.h"

namespace
{
constexpr int kCalls = 1000;

int EmptyCall(lua_State*)
{
    return 0;
}

void Run(benchmark::State& state, const char* loop)
{
    Gnar::CQuietSessionHost host;
    Gnar::CActorSession world(host);
    world.Init(nullptr, 1, false);
    Gnar::CLuaManager lua;
    lua.SetRandom(&host.GetRandom());
    lua.StartLua("");
    Gnar::CLuaBindingContext context(world);
    context.Attach(&lua);
    lua_State* L = lua.GetState();
    lua_register(L, "EmptyC", EmptyCall);
    if (luaL_loadstring(L, loop) != 0)
    {
        state.SkipWithError(lua_tostring(L, -1));
        return;
    }
    const int chunk = lua_gettop(L);
    for (auto _ : state)
    {
        lua_pushvalue(L, chunk);
        lua_call(L, 0, 0);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_EmptyCFunction(benchmark::State& state)
{
    Run(state, "for i = 1, 1000 do EmptyC(7, i) end");
}
BENCHMARK(BM_EmptyCFunction);

void BM_GameBinding(benchmark::State& state)
{
    Run(state, "for i = 1, 1000 do dkGetRequestStartCell(7, i) end");
}
BENCHMARK(BM_GameBinding);
} // namespace

BENCHMARK_MAIN();
