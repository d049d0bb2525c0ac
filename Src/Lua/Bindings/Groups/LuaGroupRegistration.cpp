// CLuaGroupRegistration: globals and registration hooks of one group.
#include "Src/Lua/Bindings/Groups/LuaGroupRegistration.h"

#include "Src/Lua/LuaManager.h"

namespace Gnar
{
// Sets a group's names as globals of one Lua state and reports them to the host found from that
// state. Without a host the globals are still set and only the hooks are left out.
CLuaGroupRegistration::CLuaGroupRegistration(lua_State* L) : m_pState(L), m_pHost(CLuaManager::FromState(L))
{
}

void CLuaGroupRegistration::Function(const char* name, lua_CFunction function)
{
    lua_pushcfunction(m_pState, function);
    // Pops the function, leaving the stack as it was.
    lua_setglobal(m_pState, name);
    if (m_pHost)
        m_pHost->RegisterHook(m_pState, name, function);
}

void CLuaGroupRegistration::Table(const char* name, std::initializer_list<SEntry> entries)
{
    lua_createtable(m_pState, 0, static_cast<int>(entries.size()));
    for (const SEntry& entry : entries)
    {
        lua_pushnumber(m_pState, static_cast<lua_Number>(entry.m_iValue));
        // The number is on top and the table below it at -2; setting the field pops the number, so
        // the table is on top again for the next entry.
        lua_setfield(m_pState, -2, entry.m_szName);
        if (m_pHost)
            m_pHost->ConstantHook(name, entry.m_szName);
    }
    lua_setglobal(m_pState, name);
}
} // namespace Gnar
