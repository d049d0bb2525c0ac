// Fuzz target: the Lua persistence reader, then what it restored put to work: every restored
// coroutine is resumed until it ends or yields no more, with an instruction budget.
#include <cstdlib>
#include <string>

#include "Platform/LuaPersist/LuaPersist.h"
#include "fuzz/FuzzSupport.h"
#include "lauxlib.h"
#include "lualib.h"
#include "tests/Support/LuaPermanents.h"

namespace
{
// Coroutines suspended in nested calls, open and closed upvalues, shared tables, metatables.
const char* const kSample = R"(
local function step(x)
    local reply = coroutine.yield(x)
    return x + (reply or 0)
end
local function Worker(start)
    local total = start
    for i = 1, 6 do total = total + step(i * 2) end
    return "done", total
end
local co = coroutine.create(Worker)
coroutine.resume(co, 1)
coroutine.resume(co, 2)
local count = 0
local other = coroutine.create(function()
    bump = function() count = count + 1; return count end
    while true do count = count + (coroutine.yield(count) or 0) end
end)
coroutine.resume(other)
local shared = {1, "two", x = {}}
root = {co = co, other = other, bump = bump, t = setmetatable(shared, {__mode = "k"}), again = shared,
        fresh = coroutine.create(function() return 1 end), n = 1.5, yes = true}
)";

class CState
{
public:
    CState() : L(luaL_newstate())
    {
        for (lua_CFunction opener : {luaopen_base, luaopen_table, luaopen_string, luaopen_math})
        {
            lua_pushcfunction(L, opener);
            lua_call(L, 0, 0);
        }
        if (luaL_dostring(L, TestSupport::kLuaPermanents) != 0)
            std::abort();
    }
    ~CState() { lua_close(L); }
    CState(const CState&) = delete;
    CState& operator=(const CState&) = delete;

    lua_State* const L;
};

int Append(lua_State*, const void* data, size_t size, void* userData)
{
    static_cast<std::string*>(userData)->append(static_cast<const char*>(data), size);
    return 0;
}

void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    CState state;
    if (luaL_dostring(state.L, kSample) != 0)
        std::abort();
    const char* roots[] = {"root", "bump", "perms"};
    for (const char* root : roots)
    {
        std::string bytes;
        lua_getglobal(state.L, "perms");
        lua_getglobal(state.L, root);
        if (LuaPersist::Persist(state.L, &Append, &bytes) != 0)
            std::abort();
        lua_settop(state.L, 0);
        seeds.Add(root, bytes);
    }
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);

// Ends any run of restored code after a budget of instructions.
void Budget(lua_State* L, lua_Debug*)
{
    luaL_error(L, "instruction budget spent");
}

// Resumes the thread at index until it stops yielding (at most a few times).
void Drive(lua_State* L, int index)
{
    lua_State* thread = lua_tothread(L, index);
    if (!thread || thread == L)
        return;
    lua_sethook(thread, &Budget, LUA_MASKCOUNT, 20000);
    for (int round = 0; round < 4 && lua_status(thread) == LUA_YIELD; ++round)
    {
        lua_settop(thread, 0);
        lua_pushnumber(thread, round);
        if (lua_resume(thread, 1) > LUA_YIELD)
            break;
    }
}
// Runs protected: resumes the restored root if it is a thread, and every thread it holds.
int PutToWork(lua_State* L)
{
    lua_settop(L, 0);
    lua_getglobal(L, "restored");
    if (lua_isthread(L, 1))
        Drive(L, 1);
    if (!lua_istable(L, 1))
        return 0;
    // The threads are gathered first: resuming them may change the table.
    lua_newtable(L);
    int count = 0;
    lua_pushnil(L);
    while (lua_next(L, 1) != 0)
    {
        if (lua_isthread(L, -1))
            lua_rawseti(L, 2, ++count);
        else
            lua_pop(L, 1);
    }
    for (int i = 1; i <= count; ++i)
    {
        lua_rawgeti(L, 2, i);
        Drive(L, lua_gettop(L));
        lua_settop(L, 2);
    }
    return 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CState state;
    lua_State* L = state.L;
    lua_getglobal(L, "inverse");
    if (LuaPersist::UnpersistBuffer(L, data, size) != 0)
        return 0;
    lua_setglobal(L, "restored");
    lua_settop(L, 0);
    lua_sethook(L, &Budget, LUA_MASKCOUNT, 100000);
    lua_cpcall(L, &PutToWork, nullptr);
    lua_settop(L, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}
