// RegisterLuaCamera: the camera group, every name in its order.
#include "Src/Lua/Bindings/Groups/LuaGroupRegistration.h"
#include "Src/Lua/Bindings/Groups/LuaGroups.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar
{
using namespace LuaBindings;

// Makes the camera functions callable from scripts, each as a global with the same name as its C
// function. All go through one registration object, which also tells the script host, if there is
// one, of each name in the order of the calls.
void RegisterLuaCamera(lua_State* L)
{
    // Needed only during this call; the globals stay in the Lua state after it is gone.
    CLuaGroupRegistration group(L);
    group.Function("dkResetCamera", dkResetCamera);
    group.Function("dkPopCamera", dkPopCamera);
    group.Function("dkPushCamera", dkPushCamera);
    group.Function("dkPushCameraFollow", dkPushCameraFollow);
    group.Function("dkPushCameraFixCell", dkPushCameraFixCell);
    group.Function("dkMoveCamera", dkMoveCamera);
    group.Function("dkTeleportCamera", dkTeleportCamera);
    group.Function("dkSetCameraHeightAndAngle", dkSetCameraHeightAndAngle);
    group.Function("dkRotateCamera", dkRotateCamera);
    group.Function("dkSetCameraPos", dkSetCameraPos);
    group.Function("dkMoveCameraPos", dkMoveCameraPos);
    group.Function("dkMoveCameraLookAt", dkMoveCameraLookAt);
}
} // namespace Gnar
