// The scripted move of one of the camera's points.
#include "Src/Actors/Camera/States/StateCameraMovePoint.h"

#include "Src/Actors/Camera/ActorCamera.h"

namespace Gnar
{
// Turns the way from the point to its destination into a duration and a velocity, then adds that
// velocity frame by frame: 10 units at speed 5 take 2 seconds.
float CStateCameraMovePoint::Start(CActorCamera& camera)
{
    Common::Vector3 path = m_destination - Point(camera);
    if (m_bAcross)
        path.z = 0.0f;
    const float duration = path.Length() / m_fSpeed;
    m_velocity = duration > 0.0f ? path.Scale(1.0f / duration) : Common::Vector3{};
    return duration;
}

void CStateCameraMovePoint::Advance(CActorCamera& camera, float seconds)
{
    Common::Vector3& point = Point(camera);
    point = point + m_velocity.Scale(seconds);
    camera.UpdateOrientation();
}
} // namespace Gnar
