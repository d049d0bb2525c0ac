// The script functions of characters: appearance and preloading; a function not built yet says so once and
// answers its default.
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkSetScale(lua_State* L)
{
    return LuaStub(L, "dkSetScale", "");
}
int dkSetXScale(lua_State* L)
{
    return LuaStub(L, "dkSetXScale", "");
}
int dkSetYScale(lua_State* L)
{
    return LuaStub(L, "dkSetYScale", "");
}
int dkSetZScale(lua_State* L)
{
    return LuaStub(L, "dkSetZScale", "");
}
int dkGetBaseScale(lua_State* L)
{
    return LuaStub(L, "dkGetBaseScale", "1");
}
int dkChangeSkinRank(lua_State* L)
{
    return LuaStub(L, "dkChangeSkinRank", "");
}
int dkAddSkinEffect(lua_State* L)
{
    return LuaStub(L, "dkAddSkinEffect", "-1");
}
int dkRemoveSkinEffect(lua_State* L)
{
    return LuaStub(L, "dkRemoveSkinEffect", "");
}
int dkPreloadCharacterAnim(lua_State* L)
{
    return LuaStub(L, "dkPreloadCharacterAnim", "");
}
int dkPreloadModel(lua_State* L)
{
    return LuaStub(L, "dkPreloadModel", "");
}
int dkPreloadAllModel(lua_State* L)
{
    return LuaStub(L, "dkPreloadAllModel", "");
}
} // namespace Gnar::LuaBindings
