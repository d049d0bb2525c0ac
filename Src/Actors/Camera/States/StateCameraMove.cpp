// The scripted move of eye and target.
#include "Src/Actors/Camera/States/StateCameraMove.h"

#include <algorithm>

#include "Src/Actors/Camera/ActorCamera.h"

namespace Gnar
{
namespace
{
// The velocity that covers the path in the duration (none for a run of no time).
Common::Vector3 Velocity(const Common::Vector3& path, float duration)
{
    return duration > 0.0f ? path.Scale(1.0f / duration) : Common::Vector3{};
}
} // namespace

float CStateCameraMove::Start(CActorCamera& camera)
{
    const Common::Vector3 eyePath = m_eyeDestination - camera.m_eye;
    const Common::Vector3 targetPath = m_targetDestination - camera.m_target;
    const float duration = std::max(eyePath.Length(), targetPath.Length()) / m_fSpeed;
    m_eyeVelocity = Velocity(eyePath, duration);
    m_targetVelocity = Velocity(targetPath, duration);
    return duration;
}

void CStateCameraMove::Advance(CActorCamera& camera, float seconds)
{
    camera.m_eye = camera.m_eye + m_eyeVelocity.Scale(seconds);
    camera.m_target = camera.m_target + m_targetVelocity.Scale(seconds);
    camera.UpdateOrientation();
}
} // namespace Gnar
