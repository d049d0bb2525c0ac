// The registration table of the script function groups, in their order.
#include "Src/Lua/LuaBindingGroups.h"

#include "Src/Lua/Bindings/Groups/LuaGroups.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar
{
// CLuaManager::RegisterBindings walks these rows from top to bottom at start-up, before any script
// file loads. A row beyond kLuaBindingGroupCount does not compile, while a missing one leaves a
// null function that the walk skips.
const SLuaBindingGroup g_aLuaBindingGroups[kLuaBindingGroupCount] = {
    {"system", RegisterLuaSystem},
    {"fx", RegisterLuaFx},
    {"dungeon", RegisterLuaDungeon},
    {"character", RegisterLuaCharacter},
    {"room", RegisterLuaRoom},
    {"item", RegisterLuaItem},
    {"navigation map", RegisterLuaNavMap},
    {"combat", RegisterLuaCombat},
    {"camera", RegisterLuaCamera},
    {"squad", RegisterLuaSquad},
    {"scenario", RegisterLuaScenario},
    {"world map", RegisterLuaWorldMap},
    {"configuration", RegisterLuaConfig},
    {"sound", RegisterLuaSound},
};

// RegisterBindings also passes this pointer to RegisterHook.
const lua_CFunction g_pfnAddInGameText = LuaBindings::dkAddInGameText;
} // namespace Gnar
