// The script functions of ladders; a function not built yet says so once and answers its default.
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkGetNewLadderPos(lua_State* L)
{
    return LuaStub(L, "dkGetNewLadderPos", "0,-1");
}
int dkAddLadder(lua_State* L)
{
    return LuaStub(L, "dkAddLadder", "");
}
int dkRemoveLadder(lua_State* L)
{
    return LuaStub(L, "dkRemoveLadder", "");
}
int dkGetLadders(lua_State* L)
{
    return LuaStub(L, "dkGetLadders", "nil");
}
} // namespace Gnar::LuaBindings
