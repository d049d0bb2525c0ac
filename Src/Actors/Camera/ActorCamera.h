// CActorCamera: the camera actor the game actor owns, a state machine of the camera modes. This
// small form runs whatever camera state it is given and keeps the movement bounds the game world
// gives it; the modes come with the in-game interface.
#pragma once

#include "Common/Math/Vector3.h"
#include "Src/Game/StateMachine.h"

namespace Gnar
{
class CActorCamera : public CStateMachine
{
public:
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

private:
    SBounds m_bounds;
    Common::Vector3 m_viewDirection{0.0f, 0.0f, -1.0f};
};
} // namespace Gnar
