// CLuaManager: start-up, script files, named calls, coroutines and their registry, script
// variables and the script part of save games.
#include "Src/Lua/LuaManager.h"

#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Common/Logger.h"
#include "Common/Random.h"
#include "Common/Serialization/Serializer.h"
#include "Common/System/FileSystem/DataFiles.h"
#include "Common/System/FileSystem/DataProviderLocal.h"
#include "Common/System/FileSystem/DirectoryListing.h"
#include "Common/System/FileSystem/PathHelpers.h"
#include "Platform/LuaPersist/LuaPersist.h"
#include "Src/Config/Config.h"
#include "Src/Lua/Bindings/LuaBindingContext.h"
#include "Src/Lua/LuaBindingGroups.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaParams.h"
#include "lauxlib.h"
#include "lualib.h"

namespace Gnar
{
namespace
{
CLuaManager* s_pCurrent = nullptr;
// The handler of the script file being loaded; only one at a time.
CLuaErrorHandler* s_pErrorHandler = nullptr;

// The most ids a saved game may name.
constexpr int32_t kMaxCoroutineIds = 1 << 20;

// The data folders loaded after the user's script, in this order.
const char* const kLateFolders[] = {
    ".\\data\\lua\\Combat\\", ".\\data\\lua\\Skills\\", ".\\data\\lua\\Spells\\", ".\\data\\lua\\Effects\\",
    ".\\data\\lua\\Raids\\",  ".\\data\\lua\\Rooms\\",  ".\\data\\lua\\AI\\",     ".\\data\\lua\\Props\\",
    ".\\data\\lua\\Traps\\",  ".\\data\\lua\\Squads\\", ".\\data\\lua\\Cards\\",
};

// The script functions the game calls by name, whatever the sheets say.
const char* const kCalledFunctions[] = {
    "SkillMoveAlways",   "SkillDead",        "AISquad",     "AISquadRoleTank",     "AISquadRoleDPS",
    "AISquadRoleHealer", "SquadGuard",       "SquadRaidGo", "SquadRoomUse",        "SquadRoomDestruction",
    "SquadLeave",        "NotifyLeaveSquad", "SkillBuild",  "SkillTransport",      "SkillRepairRoom",
    "GoOrder",           "SkillGuard",       "SkillLeave",  "SkillDeactivateRoom", "SkillGuardDL",
};

// Each function the game calls by name that the loaded scripts do not define is logged by name.
void ReportMissingFunctions(lua_State* L)
{
    for (const char* name : kCalledFunctions)
    {
        lua_getglobal(L, name);
        if (!lua_isfunction(L, -1))
            LogMessage(LOG_POS, "Missing script function '%s'", name);
        lua_pop(L, 1);
    }
}

// Builds the permanents of the persistence from the globals that exist at the end of
// start-up: static maps each global value to a running index, ticsta the index back (filled in
// index order, so that its layout is the same in every process). The
// iterators that pairs and ipairs hand out come next: they are no globals, but a coroutine
// waiting inside a for loop holds one, and such a coroutine must save. Last come the functions,
// tables and userdata the start-up globals hold (upvalues, metatables, entries under string and
// number keys in sorted order): a coroutine waiting in a file's local helper finds after a load
// the same helper the file's live functions call.
const char kPermanentsChunk[] = R"(static = {} ticsta = {} local index = 1
local function add(value) static[value] = index ticsta[index] = value index = index + 1 end
for key, value in pairs(_G) do add(value) end
for _, f in ipairs({(pairs({})), (ipairs({}))}) do if static[f] == nil then add(f) end end
static[_G] = nil
local walked, queue, head = {}, {}, 1
local function reach(value)
  local kind = type(value)
  if (kind ~= 'table' and kind ~= 'function' and kind ~= 'userdata') or value == _G or walked[value] then return end
  walked[value] = true
  if static[value] == nil then add(value) end
  queue[#queue + 1] = value
end
local function before(a, b)
  if type(a) ~= type(b) then return type(a) == 'number' end
  return a < b
end
for key, value in pairs(_G) do reach(value) end
while queue[head] do
  local value = queue[head]
  head = head + 1
  if type(value) == 'function' then
    local i, name, up = 1, debug.getupvalue(value, 1)
    while name do reach(up) i = i + 1 name, up = debug.getupvalue(value, i) end
  else
    reach(debug.getmetatable(value))
  end
  if type(value) == 'table' then
    local keys = {}
    for key in pairs(value) do
      if type(key) == 'string' or type(key) == 'number' then keys[#keys + 1] = key end
    end
    table.sort(keys, before)
    for _, key in ipairs(keys) do reach(rawget(value, key)) end
  end
end)";

// The file's last-write time in seconds, 0 when it has none.
int64_t ModificationTime(const char* diskPath)
{
    struct stat info;
    if (!diskPath || ::stat(diskPath, &info) != 0)
        return 0;
    return static_cast<int64_t>(info.st_mtime);
}

// The error message on top of the stack, a number read as text.
const char* TopMessage(lua_State* L)
{
    const char* message = lua_tostring(L, -1);
    return message ? message : "";
}

void CopyCut(char* target, size_t size, const char* source)
{
    std::snprintf(target, size, "%s", source ? source : "");
}

// The allocator of every host's state; its user data is the host, which any thread of the
// state hands back (lua_getallocf), so a script function finds the host that called it.
void* AllocateScriptMemory(void*, void* block, size_t, size_t size)
{
    if (size == 0)
    {
        std::free(block);
        return nullptr;
    }
    return std::realloc(block, size);
}

// A bound of math.random: a number within the range of int, whole as Lua makes it; a bound
// beyond that range (or not a number at all) is the script's error, never a conversion.
double RandomBound(lua_State* L, int argument)
{
    const lua_Number value = luaL_checknumber(L, argument);
    luaL_argcheck(L, value >= INT_MIN && value <= INT_MAX, argument, "number out of range");
    return static_cast<double>(luaL_checkint(L, argument));
}

int BytesWriter(lua_State*, const void* data, size_t size, void* userData)
{
    static_cast<std::string*>(userData)->append(static_cast<const char*>(data), size);
    return 0;
}
} // namespace

CLuaManager::CLuaManager()
{
    s_pCurrent = this;
}

CLuaManager::~CLuaManager()
{
    if (m_pBindingContext)
        m_pBindingContext->OnHostGone();
    if (m_pState)
    {
        Close();
        lua_close(m_pState);
        m_pState = nullptr;
    }
    m_boolVars.Clear();
    m_floatVars.Clear();
    m_stringVars.Clear();
    m_coroutinesByThread.Clear();
    m_aCoroutines.Clear();
    m_aCountdowns.Clear();
    if (s_pCurrent == this)
        s_pCurrent = nullptr;
}

CLuaManager* CLuaManager::GetInstance()
{
    return s_pCurrent;
}

CLuaManager* CLuaManager::SetCurrent(CLuaManager* manager)
{
    CLuaManager* const previous = s_pCurrent;
    s_pCurrent = manager;
    return previous;
}

CLuaManager* CLuaManager::FromState(lua_State* L)
{
    if (!L)
        return nullptr;
    void* userData = nullptr;
    return lua_getallocf(L, &userData) == &AllocateScriptMemory ? static_cast<CLuaManager*>(userData)
                                                                : nullptr;
}

bool CLuaManager::RunFile(const char* name)
{
    const std::string path = Common::GetDataPath(name, Common::DATA_KIND_LUA);
    if (path.empty())
    {
        lua_pushfstring(m_pState, "no data path for %s", name);
        return false;
    }
    if (luaL_loadfile(m_pState, path.c_str()) != 0)
        return false;
    return lua_pcall(m_pState, 0, 0, 0) == 0;
}

void CLuaManager::RegisterHook(lua_State*, const char*, lua_CFunction) {}

void CLuaManager::ConstantHook(const char*, const char*) {}

bool CLuaManager::MarkFirstUse(const char* name)
{
    return m_kUsedNames.insert(name ? name : "").second;
}

bool CLuaManager::StartLua()
{
    return StartLua(CConfig::GetInstance().m_szUserFolder);
}

bool CLuaManager::StartLua(const char* userFolder)
{
    m_pState = lua_newstate(&AllocateScriptMemory, this);
    if (!m_pState)
    {
        // Nothing can run without a state: the start-up stops here.
        Common::ShowAssert("Cannot start lua!");
        return false;
    }
    lua_atpanic(m_pState, &CLuaManager::Panic);
    OpenLibraries();
    RegisterBindings();
    LoadFolder(".\\data\\lua\\Utility\\");
    char userScript[512];
    std::snprintf(userScript, sizeof(userScript), "%s\\Lua\\Init.lua", userFolder ? userFolder : "");
    LoadUserFile(userScript);
    for (const char* folder : kLateFolders)
        LoadFolder(folder);
    ReportMissingFunctions(m_pState);
    BuildPermanents();
    m_bStarted = 1;
    m_iNextCoroutineId = 0;
    m_aCoroutines.Reserve(kInitialCoroutineSlots);
    return true;
}

void CLuaManager::OpenLibraries()
{
    // Base (with coroutine), table, string, math, debug: no io, os or package.
    const luaL_Reg libraries[] = {
        {"", luaopen_base},
        {LUA_TABLIBNAME, luaopen_table},
        {LUA_STRLIBNAME, luaopen_string},
        {LUA_MATHLIBNAME, luaopen_math},
        {LUA_DBLIBNAME, luaopen_debug},
    };
    for (const luaL_Reg& library : libraries)
    {
        lua_pushcfunction(m_pState, library.func);
        lua_pushstring(m_pState, library.name);
        lua_call(m_pState, 1, 0);
    }
    // string.gfind is the old name of string.gmatch.
    lua_getglobal(m_pState, LUA_STRLIBNAME);
    lua_getfield(m_pState, -1, "gmatch");
    lua_setfield(m_pState, -2, "gfind");
    lua_pop(m_pState, 1);
    ReplaceRandomFunctions();
}

void CLuaManager::ReplaceRandomFunctions()
{
    lua_getglobal(m_pState, LUA_MATHLIBNAME);
    lua_pushcfunction(m_pState, &CLuaManager::ScriptRandom);
    lua_setfield(m_pState, -2, "random");
    lua_pushcfunction(m_pState, &CLuaManager::ScriptRandomSeed);
    lua_setfield(m_pState, -2, "randomseed");
    lua_pop(m_pState, 1);
}

// Lua's own math.random over the game's synchronised generator: every peer's scripts draw the
// same words in the same order, and a loaded game goes on with the saved generator. The
// arguments are checked before the draw, so a bad call takes no word.
int CLuaManager::ScriptRandom(lua_State* L)
{
    const int count = lua_gettop(L);
    if (count > 2)
        return luaL_error(L, "wrong number of arguments");
    double low = 1.0;
    double high = 1.0;
    if (count >= 1)
        high = RandomBound(L, count);
    if (count == 2)
        low = RandomBound(L, 1);
    if (count >= 1)
        luaL_argcheck(L, low <= high, count, "interval is empty");
    CLuaManager* manager = FromState(L);
    Common::CRandom* random = manager ? manager->m_pRandom : nullptr;
    if (!random)
        return luaL_error(L, "math.random: the game has no generator for the scripts");
    // A word in [0, 1): the same double on every machine.
    const double unit = static_cast<double>(random->Rand32()) / 4294967296.0;
    if (count == 0)
        lua_pushnumber(L, unit);
    else
        lua_pushnumber(L, std::floor(unit * (high - low + 1.0)) + low);
    return 1;
}

// The scripts never seed: the scenario start seeds the generator alike on every peer.
int CLuaManager::ScriptRandomSeed(lua_State* L)
{
    CLuaManager* manager = FromState(L);
    if (manager && !manager->m_bRandomSeedLogged)
    {
        manager->m_bRandomSeedLogged = true;
        LogMessage(LOG_POS, "math.randomseed does nothing: the scripts draw from the game's generator");
    }
    return 0;
}

void CLuaManager::RegisterBindings()
{
    for (const SLuaBindingGroup& group : g_aLuaBindingGroups)
    {
        if (group.m_pfnRegister)
            group.m_pfnRegister(m_pState);
    }
    if (g_pfnAddInGameText)
    {
        lua_register(m_pState, "dkAddInGameText", g_pfnAddInGameText);
        RegisterHook(m_pState, "dkAddInGameText", g_pfnAddInGameText);
    }
}

void CLuaManager::LoadFolder(const char* folder)
{
    // ".\data\" is dropped: every script is named relative to the data folder, the files of a
    // folder as the scenario's script and every other script file are, and the folder is read
    // where the data folder is.
    constexpr size_t kDataPrefix = 7;
    const std::string onDisk = Common::GetDataProvider().GetDataFolder() + "/" + (folder + kDataPrefix);
    std::unique_ptr<Common::DirectoryListing> listing = Common::OpenDirectoryListing(onDisk.c_str());
    if (!listing)
    {
        char message[300];
        std::snprintf(message, sizeof(message), "Couldn't open the directory %s", folder);
        std::perror(message);
        return;
    }
    while (const char* name = Common::NextDirectoryEntry(*listing))
    {
        const char* extension = std::strstr(name, ".luac");
        if (!extension || std::strlen(extension) != 5)
            continue;
        char path[261];
        std::snprintf(path, sizeof(path), "%s%s", folder, name);
        if (std::strlen(path) > kDataPrefix)
            LoadFile(path + kDataPrefix, nullptr, false);
    }
}

void CLuaManager::BuildPermanents()
{
    if (luaL_loadbuffer(m_pState, kPermanentsChunk, sizeof(kPermanentsChunk) - 1, "permanents") != 0 ||
        lua_pcall(m_pState, 0, 0, 0) != 0)
        lua_pop(m_pState, 1); // ignored, as the start-up goes on without it
}

bool CLuaManager::CallPreInit()
{
    lua_getglobal(m_pState, "PreInit");
    if (lua_pcall(m_pState, 0, 0, 0) != 0)
    {
        LogMessage(LOG_POS, "error exec method '%s': %s\n", "PreInit", TopMessage(m_pState));
        lua_pop(m_pState, 1);
        return false;
    }
    return true;
}

uint32_t CLuaManager::NameKey(const char* name)
{
    return Common::Crc32Strings(name, nullptr, 0xFFFFFFFFu);
}

bool CLuaManager::IsLoaded(uint32_t key, int64_t time) const
{
    SLoadedFile* const* record = m_loadedFiles.Find(key);
    return record && (*record)->m_iModificationTime == time;
}

void CLuaManager::RecordLoaded(uint32_t key, const char* path, int64_t time)
{
    SLoadedFile** found = m_loadedFiles.Find(key);
    SLoadedFile* record = found ? *found : nullptr;
    if (!record)
    {
        record = new SLoadedFile();
        CopyCut(record->m_szPath, sizeof(record->m_szPath), path);
        m_loadedFiles.Set(key, record);
    }
    record->m_iModificationTime = time;
}

bool CLuaManager::LoadFile(const char* path, CLuaErrorHandler* handler, bool force)
{
    if (!path || !*path)
        return false;
    const uint32_t key = NameKey(path);
    const int64_t time = ModificationTime(Common::GetDataPath(path, Common::DATA_KIND_LUA, true).c_str());
    if (!force && IsLoaded(key, time))
        return true;
    if (s_pErrorHandler && handler)
        Common::ShowAssert("Only one error handler at the same time!");
    s_pErrorHandler = handler;
    if (!RunFile(path))
    {
        LogMessage(LOG_POS, "error Loading file '%s': %s\n", path, TopMessage(m_pState));
        lua_pop(m_pState, 1);
        s_pErrorHandler = nullptr;
        return false;
    }
    RecordLoaded(key, path, time);
    s_pErrorHandler = nullptr;
    return true;
}

bool CLuaManager::LoadUserFile(const char* path)
{
    if (!path || !*path)
        return false;
    const uint32_t key = NameKey(path);
    std::vector<char> diskPath(path, path + std::strlen(path) + 1);
    Common::ConvertPathSlashes(diskPath.data());
    const int64_t time = ModificationTime(diskPath.data());
    if (IsLoaded(key, time))
        return true;
    if (luaL_loadfile(m_pState, diskPath.data()) != 0 || lua_pcall(m_pState, 0, 0, 0) != 0)
    {
        LogMessage(LOG_POS, "error Loading file '%s': %s\n", path, TopMessage(m_pState));
        lua_pop(m_pState, 1);
        return false;
    }
    RecordLoaded(key, path, time);
    return true;
}

int32_t CLuaManager::ExecMethod(CLuaParams* params, const char* name)
{
    lua_getglobal(m_pState, name);
    int count = 0;
    if (params)
    {
        params->Push(m_pState);
        count = params->GetCount();
    }
    if (lua_pcall(m_pState, count, 1, 0) != 0)
    {
        LogMessage(LOG_POS, "error exec method '%s': %s\n", name, TopMessage(m_pState));
        lua_pop(m_pState, 1);
        return 0;
    }
    // The result is taken off the stack, so repeated calls leave the stack as it was.
    const int32_t result = lua_isnumber(m_pState, -1) ? static_cast<int32_t>(lua_tointeger(m_pState, -1)) : 0;
    lua_pop(m_pState, 1);
    return result;
}

lua_State* CLuaManager::NewThread(CLuaCoroutine* record, lua_State* parent, const char* name)
{
    lua_State* thread = lua_newthread(parent);
    if (!record)
        return thread;
    if (record->GetThread())
        Common::ShowAssert("Should not start a thread when a state already exist");
    const int32_t reference = luaL_ref(parent, LUA_REGISTRYINDEX);
    record->SetThread(thread, reference);
    if (name && std::strlen(name) >= CLuaCoroutine::kNameSize)
        Common::ShowAssert("coroutine too large to fit");
    record->SetName(name);
    RegisterCoroutine(thread, record);
    return thread;
}

bool CLuaManager::StartCoroutine(const char* name, CLuaParams* params, CLuaCoroutine* record)
{
    lua_checkstack(m_pState, 10);
    lua_State* thread = NewThread(record, m_pState, name);
    // Without a record the thread stays on the main stack until it is done with.
    auto dropUnowned = [&]()
    {
        if (!record)
            lua_pop(m_pState, 1);
    };
    lua_getglobal(thread, name);
    if (!lua_isfunction(thread, -1))
    {
        Common::ShowAssert("calling a null function.");
        lua_pop(thread, 1);
        dropUnowned();
        return false;
    }
    int count = 0;
    if (params)
    {
        params->Push(thread);
        count = params->GetCount();
    }
    const int status = lua_resume(thread, count);
    if (status == LUA_YIELD)
        return true;
    if (status != 0)
    {
        LogMessage(LOG_POS, "Lua coroutine resume error: %s", TopMessage(thread));
        dropUnowned();
        return false;
    }
    if (record)
        record->ReleaseThread();
    else
        lua_pop(m_pState, 1);
    return true;
}

void CLuaManager::RegisterCoroutine(lua_State* thread, CLuaCoroutine* record)
{
    m_coroutinesByThread.Set(thread, record);
    if (record->GetId() == -1)
    {
        record->SetId(m_iNextCoroutineId++);
        m_aCoroutines.Add(record);
        return;
    }
    if (record->GetId() < 0 || record->GetId() >= m_aCoroutines.Count())
    {
        Common::ShowAssert("TArray Index out of range");
        return;
    }
    m_aCoroutines[record->GetId()] = record;
}

void CLuaManager::UnregisterCoroutine(CLuaCoroutine* record)
{
    m_coroutinesByThread.Remove(record->GetThread());
    const int32_t id = record->GetId();
    if (id >= 0 && id < m_aCoroutines.Count() && m_aCoroutines[id] == record)
        m_aCoroutines[id] = nullptr;
}

CLuaCoroutine* CLuaManager::FindCoroutine(lua_State* thread) const
{
    CLuaCoroutine* const* found = m_coroutinesByThread.Find(thread);
    return found ? *found : nullptr;
}

lua_State* CLuaManager::GetRegistryThread(int32_t reference)
{
    lua_getglobal(m_pState, "_registry");
    if (!lua_istable(m_pState, -1))
    {
        lua_pop(m_pState, 1);
        return nullptr;
    }
    lua_rawgeti(m_pState, -1, reference);
    lua_State* thread = lua_tothread(m_pState, -1);
    lua_pop(m_pState, 2);
    return thread;
}

int32_t CLuaManager::ReferenceRegistryThread(int32_t reference)
{
    lua_getglobal(m_pState, "_registry");
    if (!lua_istable(m_pState, -1))
    {
        lua_pop(m_pState, 1);
        return LUA_NOREF;
    }
    lua_rawgeti(m_pState, -1, reference);
    if (!lua_isthread(m_pState, -1))
    {
        lua_pop(m_pState, 2);
        return LUA_NOREF;
    }
    // The thread keeps its number when the registry holds it there (the live registry took the
    // saved one) or the slot is free, so a restored game saves again as it was saved.
    lua_rawgeti(m_pState, LUA_REGISTRYINDEX, reference);
    const bool held = lua_rawequal(m_pState, -1, -2) != 0;
    lua_pop(m_pState, 1);
    if (held)
    {
        lua_pop(m_pState, 2);
        return reference;
    }
    if (IsFreeRegistrySlot(reference))
    {
        lua_rawseti(m_pState, LUA_REGISTRYINDEX, reference);
        lua_pop(m_pState, 1);
        return reference;
    }
    const int32_t fresh = luaL_ref(m_pState, LUA_REGISTRYINDEX);
    lua_pop(m_pState, 1);
    return fresh;
}

bool CLuaManager::IsFreeRegistrySlot(int32_t reference)
{
    if (reference <= 0)
        return false;
    lua_rawgeti(m_pState, LUA_REGISTRYINDEX, reference);
    const bool empty = lua_isnil(m_pState, -1);
    lua_pop(m_pState, 1);
    if (!empty)
        return false;
    // A slot on the list of released references is handed out by the next luaL_ref.
    constexpr int kMaxFreeList = 1 << 20;
    lua_rawgeti(m_pState, LUA_REGISTRYINDEX, 0);
    int32_t next = lua_isnumber(m_pState, -1) ? static_cast<int32_t>(lua_tointeger(m_pState, -1)) : 0;
    lua_pop(m_pState, 1);
    for (int steps = 0; next > 0 && steps < kMaxFreeList; ++steps)
    {
        if (next == reference)
            return false;
        lua_rawgeti(m_pState, LUA_REGISTRYINDEX, next);
        next = lua_isnumber(m_pState, -1) ? static_cast<int32_t>(lua_tointeger(m_pState, -1)) : 0;
        lua_pop(m_pState, 1);
    }
    return true;
}

void CLuaManager::ReleaseReference(int32_t reference)
{
    luaL_unref(m_pState, LUA_REGISTRYINDEX, reference);
}

void CLuaManager::SetBoolVar(const char* name, bool value)
{
    m_boolVars.Set(NameKey(name), value);
}

void CLuaManager::SetFloatVar(const char* name, float value)
{
    m_floatVars.Set(NameKey(name), value);
}

void CLuaManager::SetStringVar(const char* name, const char* value)
{
    m_stringVars.Set(NameKey(name), value ? value : "");
}

float CLuaManager::GetFloatVar(const char* name, float defaultValue) const
{
    const float* found = m_floatVars.Find(NameKey(name));
    return found ? *found : defaultValue;
}

const bool* CLuaManager::FindBoolVar(const char* name) const
{
    return m_boolVars.Find(NameKey(name));
}

const std::string* CLuaManager::FindStringVar(const char* name) const
{
    return m_stringVars.Find(NameKey(name));
}

void CLuaManager::TickCountdowns()
{
    for (SCountdown& countdown : m_aCountdowns)
        countdown.m_fSeconds = static_cast<float>(countdown.m_fSeconds - 50.0 * 0.001);
}

bool CLuaManager::SaveToBytes(std::string& bytes)
{
    bytes.clear();
    lua_settop(m_pState, 0);
    lua_getglobal(m_pState, "static");
    // The registry (and with it every coroutine thread) is saved as a global.
    lua_pushvalue(m_pState, LUA_REGISTRYINDEX);
    lua_setglobal(m_pState, "_registry");
    lua_getglobal(m_pState, "_G");
    const int status = LuaPersist::Persist(m_pState, &BytesWriter, &bytes);
    if (status != 0)
        LogMessage(LOG_POS, "error saving the script state: %s\n", TopMessage(m_pState));
    lua_settop(m_pState, 0);
    if (status != 0)
        bytes.clear();
    return status == 0;
}

int32_t CLuaManager::Save(const char* path)
{
    FILE* file = path ? std::fopen(path, "wb") : nullptr;
    if (!file)
    {
        Common::ShowAssert("Invalid file");
        return 0;
    }
    std::string bytes;
    bool saved = SaveToBytes(bytes);
    saved = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && saved;
    saved = std::fflush(file) == 0 && saved;
    saved = std::fclose(file) == 0 && saved;
    if (!saved)
        return 0; // a failed save is never reported as written
    LogMessage(LOG_POS, "Game Saved");
    return static_cast<int32_t>(bytes.size());
}

bool CLuaManager::Load(int32_t size, const void* buffer)
{
    if (!buffer || size <= 0)
    {
        Common::ShowAssert("Invalid buffer");
        return false;
    }
    lua_settop(m_pState, 0);
    lua_getglobal(m_pState, "ticsta");
    // A first pass into a fresh table checks the whole buffer, so a damaged one changes
    // nothing; the second pass reads the saved globals into the live globals table. Restored
    // functions and coroutines then share the globals with everything loaded at start-up,
    // saved globals replace live ones of the same name, and the live global _registry becomes
    // the saved registry, where the coroutine records find their threads (it stays until the
    // next Save sets _registry again; the records hold their own references).
    int status = LuaPersist::UnpersistBuffer(m_pState, buffer, static_cast<size_t>(size));
    // The live globals never take a metatable from a save: its handlers would run outside any
    // protected call whenever the game looks up a global that is not set.
    if (status == 0 && lua_getmetatable(m_pState, -1))
    {
        LogMessage(LOG_POS, "error loading the script state: the saved globals carry a metatable\n");
        lua_settop(m_pState, 0);
        return false;
    }
    if (status == 0)
    {
        lua_pop(m_pState, 1);
        lua_pushvalue(m_pState, LUA_GLOBALSINDEX);
        status = LuaPersist::UnpersistBufferInto(m_pState, buffer, static_cast<size_t>(size));
    }
    if (status == 0)
        status = TakeSavedRegistry();
    if (status != 0)
        LogMessage(LOG_POS, "error loading the script state: %s\n", TopMessage(m_pState));
    lua_settop(m_pState, 0);
    return status == 0;
}

int CLuaManager::TakeSavedRegistry()
{
    lua_settop(m_pState, 0);
    lua_pushvalue(m_pState, LUA_REGISTRYINDEX);
    lua_getglobal(m_pState, "_registry");
    // While the live registry holds references of its own, their numbers may be the saved
    // ones: the saved threads are then referenced again one by one.
    if (!lua_istable(m_pState, -1) || lua_rawequal(m_pState, -1, -2) || HoldsReferences(1))
        return 0;
    // Otherwise the live registry becomes the saved one, layout and free list included, so the
    // game saves again as it was saved.
    const int status = LuaPersist::TakeTable(m_pState);
    if (status == 0)
    {
        lua_pushvalue(m_pState, LUA_REGISTRYINDEX);
        lua_setglobal(m_pState, "_registry");
    }
    return status;
}

bool CLuaManager::HoldsReferences(int table)
{
    // Reference numbers run from 1; slot 0 heads the list of released ones.
    lua_pushnil(m_pState);
    while (lua_next(m_pState, table) != 0)
    {
        lua_pop(m_pState, 1);
        if (lua_type(m_pState, -1) == LUA_TNUMBER && lua_tonumber(m_pState, -1) >= 1)
        {
            lua_pop(m_pState, 1);
            return true;
        }
    }
    return false;
}

void CLuaManager::SerializeCounters(ZorRenderer::Serializer s)
{
    const int32_t previous = m_iNextCoroutineId;
    s.SerializeInteger(&m_iNextCoroutineId);
    if (!s.IsReading() || s.HasFailed())
        return;
    if (m_iNextCoroutineId < 0 || m_iNextCoroutineId > kMaxCoroutineIds)
    {
        m_iNextCoroutineId = previous;
        s.GetManager().Fail("a coroutine counter out of range");
        return;
    }
    m_aCoroutines.Clear();
    m_aCoroutines.Reserve(m_iNextCoroutineId);
    for (int32_t i = 0; i < m_iNextCoroutineId; ++i)
        m_aCoroutines.Add(nullptr);
}

void CLuaManager::Close()
{
    for (auto& entry : m_loadedFiles)
        delete entry.value;
    m_loadedFiles.Clear();
    if (m_pState)
        lua_gc(m_pState, LUA_GCCOLLECT, 0);
}

int CLuaManager::Panic(lua_State* L)
{
    LogMessage(LOG_POS, "LUA ERROR: %s", TopMessage(L));
    if (s_pErrorHandler)
        s_pErrorHandler->OnLuaError(TopMessage(L));
    const int top = lua_gettop(L);
    for (int i = 1; i <= top; ++i)
    {
        switch (lua_type(L, i))
        {
        case LUA_TBOOLEAN:
            LogMessage(LOG_POS, "Index [%d] Is Bool = %s", i, lua_toboolean(L, i) ? "true" : "false");
            break;
        case LUA_TNUMBER:
            LogMessage(LOG_POS, "Index [%d] Is Number = %g", i, lua_tonumber(L, i));
            break;
        case LUA_TSTRING:
            LogMessage(LOG_POS, "Index [%d] Is String = `%s'", i, lua_tostring(L, i));
            break;
        case LUA_TTABLE:
            break;
        default:
            LogMessage(LOG_POS, "Index [%d] Is Type = %s", i, luaL_typename(L, i));
        }
    }
    Common::ShowAssert("LUA ERROR");
    return 0;
}
} // namespace Gnar
