// The script functions of packages, crafts, cards, spells and potions; a function not built yet says so once
// and answers its default.
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkUnlockPackage(lua_State* L)
{
    return LuaStub(L, "dkUnlockPackage", "");
}
int dkAllowCraft(lua_State* L)
{
    return LuaStub(L, "dkAllowCraft", "");
}
int dkDisallowCraft(lua_State* L)
{
    return LuaStub(L, "dkDisallowCraft", "");
}
int dkCraft(lua_State* L)
{
    return LuaStub(L, "dkCraft", "");
}
int dkCheckRecipeCost(lua_State* L)
{
    return LuaStub(L, "dkCheckRecipeCost", "0");
}
int dkSetPackageLimitation(lua_State* L)
{
    return LuaStub(L, "dkSetPackageLimitation", "");
}
int dkRemovePackageLimitation(lua_State* L)
{
    return LuaStub(L, "dkRemovePackageLimitation", "");
}
int dkUnlockScenarioCraft(lua_State* L)
{
    return LuaStub(L, "dkUnlockScenarioCraft", "");
}
int dkAlterCardMod(lua_State* L)
{
    return LuaStub(L, "dkAlterCardMod", "");
}
int dkGetCardMod(lua_State* L)
{
    return LuaStub(L, "dkGetCardMod", "0");
}
int dkAllowSpell(lua_State* L)
{
    return LuaStub(L, "dkAllowSpell", "");
}
int dkReplaceSpell(lua_State* L)
{
    return LuaStub(L, "dkReplaceSpell", "");
}
int dkAddPotion(lua_State* L)
{
    return LuaStub(L, "dkAddPotion", "");
}
} // namespace Gnar::LuaBindings
