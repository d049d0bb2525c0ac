// The global shader defines.
#include "ZorRenderer/ShaderDefines.h"

#include <map>
#include <mutex>
#include <utility>

#include "Common/Assert.h"
#include "Common/Crc32.h"

namespace ZorRenderer
{
namespace
{
// Keeps one table of name and value pairs for the whole process, guarded by one mutex. Callers
// add, remove and look up by name; each name is hashed to a key first, and the map is touched only
// while the lock is held. What goes out is copied, so no caller holds a reference into the table.
struct GlobalDefines
{
    std::mutex lock;
    // Key → name and value.
    std::map<uint32_t, std::pair<std::string, std::string>> defines;
};

GlobalDefines& Globals()
{
    // Built on the first call, so defines can be added even from another file's static
    // initialisation.
    static GlobalDefines s_globals;
    return s_globals;
}

uint32_t DefineKey(const char* name)
{
    return Common::Crc32String(name, 0xFFFFFFFFu);
}
} // namespace

void AddGlobalDefine(const char* name, const char* value)
{
    if (!name || !value)
    {
        ENGINE_ASSERT(false, "NULL shader define name or value");
        return;
    }
    GlobalDefines& globals = Globals();
    std::lock_guard lock(globals.lock);
    // Assigning through the key overwrites the earlier pair, so adding "A" as "1" and then as "2"
    // leaves one entry holding "2".
    globals.defines[DefineKey(name)] = {name, value};
}

void RemoveGlobalDefine(const char* name)
{
    if (!name)
    {
        ENGINE_ASSERT(false, "NULL shader define name");
        return;
    }
    GlobalDefines& globals = Globals();
    std::lock_guard lock(globals.lock);
    globals.defines.erase(DefineKey(name));
}

std::vector<ShaderDefine> GetGlobalDefines()
{
    GlobalDefines& globals = Globals();
    std::lock_guard lock(globals.lock);
    std::vector<ShaderDefine> defines;
    defines.reserve(globals.defines.size());
    // Each ShaderDefine copies both strings, so the list stays valid once the lock is released and
    // the table changes.
    for (const auto& entry : globals.defines)
        defines.emplace_back(entry.second.first.c_str(), entry.second.second.c_str());
    return defines;
}

bool FindGlobalDefine(const char* name, std::string& value)
{
    if (!name)
        return false;
    GlobalDefines& globals = Globals();
    std::lock_guard lock(globals.lock);
    const auto found = globals.defines.find(DefineKey(name));
    if (found == globals.defines.end())
        return false;
    // Copied while the lock is held; on both false returns value keeps what the caller had in it.
    value = found->second.second;
    return true;
}
} // namespace ZorRenderer
