// The script functions of squads: identity, members, AI and actions; a function not built yet says so once
// and answers its default.
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkCreateSquad(lua_State* L)
{
    return LuaStub(L, "dkCreateSquad", "0");
}
int dkIsSquadValid(lua_State* L)
{
    return LuaStub(L, "dkIsSquadValid", "false");
}
int dkGetSquadLeader(lua_State* L)
{
    return LuaStub(L, "dkGetSquadLeader", "0");
}
int dkGetSquadCurrentCell(lua_State* L)
{
    return LuaStub(L, "dkGetSquadCurrentCell", "");
}
int dkGetSquadParentDungeon(lua_State* L)
{
    CLuaArgs args(L, "dkGetSquadParentDungeon");
    args.Check(1, 1, "n");
    const CActorSquad* squad = args.Squad(1);
    return args.PushInt(squad ? squad->GetParentDungeon() : 0);
}
int dkGetSquadTeam(lua_State* L)
{
    return LuaStub(L, "dkGetSquadTeam", "0");
}
int dkGetSquadDungeon(lua_State* L)
{
    return LuaStub(L, "dkGetSquadDungeon", "0");
}
int dkGetSquadLevel(lua_State* L)
{
    return LuaStub(L, "dkGetSquadLevel", "0");
}
int dkGetSquadScanRange(lua_State* L)
{
    return LuaStub(L, "dkGetSquadScanRange", "0");
}
int dkGetSquadXP(lua_State* L)
{
    return LuaStub(L, "dkGetSquadXP", "0");
}
int dkGetSquadBaseMark(lua_State* L)
{
    return LuaStub(L, "dkGetSquadBaseMark", "0");
}
int dkSetCharacterSquad(lua_State* L)
{
    return LuaStub(L, "dkSetCharacterSquad", "");
}
int dkGetCharacterSquad(lua_State* L)
{
    return LuaStub(L, "dkGetCharacterSquad", "-1");
}
int dkGetSquadMembers(lua_State* L)
{
    return LuaStub(L, "dkGetSquadMembers", "{}");
}
int dkGetSquadMembersCount(lua_State* L)
{
    return LuaStub(L, "dkGetSquadMembersCount", "0");
}
int dkSetSquadFlag(lua_State* L)
{
    return LuaStub(L, "dkSetSquadFlag", "");
}
int dkRemoveSquadFlag(lua_State* L)
{
    return LuaStub(L, "dkRemoveSquadFlag", "");
}
int dkHasSquadFlag(lua_State* L)
{
    return LuaStub(L, "dkHasSquadFlag", "false");
}
int dkSetSquadAI(lua_State* L)
{
    return LuaStub(L, "dkSetSquadAI", "");
}
int dkPauseSquadAI(lua_State* L)
{
    return LuaStub(L, "dkPauseSquadAI", "");
}
int dkResumeSquadAI(lua_State* L)
{
    return LuaStub(L, "dkResumeSquadAI", "");
}
int dkPauseSquadMembersAI(lua_State* L)
{
    return LuaStub(L, "dkPauseSquadMembersAI", "");
}
int dkResumeSquadMembersAI(lua_State* L)
{
    return LuaStub(L, "dkResumeSquadMembersAI", "");
}
int dkSquadForceAIUpdate(lua_State* L)
{
    return LuaStub(L, "dkSquadForceAIUpdate", "");
}
int dkGetSquadAction(lua_State* L)
{
    return LuaStub(L, "dkGetSquadAction", "nil");
}
int dkSetDefaultSquadAction(lua_State* L)
{
    return LuaStub(L, "dkSetDefaultSquadAction", "");
}
int dkGetDefaultSquadAction(lua_State* L)
{
    return LuaStub(L, "dkGetDefaultSquadAction", "nil");
}
int dkGetNextSquadAction(lua_State* L)
{
    return LuaStub(L, "dkGetNextSquadAction", "0");
}
int dkLaunchSquadSkill(lua_State* L)
{
    return LuaStub(L, "dkLaunchSquadSkill", "yield");
}
int dkIsSquadMoving(lua_State* L)
{
    return LuaStub(L, "dkIsSquadMoving", "false");
}
int dkGetExploreZone(lua_State* L)
{
    return LuaStub(L, "dkGetExploreZone", "0");
}
} // namespace Gnar::LuaBindings
