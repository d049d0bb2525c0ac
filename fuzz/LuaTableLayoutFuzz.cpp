// Fuzz target of the script-state reader's table records: the input follows a header and a
// table tag, so every run starts inside a table's sizes, array slots, nodes and chain links.
// A table that loads is walked, measured and grown, which must all stay safe.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Platform/LuaPersist/LuaPersist.h"
#include "fuzz/FuzzSupport.h"
#include "lauxlib.h"
#include "lualib.h"

namespace
{
// The header and the table tag every input follows.
constexpr size_t kPrefixSize = 8;

int Append(lua_State*, const void* data, size_t size, void* userData)
{
    static_cast<std::string*>(userData)->append(static_cast<const char*>(data), size);
    return 0;
}

// Tables persisted by the persister, without the prefix the target puts back.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    const char* const tables[] = {
        "return {}",
        "return {1, 2, 3, 'four', 5.5, true}",
        "return {a = 1, b = 'two', [3] = 3, [4.5] = {}, nested = {x = {y = {}}}}",
        "local t = {} for i = 1, 40 do t[i] = i; t['k' .. i] = i * 2 end t[100] = 'gap' return t",
        "return setmetatable({1, x = 2}, {__mode = 'k'})",
    };
    int index = 0;
    for (const char* code : tables)
    {
        lua_State* L = luaL_newstate();
        lua_pushcfunction(L, luaopen_base);
        lua_call(L, 0, 0);
        lua_newtable(L); // no permanents
        std::string bytes;
        if (luaL_loadstring(L, code) != 0 || lua_pcall(L, 0, 1, 0) != 0 ||
            LuaPersist::Persist(L, &Append, &bytes) != 0 || bytes.size() < kPrefixSize)
            std::abort();
        lua_close(L);
        seeds.Add("table" + std::to_string(index++), bytes.substr(kPrefixSize));
    }
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);

// Walks the table on top of the stack, takes its length and adds entries to it.
void UseTable(lua_State* L)
{
    const int table = lua_gettop(L);
    int entries = 0;
    lua_pushnil(L);
    while (entries < 100000 && lua_next(L, table) != 0)
    {
        lua_pop(L, 1);
        ++entries;
    }
    lua_settop(L, table);
    static_cast<void>(lua_objlen(L, table));
    for (int i = 1; i <= 40; ++i)
    {
        lua_pushnumber(L, i % 2 ? i : i + 0.5);
        lua_pushboolean(L, 1);
        lua_rawset(L, table);
    }
    lua_pushliteral(L, "added");
    lua_pushboolean(L, 1);
    lua_rawset(L, table);
}

int LoadAndUse(lua_State* L)
{
    const auto* input = static_cast<const std::string*>(lua_touserdata(L, 1));
    lua_newtable(L); // no permanents
    if (LuaPersist::UnpersistBuffer(L, input->data(), input->size()) == 0 && lua_istable(L, -1))
        UseTable(L);
    return 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string input = {'V', 'L', 'P', 'S', 2, 8, 4, 5};
    input.append(reinterpret_cast<const char*>(data), size);
    lua_State* L = luaL_newstate();
    lua_pushcfunction(L, luaopen_base);
    lua_call(L, 0, 0);
    // Growing a table can run out of memory or overflow: an error, never a crash.
    lua_pushcfunction(L, LoadAndUse);
    lua_pushlightuserdata(L, &input);
    lua_pcall(L, 1, 0, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_close(L);
    return 0;
}
