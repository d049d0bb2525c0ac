// The script functions of characters: equipment; a function not built yet says so once and answers its
// default.
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkEquipWeapon(lua_State* L)
{
    return LuaStub(L, "dkEquipWeapon", "");
}
int dkEquipWeaponWithBoneName(lua_State* L)
{
    return LuaStub(L, "dkEquipWeaponWithBoneName", "");
}
int dkUnequipWeapon(lua_State* L)
{
    return LuaStub(L, "dkUnequipWeapon", "");
}
int dkUnequipWorldObject(lua_State* L)
{
    return LuaStub(L, "dkUnequipWorldObject", "");
}
int dkHasWeapon(lua_State* L)
{
    return LuaStub(L, "dkHasWeapon", "false");
}
int dkSetArmor(lua_State* L)
{
    return LuaStub(L, "dkSetArmor", "");
}
int dkSetArmorLevel(lua_State* L)
{
    return LuaStub(L, "dkSetArmorLevel", "");
}
int dkGetArmorLevel(lua_State* L)
{
    return LuaStub(L, "dkGetArmorLevel", "0");
}
int dkSetWeapon(lua_State* L)
{
    return LuaStub(L, "dkSetWeapon", "");
}
int dkSetWeaponLevel(lua_State* L)
{
    return LuaStub(L, "dkSetWeaponLevel", "");
}
int dkSetWeaponTrail(lua_State* L)
{
    return LuaStub(L, "dkSetWeaponTrail", "");
}
int dkShowWeapon(lua_State* L)
{
    return LuaStub(L, "dkShowWeapon", "");
}
int dkHideWeapon(lua_State* L)
{
    return LuaStub(L, "dkHideWeapon", "");
}
} // namespace Gnar::LuaBindings
