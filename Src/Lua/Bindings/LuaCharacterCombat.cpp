// The script functions of characters: aggressiveness, targets and skills; a function not built yet says so
// once and answers its default.
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkGetAgressiveness(lua_State* L)
{
    return LuaStub(L, "dkGetAgressiveness", "-1");
}
int dkGetMaxAgressiveness(lua_State* L)
{
    return LuaStub(L, "dkGetMaxAgressiveness", "-1");
}
int dkAdjustAgressiveness(lua_State* L)
{
    return LuaStub(L, "dkAdjustAgressiveness", "-1");
}
int dkStopAgressivenessLoss(lua_State* L)
{
    return LuaStub(L, "dkStopAgressivenessLoss", "");
}
int dkRecycleCharacter(lua_State* L)
{
    return LuaStub(L, "dkRecycleCharacter", "");
}
int dkGetAura(lua_State* L)
{
    return LuaStub(L, "dkGetAura", "0");
}
int dkGetScanRange(lua_State* L)
{
    return LuaStub(L, "dkGetScanRange", "0");
}
int dkLastHitCharacter(lua_State* L)
{
    return LuaStub(L, "dkLastHitCharacter", "0");
}
int dkGetCharacterMostAggro(lua_State* L)
{
    return LuaStub(L, "dkGetCharacterMostAggro", "0");
}
int dkSetTargetCharacter(lua_State* L)
{
    return LuaStub(L, "dkSetTargetCharacter", "");
}
int dkGetTargetAsCharacter(lua_State* L)
{
    return LuaStub(L, "dkGetTargetAsCharacter", "0");
}
int dkGetTargetAsRoom(lua_State* L)
{
    return LuaStub(L, "dkGetTargetAsRoom", "0");
}
int dkAddSkill(lua_State* L)
{
    return LuaStub(L, "dkAddSkill", "");
}
int dkRemoveSkill(lua_State* L)
{
    return LuaStub(L, "dkRemoveSkill", "");
}
int dkCastSpell(lua_State* L)
{
    return LuaStub(L, "dkCastSpell", "");
}
int dkGetSkillCooldown(lua_State* L)
{
    return LuaStub(L, "dkGetSkillCooldown", "-1");
}
int dkGetCastSkillName(lua_State* L)
{
    return LuaStub(L, "dkGetCastSkillName", "nil");
}
} // namespace Gnar::LuaBindings
