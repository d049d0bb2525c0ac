// The script functions of the camera; a function not built yet says so once and answers its default.
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkResetCamera(lua_State* L)
{
    return LuaStub(L, "dkResetCamera", "");
}
int dkPopCamera(lua_State* L)
{
    return LuaStub(L, "dkPopCamera", "");
}
int dkPushCamera(lua_State* L)
{
    return LuaStub(L, "dkPushCamera", "");
}
int dkPushCameraFollow(lua_State* L)
{
    return LuaStub(L, "dkPushCameraFollow", "");
}
int dkPushCameraFixCell(lua_State* L)
{
    return LuaStub(L, "dkPushCameraFixCell", "");
}
int dkMoveCamera(lua_State* L)
{
    return LuaStub(L, "dkMoveCamera", "0");
}
int dkTeleportCamera(lua_State* L)
{
    return LuaStub(L, "dkTeleportCamera", "");
}
int dkSetCameraHeightAndAngle(lua_State* L)
{
    return LuaStub(L, "dkSetCameraHeightAndAngle", "");
}
int dkRotateCamera(lua_State* L)
{
    return LuaStub(L, "dkRotateCamera", "");
}
int dkSetCameraPos(lua_State* L)
{
    return LuaStub(L, "dkSetCameraPos", "");
}
int dkMoveCameraPos(lua_State* L)
{
    return LuaStub(L, "dkMoveCameraPos", "0");
}
int dkMoveCameraLookAt(lua_State* L)
{
    return LuaStub(L, "dkMoveCameraLookAt", "0");
}
} // namespace Gnar::LuaBindings
