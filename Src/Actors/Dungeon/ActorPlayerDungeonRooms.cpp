// The player dungeon's rooms of its level: each room node is built at once where it stands, as
// a room order that is neither paid nor waited for.
#include <cmath>
#include <numbers>

#include "Common/Math/FixedVector3.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Level/Level.h"
#include "Src/Level/LevelNodeRoom.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Request/Build/RoomBuildRequest.h"

namespace Gnar
{
namespace
{
// The turn of the node about the parent's up axis in whole degrees, 0 to 359.
int32_t TurnDegrees(const Common::Quaternion& parentRotation, const Common::Quaternion& rotation)
{
    constexpr float kFullTurn = 2.0f * std::numbers::pi_v<float>;
    float radians = 0.0f;
    Common::Vector3 axis;
    parentRotation.Inverse().Multiply(rotation).ToAxisAngle(radians, axis);
    // A turn about the down axis is the other way round about the up axis.
    if (axis.z < 0.0f)
        radians = kFullTurn - radians;
    const int32_t degrees = int32_t(std::floor(radians / kFullTurn * 360.0f + 0.5f));
    return ((degrees % 360) + 360) % 360;
}

// A room's angle turns the other way round from its node's: a quarter turn one way is three the
// other.
int32_t RoomAngleOfTurn(int32_t degrees)
{
    if (degrees == 90)
        return 270;
    if (degrees == 270)
        return 90;
    return degrees;
}
} // namespace

void CActorPlayerDungeon::AddLevelRoom(CLevelNode* node, const Common::Quaternion& parentRotation, bool flag)
{
    auto* room = dynamic_cast<CLevelNodeRoom*>(node);
    CNavCell* cell = room ? GetRoomAnchorCell(*room) : nullptr;
    if (!cell)
        return;
    CRoomBuildRequest request(&GetSession(), GetIndex(), true);
    request.ShowGhost(false);
    CLevel* level = GetSession().GetLevel();
    const int32_t index = level ? level->FindRoomIndex(room->GetRegistrationName()) : -1;
    if (index >= 0)
        request.SwitchToRoomIndex(index);
    else
        request.SetPrefab(room);
    request.SetRoomId(uint16_t(room->GetZoneId()));
    request.SetAngle(RoomAngleOfTurn(TurnDegrees(parentRotation, room->GetRotation())));
    if (request.Commit(GetIndex(), cell, false, true, flag))
        request.BuildRoom(false, room);
}
} // namespace Gnar
