// The script functions of the camera: reset, push and pop its modes, follow a unit, stand over a
// cell, move, teleport, orbit and rotate it. The camera is presentation: each function acts only
// on the peer that shows the dungeon given first (-1: every peer), and the durations the moves
// answer differ between peers (0 where the function did not act), so no rule may read them.
#include <cstdio>

#include "Src/Actors/Camera/ActorCamera.h"
#include "Src/Actors/Camera/States/StateCameraFollow.h"
#include "Src/Actors/Camera/States/StateCameraMove.h"
#include "Src/Actors/Camera/States/StateCameraMoveLookAt.h"
#include "Src/Actors/Camera/States/StateCameraMovePos.h"
#include "Src/Actors/Camera/States/StateCameraPlay.h"
#include "Src/Actors/Camera/States/StateCameraRotate.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Game/GameNotice.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Navigation/NavMap.h"

namespace Gnar::LuaBindings
{
namespace
{

// The camera of this peer when the filter (argument 1) is -1 or the dungeon it shows; null
// otherwise. Unless popping, it first tells the interface to go back to its base play state,
// except while a full cut scene plays.
CActorCamera* FilteredCamera(const CLuaArgs& args, bool notify = true)
{
    CActorSession* world = args.World();
    const int32_t filter = args.Int(1);
    if (!world || (filter != -1 && filter != world->GetDisplayedDungeon()))
        return nullptr;
    CActorCamera* camera = world->GetHost().GetCamera();
    if (camera && notify && !world->GetActiveCutSceneZone())
        world->GetHost().DeliverNotice(NoticeGotoGameplayState, NoticeParams{});
    return camera;
}

// The centre of a cell of the grid of the dungeon (argument dungeonArgument) raised by a height
// in world units; false, after the grid's message, for a cell or dungeon that is not there.
bool CellPoint(const CLuaArgs& args, int dungeonArgument, int cellArgument, int32_t height,
               Common::Vector3& point)
{
    CActorSession* world = args.World();
    const CNavMap* grid = world ? world->GetDungeonGrid(args.Dungeon(dungeonArgument)) : nullptr;
    if (!grid)
    {
        CLuaArgs::Message("TArray Index out of range");
        return false;
    }
    const int32_t cell = args.Int(cellArgument);
    if (!grid->GetCell(cell))
        return false;
    Common::FixedVector3 centre = grid->CellToPosition(cell % grid->GetWidth(), cell / grid->GetWidth());
    centre.z += Common::FixedVector3::FromWorld(static_cast<float>(height));
    point = centre.ToVector3();
    return true;
}

// A speed or factor the camera can run at; a clear message otherwise.
bool RunsAt(float speed, const char* name)
{
    if (speed > 0.0f)
        return true;
    char text[96];
    std::snprintf(text, sizeof(text), "%s: the speed must be above 0", name);
    CLuaArgs::Message(text);
    return false;
}

// Pushes a timed state; its duration, 0 when the camera refused it.
float PushTimed(CActorCamera& camera, CStateCameraTimed* state)
{
    if (camera.PushState(state))
        return state->GetDuration();
    delete state;
    return 0.0f;
}
// (D, G, cell, height, speed): a move of one of the camera's points to the point over the cell;
// its duration.
template <typename Move> int MovePoint(lua_State* L, const char* name)
{
    CLuaArgs args(L, name, kBadArguments);
    args.Check(5, 5, "nnnnn");
    CActorCamera* camera = FilteredCamera(args);
    Common::Vector3 point;
    const float speed = args.Float(5);
    if (!camera || !CellPoint(args, 2, 3, args.Int(4), point) || !RunsAt(speed, name))
        return args.PushNumber(0.0);
    return args.PushNumber(PushTimed(*camera, new Move(point, speed)));
}
} // namespace

int dkResetCamera(lua_State* L)
{
    CLuaArgs args(L, "dkResetCamera", kBadArguments);
    args.Check(1, 1, "n");
    CActorCamera* camera = FilteredCamera(args);
    if (!camera)
        return 0;
    while (camera->GetCurrentState())
        camera->PopState();
    camera->PushState(new CStateCameraPlay());
    return 0;
}
int dkPopCamera(lua_State* L)
{
    CLuaArgs args(L, "dkPopCamera", kBadArguments);
    args.Check(1, 1, "n");
    if (CActorCamera* camera = FilteredCamera(args, false))
        camera->PopState();
    return 0;
}
int dkPushCamera(lua_State* L)
{
    CLuaArgs args(L, "dkPushCamera", kBadArguments);
    args.Check(1, 1, "n");
    if (CActorCamera* camera = FilteredCamera(args))
        camera->PushState(new CStateCameraPlay());
    return 0;
}
// (D, unit, height, [look only], [user control]).
int dkPushCameraFollow(lua_State* L)
{
    CLuaArgs args(L, "dkPushCameraFollow", kBadArguments);
    args.Check(3, 5, "nnn");
    CActorCamera* camera = FilteredCamera(args);
    if (!camera)
        return 0;
    camera->PushState(new CStateCameraFollow(args.World(), args.Id(2), 0, 0, static_cast<float>(args.Int(3)),
                                             args.Truth(5), args.Truth(4)));
    return 0;
}
// (D, grid dungeon, cell, [height], [user control]): cell 0 is none and does not move it.
int dkPushCameraFixCell(lua_State* L)
{
    CLuaArgs args(L, "dkPushCameraFixCell", kBadArguments);
    args.Check(3, 5, "nnnn");
    CActorCamera* camera = FilteredCamera(args);
    if (!camera)
        return 0;
    const bool userControl = args.Count() == 5 && args.Truth(5);
    camera->PushState(new CStateCameraFollow(args.World(), 0, args.Dungeon(2), args.Int(3),
                                             static_cast<float>(args.Int(4)), userControl, false));
    return 0;
}
// (D, G, eye cell, eye height, target cell, target height, speed): the move's duration.
int dkMoveCamera(lua_State* L)
{
    CLuaArgs args(L, "dkMoveCamera", kBadArguments);
    args.Check(7, 7, "nnnnnnn");
    CActorCamera* camera = FilteredCamera(args);
    Common::Vector3 eye;
    Common::Vector3 target;
    const float speed = args.Float(7);
    if (!camera || !CellPoint(args, 2, 3, args.Int(4), eye) || !CellPoint(args, 2, 5, args.Int(6), target) ||
        !RunsAt(speed, "dkMoveCamera"))
        return args.PushNumber(0.0);
    return args.PushNumber(PushTimed(*camera, new CStateCameraMove(eye, target, speed)));
}
// (D, G, cell, [distance, height, [yaw]]): the target on the cell's centre, then the orbit.
int dkTeleportCamera(lua_State* L)
{
    CLuaArgs args(L, "dkTeleportCamera", kBadArguments);
    args.Check(3, 6, "nnnnnn");
    CActorCamera* camera = FilteredCamera(args);
    Common::Vector3 centre;
    if (!camera || !CellPoint(args, 2, 3, 0, centre))
        return 0;
    camera->MoveBy(centre - camera->m_target, false);
    if (args.Count() >= 4)
        camera->SetOrbit(args.Float(5), args.Float(4),
                         args.Count() == 6 ? args.Float(6) : CActorCamera::kKeepYaw);
    return 0;
}
// (D, distance, height, [yaw]).
int dkSetCameraHeightAndAngle(lua_State* L)
{
    CLuaArgs args(L, "dkSetCameraHeightAndAngle", kBadArguments);
    args.Check(3, 4, "nnnn");
    if (CActorCamera* camera = FilteredCamera(args))
        camera->SetOrbit(args.Float(3), args.Float(2),
                         args.Count() == 4 ? args.Float(4) : CActorCamera::kKeepYaw);
    return 0;
}
// (D, angle in degrees, [speed factor]).
int dkRotateCamera(lua_State* L)
{
    CLuaArgs args(L, "dkRotateCamera", kBadArguments);
    args.Check(2, 3, "nnn");
    CActorCamera* camera = FilteredCamera(args);
    const float factor = args.Count() == 3 ? args.Float(3) : 1.0f;
    if (!camera || !RunsAt(factor, "dkRotateCamera"))
        return 0;
    PushTimed(*camera, new CStateCameraRotate(args.Float(2), factor));
    return 0;
}
// (D, G, eye cell, eye height, target cell, target height): the view at once.
int dkSetCameraPos(lua_State* L)
{
    CLuaArgs args(L, "dkSetCameraPos", kBadArguments);
    args.Check(6, 6, "nnnnnn");
    CActorCamera* camera = FilteredCamera(args);
    Common::Vector3 eye;
    Common::Vector3 target;
    if (!camera || !CellPoint(args, 2, 3, args.Int(4), eye) || !CellPoint(args, 2, 5, args.Int(6), target))
        return 0;
    camera->m_eye = eye;
    camera->m_target = target;
    camera->UpdateOrientation();
    return 0;
}
// (D, G, cell, height, speed): the eye's move; its duration.
int dkMoveCameraPos(lua_State* L)
{
    return MovePoint<CStateCameraMovePos>(L, "dkMoveCameraPos");
}
// (D, G, cell, height, speed): the target's move across; its duration.
int dkMoveCameraLookAt(lua_State* L)
{
    return MovePoint<CStateCameraMoveLookAt>(L, "dkMoveCameraLookAt");
}
} // namespace Gnar::LuaBindings
