// The script functions of squads: formation, targets, aggro, raids and pets; a function not built yet says so
// once and answers its default.
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkSetSquadFormationCell(lua_State* L)
{
    return LuaStub(L, "dkSetSquadFormationCell", "");
}
int dkGetSquadFormationCell(lua_State* L)
{
    return LuaStub(L, "dkGetSquadFormationCell", "0,0");
}
int dkGetCharSquadFormationCell(lua_State* L)
{
    return LuaStub(L, "dkGetCharSquadFormationCell", "0,0");
}
int dkGetSquadFormationPos(lua_State* L)
{
    return LuaStub(L, "dkGetSquadFormationPos", "0");
}
int dkIsInSquadFormation(lua_State* L)
{
    return LuaStub(L, "dkIsInSquadFormation", "false");
}
int dkIsSquadInFormation(lua_State* L)
{
    return LuaStub(L, "dkIsSquadInFormation", "false");
}
int dkGetSquadAttackCharacter(lua_State* L)
{
    return LuaStub(L, "dkGetSquadAttackCharacter", "0");
}
int dkSetSquadAttackCharacter(lua_State* L)
{
    return LuaStub(L, "dkSetSquadAttackCharacter", "");
}
int dkSetSquadTargetRoom(lua_State* L)
{
    return LuaStub(L, "dkSetSquadTargetRoom", "");
}
int dkGetSquadTargetRoom(lua_State* L)
{
    return LuaStub(L, "dkGetSquadTargetRoom", "0");
}
int dkSquadAddExploredRoom(lua_State* L)
{
    return LuaStub(L, "dkSquadAddExploredRoom", "");
}
int dkGetSquadInterestsLeft(lua_State* L)
{
    return LuaStub(L, "dkGetSquadInterestsLeft", "0");
}
int dkClearAggro(lua_State* L)
{
    return LuaStub(L, "dkClearAggro", "");
}
int dkGetSquadMostAggro(lua_State* L)
{
    return LuaStub(L, "dkGetSquadMostAggro", "0");
}
int dkGetSquadEnemies(lua_State* L)
{
    return LuaStub(L, "dkGetSquadEnemies", "{}");
}
int dkSetSquadLeaveCell(lua_State* L)
{
    return LuaStub(L, "dkSetSquadLeaveCell", "");
}
int dkGetSquadLeaveCell(lua_State* L)
{
    return LuaStub(L, "dkGetSquadLeaveCell", "0");
}
int dkAdjustDestructionRep(lua_State* L)
{
    return LuaStub(L, "dkAdjustDestructionRep", "");
}
int dkGetDestructionRep(lua_State* L)
{
    return LuaStub(L, "dkGetDestructionRep", "0");
}
int dkGetSquadRaidId(lua_State* L)
{
    CLuaArgs args(L, "dkGetSquadRaidId");
    args.Check(1, 1, "n");
    const CActorSquad* squad = args.Squad(1);
    return args.PushInt(squad ? squad->GetRaidId() : 0);
}
int dkSquadEnterDungeon(lua_State* L)
{
    return LuaStub(L, "dkSquadEnterDungeon", "");
}
int dkSetSquadRaidWin(lua_State* L)
{
    return LuaStub(L, "dkSetSquadRaidWin", "");
}
int dkGetSquadRaidWin(lua_State* L)
{
    return LuaStub(L, "dkGetSquadRaidWin", "false");
}
int dkReturnFromRaid(lua_State* L)
{
    return LuaStub(L, "dkReturnFromRaid", "");
}
int dkSetSquadPet(lua_State* L)
{
    return LuaStub(L, "dkSetSquadPet", "");
}
int dkTeleportSquadPet(lua_State* L)
{
    return LuaStub(L, "dkTeleportSquadPet", "");
}
} // namespace Gnar::LuaBindings
