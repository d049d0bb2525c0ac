// The script functions of rooms: workers, users, heroes and prisoners; a function not built yet says so once
// and answers its default.
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkRegisterRoomWorker(lua_State* L)
{
    return LuaStub(L, "dkRegisterRoomWorker", "false");
}
int dkUnregisterRoomWorker(lua_State* L)
{
    return LuaStub(L, "dkUnregisterRoomWorker", "");
}
int dkGetRoomWorker(lua_State* L)
{
    return LuaStub(L, "dkGetRoomWorker", "0");
}
int dkSetRoomWorking(lua_State* L)
{
    return LuaStub(L, "dkSetRoomWorking", "");
}
int dkIsWorkerRequired(lua_State* L)
{
    return LuaStub(L, "dkIsWorkerRequired", "false");
}
int dkIsWorkerUser(lua_State* L)
{
    return LuaStub(L, "dkIsWorkerUser", "false");
}
int dkGetWorkerRoomRegistered(lua_State* L)
{
    return LuaStub(L, "dkGetWorkerRoomRegistered", "0");
}
int dkRegisterRoomUser(lua_State* L)
{
    return LuaStub(L, "dkRegisterRoomUser", "-1");
}
int dkRegisterRoomUserId(lua_State* L)
{
    return LuaStub(L, "dkRegisterRoomUserId", "0");
}
int dkUnregisterRoomUser(lua_State* L)
{
    return LuaStub(L, "dkUnregisterRoomUser", "");
}
int dkGetRoomUserCount(lua_State* L)
{
    return LuaStub(L, "dkGetRoomUserCount", "0");
}
int dkGetRoomUser(lua_State* L)
{
    return LuaStub(L, "dkGetRoomUser", "0");
}
int dkGetRoomUserId(lua_State* L)
{
    return LuaStub(L, "dkGetRoomUserId", "-1");
}
int dkRoomHasUserSpace(lua_State* L)
{
    return LuaStub(L, "dkRoomHasUserSpace", "false");
}
int dkRoomGetUsers(lua_State* L)
{
    return LuaStub(L, "dkRoomGetUsers", "{}");
}
int dkRoomGetMaxUsers(lua_State* L)
{
    return LuaStub(L, "dkRoomGetMaxUsers", "0");
}
int dkRegisterRoomHeroUser(lua_State* L)
{
    return LuaStub(L, "dkRegisterRoomHeroUser", "-1");
}
int dkUnregisterRoomHeroUser(lua_State* L)
{
    return LuaStub(L, "dkUnregisterRoomHeroUser", "");
}
int dkGetRoomHeroUser(lua_State* L)
{
    return LuaStub(L, "dkGetRoomHeroUser", "0");
}
int dkGetRoomHeroUserId(lua_State* L)
{
    return LuaStub(L, "dkGetRoomHeroUserId", "-1");
}
int dkRegisterRoomPrisoner(lua_State* L)
{
    return LuaStub(L, "dkRegisterRoomPrisoner", "-1");
}
int dkUnregisterRoomPrisoner(lua_State* L)
{
    return LuaStub(L, "dkUnregisterRoomPrisoner", "");
}
int dkGetRoomPrisonerCount(lua_State* L)
{
    return LuaStub(L, "dkGetRoomPrisonerCount", "0");
}
int dkGetRoomPrisoner(lua_State* L)
{
    return LuaStub(L, "dkGetRoomPrisoner", "0");
}
int dkGetRoomPrisonerId(lua_State* L)
{
    return LuaStub(L, "dkGetRoomPrisonerId", "-1");
}
int dkRoomHasPrisonerSpace(lua_State* L)
{
    return LuaStub(L, "dkRoomHasPrisonerSpace", "false");
}
int dkRoomGetPrisoners(lua_State* L)
{
    return LuaStub(L, "dkRoomGetPrisoners", "{}");
}
int dkRoomPrisonerStart(lua_State* L)
{
    return LuaStub(L, "dkRoomPrisonerStart", "");
}
int dkGetRoomSkillWork(lua_State* L)
{
    return LuaStub(L, "dkGetRoomSkillWork", "");
}
int dkGetRoomSkillUse(lua_State* L)
{
    return LuaStub(L, "dkGetRoomSkillUse", "");
}
int dkGetRoomSkillHeroUse(lua_State* L)
{
    return LuaStub(L, "dkGetRoomSkillHeroUse", "");
}
int dkSetInteractionEnable(lua_State* L)
{
    return LuaStub(L, "dkSetInteractionEnable", "");
}
int dkSetTargetRoom(lua_State* L)
{
    return LuaStub(L, "dkSetTargetRoom", "");
}
} // namespace Gnar::LuaBindings
