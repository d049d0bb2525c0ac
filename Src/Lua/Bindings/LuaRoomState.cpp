// The script functions of rooms: state and lookups; a function not built yet says so once and answers its
// default.
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Request/Build/BuildOrderCalls.h"

namespace Gnar::LuaBindings
{
int dkGetRoomTypeByRoomId(lua_State* L)
{
    return LuaStub(L, "dkGetRoomTypeByRoomId", "0");
}
int dkGetRoomTypeByRequestId(lua_State* L)
{
    CLuaArgs args(L, "dkGetRoomTypeByRequestId", "Bad arguments");
    args.Check(2, 2, "nn");
    CActorSession* world = args.World();
    if (!world || !args.PlayerDungeonAt(args.Dungeon(1)))
        return args.PushInt(0);
    return args.PushInt(CBuildOrderCalls(*world).GetRoomTypeByRequestId(args.Dungeon(1), args.Int(2)));
}
int dkGetRoomIdByType(lua_State* L)
{
    return LuaStub(L, "dkGetRoomIdByType", "-1");
}
int dkGetRoomsOfType(lua_State* L)
{
    return LuaStub(L, "dkGetRoomsOfType", "{}");
}
int dkGetRoomIdByTypeAndIndex(lua_State* L)
{
    return LuaStub(L, "dkGetRoomIdByTypeAndIndex", "-1");
}
int dkGetClosestRoom(lua_State* L)
{
    return LuaStub(L, "dkGetClosestRoom", "-1");
}
int dkGetRoomType(lua_State* L)
{
    return LuaStub(L, "dkGetRoomType", "0");
}
int dkBeginRoomDeactivate(lua_State* L)
{
    return LuaStub(L, "dkBeginRoomDeactivate", "");
}
int dkIsRoomActive(lua_State* L)
{
    return LuaStub(L, "dkIsRoomActive", "false");
}
int dkActivateRoom(lua_State* L)
{
    return LuaStub(L, "dkActivateRoom", "");
}
int dkDeactivateRoom(lua_State* L)
{
    return LuaStub(L, "dkDeactivateRoom", "");
}
int dkActivateRoomInstant(lua_State* L)
{
    return LuaStub(L, "dkActivateRoomInstant", "");
}
int dkDeactivateRoomInstant(lua_State* L)
{
    return LuaStub(L, "dkDeactivateRoomInstant", "");
}
int dkSetRoomBusy(lua_State* L)
{
    return LuaStub(L, "dkSetRoomBusy", "");
}
int dkIsRoomBusy(lua_State* L)
{
    return LuaStub(L, "dkIsRoomBusy", "false");
}
int dkUpdateRoomState(lua_State* L)
{
    return LuaStub(L, "dkUpdateRoomState", "");
}
int dkGetRoomRepData(lua_State* L)
{
    return LuaStub(L, "dkGetRoomRepData", "-1,0");
}
int dkGetRoomAngle(lua_State* L)
{
    return LuaStub(L, "dkGetRoomAngle", "0");
}
int dkSetGaugeValue(lua_State* L)
{
    return LuaStub(L, "dkSetGaugeValue", "");
}
} // namespace Gnar::LuaBindings
