// The script functions of combat: projectiles and area queries; a function not built yet says so once and
// answers its default.
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkAddProjectile(lua_State* L)
{
    return LuaStub(L, "dkAddProjectile", "");
}
int dkAddTrapProjectile(lua_State* L)
{
    return LuaStub(L, "dkAddTrapProjectile", "");
}
int dkAddPropProjectile(lua_State* L)
{
    return LuaStub(L, "dkAddPropProjectile", "");
}
int dkGetCharactersInTrajectory(lua_State* L)
{
    return LuaStub(L, "dkGetCharactersInTrajectory", "");
}
int dkGetCharactersInCellRange(lua_State* L)
{
    return LuaStub(L, "dkGetCharactersInCellRange", "{}");
}
} // namespace Gnar::LuaBindings
