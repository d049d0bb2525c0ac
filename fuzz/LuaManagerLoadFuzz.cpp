// Fuzz target: the script host restoring a saved script state (".vsl"), then doing what the
// game does next: it looks up globals, takes the saved coroutine threads from the restored
// registry and resumes them (with an instruction budget).
#include <unistd.h>

#include <cstdlib>

#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Lua/LuaParams.h"
#include "fuzz/FuzzSupport.h"
#include "lauxlib.h"

namespace
{
const char* const kSample = R"(
Kept = {count = 3, name = "kept", list = {1, 2, 3}}
function Patrol(start)
    local steps = start or 0
    while true do
        steps = steps + 1
        Kept.count = Kept.count + coroutine.yield(steps)
    end
end
function Idle() coroutine.yield() end
)";

// The host's working and user folders (no data scripts: only what the save brings).
const Fuzz::CScratchFolder& Folder()
{
    static const Fuzz::CScratchFolder s_folder("luaload");
    static const bool s_entered = [] { return chdir(s_folder.Path().c_str()) == 0; }();
    (void)s_entered;
    return s_folder;
}

void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    const Fuzz::CScratchFolder& folder = Folder();
    Gnar::CLuaManager manager;
    if (!manager.StartLua((folder / "user").c_str()) || luaL_dostring(manager.GetState(), kSample) != 0)
        std::abort();
    Gnar::CLuaCoroutine patrol, idle;
    Gnar::TLuaParams<int32_t> start(5);
    if (!manager.StartCoroutine("Patrol", &start, &patrol) || !manager.StartCoroutine("Idle", nullptr, &idle))
        std::abort();
    patrol.Resume();
    const std::string path = folder / "slot.vsl";
    if (manager.Save(path.c_str()) <= 0)
        std::abort();
    seeds.Add("slot.vsl", Fuzz::ReadFile(path));
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);

void Budget(lua_State* L, lua_Debug*)
{
    luaL_error(L, "instruction budget spent");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Fuzz::CScratchFolder& folder = Folder();
    Gnar::CLuaManager manager;
    if (!manager.StartLua((folder / "user").c_str()))
        return 0;
    if (!manager.Load(static_cast<int32_t>(size), data))
        return 0;
    lua_State* L = manager.GetState();
    lua_sethook(L, &Budget, LUA_MASKCOUNT, 100000);
    manager.ExecMethod(nullptr, "NoSuchFunction");
    manager.GetFloatVar("NoSuchVariable", 1.0f);
    for (int32_t reference = 0; reference < 8; ++reference)
    {
        lua_State* thread = manager.GetRegistryThread(reference);
        if (!thread || lua_status(thread) != LUA_YIELD)
            continue;
        lua_sethook(thread, &Budget, LUA_MASKCOUNT, 20000);
        Gnar::CLuaCoroutine record;
        record.SetThread(thread, manager.ReferenceRegistryThread(reference));
        manager.RegisterCoroutine(thread, &record);
        for (int round = 0; round < 3 && record.Resume(); ++round)
            ;
        record.ReleaseThread();
    }
    return 0;
}
