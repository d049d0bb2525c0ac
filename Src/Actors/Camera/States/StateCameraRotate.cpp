// The scripted rotation.
#include "Src/Actors/Camera/States/StateCameraRotate.h"

#include "Src/Actors/Camera/ActorCamera.h"

namespace Gnar
{
namespace
{
// Turns an angle into a run time and orbits at a steady rate: 90 degrees at 2 radians per second
// take about 0.785 seconds.
constexpr float kDegreesToRadians = 3.14159265f / 180.0f;
} // namespace

float CStateCameraRotate::Start(CActorCamera&)
{
    return m_fAngle * kDegreesToRadians / m_fFactor;
}

void CStateCameraRotate::Advance(CActorCamera& camera, float seconds)
{
    camera.Orbit(m_fFactor * seconds);
}
} // namespace Gnar
