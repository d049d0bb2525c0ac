// CActorCamera: the camera actor the game actor owns, a state machine of the camera modes. It
// keeps where the camera stands and what it looks at, and the movement bounds the game world
// gives it; the states move, turn and orbit it, the scripts through them.
#pragma once

#include "Common/Math/Vector3.h"
#include "Src/Game/StateMachine.h"

namespace Gnar
{
class CActorSession;

class CActorCamera : public CStateMachine
{
public:
    // SetOrbit's yaw that keeps the camera's heading.
    static constexpr float kKeepYaw = 489156.0f;

    struct SBounds
    {
        float m_fMinX = 0.0f;
        float m_fMaxX = 0.0f;
        float m_fMinY = 0.0f;
        float m_fMaxY = 0.0f;
    };

    void SetBounds(float minX, float maxX, float minY, float maxY) { m_bounds = {minX, maxX, minY, maxY}; }
    const SBounds& GetBounds() const { return m_bounds; }

    // Where the camera stands and what it looks at (world units).
    Common::Vector3 m_eye{0.0f, 0.0f, 1.0f};
    Common::Vector3 m_target{0.0f, 0.0f, 0.0f};
    // The orientation from eye and target: the unit direction of the view (down the z axis
    // when both coincide).
    void UpdateOrientation();
    const Common::Vector3& GetViewDirection() const { return m_viewDirection; }

    // Moves eye and target by the vector. With clamp the target's x and y stay inside the
    // bounds: a bound holds on its own side of zero only (a target past a positive maximum or
    // a negative minimum lands on it); z is never held.
    void MoveBy(const Common::Vector3& delta, bool clamp);
    // Puts the eye at the horizontal distance from the target in the yaw's direction (degrees;
    // kKeepYaw: along the current heading) and at the height.
    void SetOrbit(float height, float distance, float yawDegrees);
    // Turns the eye about the target around the vertical axis (radians).
    void Orbit(float radians);

    // A world that goes away: the states that follow its units or cells let go of it.
    void ForgetWorld(const CActorSession* world);

private:
    SBounds m_bounds;
    Common::Vector3 m_viewDirection{0.0f, 0.0f, -1.0f};
};
} // namespace Gnar
