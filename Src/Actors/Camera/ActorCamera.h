// CActorCamera: the camera actor the game actor owns, a state machine of the camera modes. This
// small form runs whatever camera state it is given and keeps the movement bounds the game world
// gives it; the modes come with the in-game interface.
#pragma once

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

private:
    SBounds m_bounds;
};
} // namespace Gnar
