// The script functions of characters: AI, actions and behaviours; a function not built yet says so once and
// answers its default.
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkStartAI(lua_State* L)
{
    return LuaStub(L, "dkStartAI", "");
}
int dkPauseAI(lua_State* L)
{
    return LuaStub(L, "dkPauseAI", "");
}
int dkSetBaseAI(lua_State* L)
{
    return LuaStub(L, "dkSetBaseAI", "");
}
int dkSetAI(lua_State* L)
{
    return LuaStub(L, "dkSetAI", "");
}
int dkGetCurrentAction(lua_State* L)
{
    return LuaStub(L, "dkGetCurrentAction", "\"\"");
}
int dkCancelCurrentAction(lua_State* L)
{
    return LuaStub(L, "dkCancelCurrentAction", "");
}
int dkLaunchCharacterSkill(lua_State* L)
{
    return LuaStub(L, "dkLaunchCharacterSkill", "yield");
}
int dkLaunchCharacterSkillNoYield(lua_State* L)
{
    return LuaStub(L, "dkLaunchCharacterSkillNoYield", "");
}
int dkResumeCharacterCoroutine(lua_State* L)
{
    return LuaStub(L, "dkResumeCharacterCoroutine", "");
}
int dkRunBehaviour(lua_State* L)
{
    return LuaStub(L, "dkRunBehaviour", "");
}
int dkAddInterest(lua_State* L)
{
    return LuaStub(L, "dkAddInterest", "");
}
int dkSetDefaultInterest(lua_State* L)
{
    return LuaStub(L, "dkSetDefaultInterest", "");
}
int dkGetNextDecision(lua_State* L)
{
    return LuaStub(L, "dkGetNextDecision", "");
}
int dkGetGuardCell(lua_State* L)
{
    return LuaStub(L, "dkGetGuardCell", "0");
}
int dkSetGuardCell(lua_State* L)
{
    return LuaStub(L, "dkSetGuardCell", "");
}
int dkSetFlag(lua_State* L)
{
    return LuaStub(L, "dkSetFlag", "");
}
int dkRemoveFlag(lua_State* L)
{
    return LuaStub(L, "dkRemoveFlag", "");
}
int dkHasFlag(lua_State* L)
{
    return LuaStub(L, "dkHasFlag", "false");
}
} // namespace Gnar::LuaBindings
