// Times one Lua chunk that answers a count: compiled once, called in the loop; the last count
// is kept as the "kept" counter and items are counted per call.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "lauxlib.h"
#include "lua.h"

inline void RunCountingChunk(benchmark::State& state, lua_State* L, const std::string& call, int64_t items)
{
    if (luaL_loadstring(L, call.c_str()) != 0)
    {
        state.SkipWithError(lua_tostring(L, -1));
        return;
    }
    const int chunk = lua_gettop(L);
    lua_Integer kept = 0;
    for (auto _ : state)
    {
        lua_pushvalue(L, chunk);
        lua_call(L, 0, 1);
        kept = lua_tointeger(L, -1);
        lua_pop(L, 1);
    }
    state.counters["kept"] = double(kept);
    state.SetItemsProcessed(state.iterations() * items);
}
