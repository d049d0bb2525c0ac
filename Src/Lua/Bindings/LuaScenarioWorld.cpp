// The script functions of the scenario world and the campaign; a function not built yet says so once and
// answers its default.
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkAddFowPoint(lua_State* L)
{
    return LuaStub(L, "dkAddFowPoint", "0");
}
int dkRemoveFowPoint(lua_State* L)
{
    return LuaStub(L, "dkRemoveFowPoint", "");
}
int dkUnlockCard(lua_State* L)
{
    return LuaStub(L, "dkUnlockCard", "");
}
int dkSetInterScenarioData(lua_State* L)
{
    return LuaStub(L, "dkSetInterScenarioData", "");
}
int dkGetInterScenarioData(lua_State* L)
{
    return LuaStub(L, "dkGetInterScenarioData", "-1");
}
int dkCreateScenarioPet(lua_State* L)
{
    return LuaStub(L, "dkCreateScenarioPet", "0");
}
int dkAttachPet(lua_State* L)
{
    return LuaStub(L, "dkAttachPet", "");
}
int dkDetachPet(lua_State* L)
{
    return LuaStub(L, "dkDetachPet", "");
}
int dkTeleportPet(lua_State* L)
{
    return LuaStub(L, "dkTeleportPet", "");
}
int dkGetPetCurrentCell(lua_State* L)
{
    return LuaStub(L, "dkGetPetCurrentCell", "0");
}
int dkGetScenarioType(lua_State* L)
{
    return LuaStub(L, "dkGetScenarioType", "0");
}
int dkSetLightsSc34(lua_State* L)
{
    return LuaStub(L, "dkSetLightsSc34", "");
}
} // namespace Gnar::LuaBindings
