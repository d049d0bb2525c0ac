// The registration table of the script function groups. Each group's file puts its Register
// function into its row when it is built.
#include "Src/Lua/LuaBindingGroups.h"

namespace Gnar
{
const SLuaBindingGroup g_aLuaBindingGroups[kLuaBindingGroupCount] = {
    {"system", nullptr},        {"fx", nullptr},    {"dungeon", nullptr},        {"character", nullptr},
    {"room", nullptr},          {"item", nullptr},  {"navigation map", nullptr}, {"combat", nullptr},
    {"camera", nullptr},        {"squad", nullptr}, {"scenario", nullptr},       {"world map", nullptr},
    {"configuration", nullptr}, {"sound", nullptr},
};

const lua_CFunction g_pfnAddInGameText = nullptr;
} // namespace Gnar
