// The camera actor: its orientation, moves, orbit and turn.
#include "Src/Actors/Camera/ActorCamera.h"

#include <cmath>

#include "Common/Math/Scalar.h"
#include "Src/Actors/Camera/States/StateCameraFollow.h"

namespace Gnar
{
namespace
{
// Places the eye relative to the target and derives the unit view direction from the two. Moves
// shift both points together, while orbit calls keep the target fixed, reposition the eye around
// it and then refresh the direction. Code that writes the public eye or target directly has to
// call UpdateOrientation itself.
constexpr float kDegreesToRadians = 3.14159265f / 180.0f;

// The step that brings value + step onto a bound it would pass on the bound's side of zero.
float HeldStep(float value, float step, float minimum, float maximum)
{
    // From 90 with a step of 20 and a maximum of 100, the step becomes 10. A value already at 120
    // is pulled back by -20.
    const float moved = value + step;
    if (moved > 0.0f && moved > maximum)
        return maximum - value;
    if (moved < 0.0f && moved < minimum)
        return minimum - value;
    return step;
}
} // namespace

void CActorCamera::UpdateOrientation()
{
    Common::Vector3 direction = m_target - m_eye;
    // A zero vector has no direction to normalize.
    if (direction.LengthSquared() <= 0.0f)
    {
        m_viewDirection = {0.0f, 0.0f, -1.0f};
        return;
    }
    direction.Normalize();
    m_viewDirection = direction;
}

void CActorCamera::MoveBy(const Common::Vector3& delta, bool clamp)
{
    Common::Vector3 step = delta;
    if (clamp)
    {
        step.x = HeldStep(m_target.x, step.x, m_bounds.m_fMinX, m_bounds.m_fMaxX);
        step.y = HeldStep(m_target.y, step.y, m_bounds.m_fMinY, m_bounds.m_fMaxY);
    }
    // Eye and target take the same held step, so the view direction stays valid without an update.
    m_eye = m_eye + step;
    m_target = m_target + step;
}

void CActorCamera::SetOrbit(float height, float distance, float yawDegrees)
{
    if (yawDegrees != kKeepYaw)
    {
        const float yaw = yawDegrees * kDegreesToRadians;
        // Yaw 0 puts the eye on the negative y side of the target, yaw 90 on the positive x side.
        m_eye.x = m_target.x + Common::Sin(yaw) * distance;
        m_eye.y = m_target.y - Common::Cos(yaw) * distance;
    }
    else
    {
        // An offset of (3, 4) with distance 10 becomes (6, 8).
        const float dx = m_eye.x - m_target.x;
        const float dy = m_eye.y - m_target.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        // An eye straight above the target has no heading: it goes to the south.
        const float ux = length > 0.0f ? dx / length : 0.0f;
        const float uy = length > 0.0f ? dy / length : -1.0f;
        m_eye.x = m_target.x + ux * distance;
        m_eye.y = m_target.y + uy * distance;
    }
    // The height is an absolute z, not an offset from the target.
    m_eye.z = height;
    UpdateOrientation();
}

void CActorCamera::Orbit(float radians)
{
    const float c = Common::Cos(radians);
    const float s = Common::Sin(radians);
    const Common::Vector3 view = m_target - m_eye;
    // Only x and y turn, so height and distance are kept: a quarter turn takes an eye at (0, -10)
    // from the target to (10, 0).
    const Common::Vector3 turned{view.x * c - view.y * s, view.x * s + view.y * c, view.z};
    m_eye = m_target - turned;
    UpdateOrientation();
}

void CActorCamera::ForgetWorld(const CActorSession* world)
{
    for (CState* state : GetStateStack())
        if (auto* follow = dynamic_cast<CStateCameraFollow*>(state); follow && follow->GetWorld() == world)
            follow->SetWorld(nullptr);
}
} // namespace Gnar
