// The groups of script functions the script host registers at start-up, in their order.
#pragma once

#include "lua.h"

namespace Gnar
{
using LuaRegisterFunction = void (*)(lua_State* L);

struct SLuaBindingGroup
{
    const char* m_szName;
    // Registers the group's global functions in their order.
    LuaRegisterFunction m_pfnRegister;
};

constexpr int kLuaBindingGroupCount = 14;

// system (with the enumeration tables), fx, dungeon, character, room, item, navigation map,
// combat, camera, squad, scenario, world map, configuration, sound.
extern const SLuaBindingGroup g_aLuaBindingGroups[kLuaBindingGroupCount];

// dkAddInGameText, registered alone after the groups.
extern const lua_CFunction g_pfnAddInGameText;
} // namespace Gnar
