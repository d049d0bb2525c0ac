// CLuaGroupRegistration: stores a group's script functions and enumeration tables as globals of
// a Lua state, telling its script host's hooks of each name as it goes.
#pragma once

#include <initializer_list>

#include "lua.h"

namespace Gnar
{
class CLuaManager;

class CLuaGroupRegistration
{
public:
    struct SEntry
    {
        const char* m_szName;
        int m_iValue;
    };

    explicit CLuaGroupRegistration(lua_State* L);

    // The function as a global under the name, then the function hook.
    void Function(const char* name, lua_CFunction function);
    // A table of the entries as numbers, in order, the constant hook after each; then the global.
    void Table(const char* name, std::initializer_list<SEntry> entries);

private:
    lua_State* m_pState;
    CLuaManager* m_pHost;
};
} // namespace Gnar
