// The script functions of rooms: props and interest points; a function not built yet says so once and answers
// its default.
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkGetInterestCellCount(lua_State* L)
{
    return LuaStub(L, "dkGetInterestCellCount", "0");
}
int dkGetInterestCell(lua_State* L)
{
    return LuaStub(L, "dkGetInterestCell", "0,0");
}
int dkGetDestructionAnim(lua_State* L)
{
    return LuaStub(L, "dkGetDestructionAnim", "");
}
int dkRoomPlayPropAnim(lua_State* L)
{
    return LuaStub(L, "dkRoomPlayPropAnim", "0");
}
int dkRoomPlayPropAnimTime(lua_State* L)
{
    return LuaStub(L, "dkRoomPlayPropAnimTime", "");
}
int dkIsRoomPropAnim(lua_State* L)
{
    return LuaStub(L, "dkIsRoomPropAnim", "false");
}
int dkRoomPlayPropDestruct(lua_State* L)
{
    return LuaStub(L, "dkRoomPlayPropDestruct", "");
}
int dkSetAllGameplayPropsVisible(lua_State* L)
{
    return LuaStub(L, "dkSetAllGameplayPropsVisible", "");
}
int dkSetGameplayPropVisible(lua_State* L)
{
    return LuaStub(L, "dkSetGameplayPropVisible", "");
}
int dkSetGameplayPropPosition(lua_State* L)
{
    return LuaStub(L, "dkSetGameplayPropPosition", "");
}
int dkGetGameplayPropPosition(lua_State* L)
{
    return LuaStub(L, "dkGetGameplayPropPosition", "0,0,0");
}
int dkSetGameplayPropOrientation(lua_State* L)
{
    return LuaStub(L, "dkSetGameplayPropOrientation", "");
}
int dkGetGameplayPropOrientation(lua_State* L)
{
    return LuaStub(L, "dkGetGameplayPropOrientation", "1,0,0,0");
}
int dkMoveGameplayProp(lua_State* L)
{
    return LuaStub(L, "dkMoveGameplayProp", "");
}
int dkStopGameplayPropMove(lua_State* L)
{
    return LuaStub(L, "dkStopGameplayPropMove", "");
}
int dkEquipPropGameplay(lua_State* L)
{
    return LuaStub(L, "dkEquipPropGameplay", "");
}
int dkEquipPropGameplayBone(lua_State* L)
{
    return LuaStub(L, "dkEquipPropGameplayBone", "");
}
int dkAttachCharacterToProp(lua_State* L)
{
    return LuaStub(L, "dkAttachCharacterToProp", "");
}
int dkGetDestroyedInterests(lua_State* L)
{
    return LuaStub(L, "dkGetDestroyedInterests", "{}");
}
int dkAddDestroyedInterest(lua_State* L)
{
    return LuaStub(L, "dkAddDestroyedInterest", "");
}
} // namespace Gnar::LuaBindings
