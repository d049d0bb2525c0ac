// CStateCameraMove: brings eye and target to their destinations together, the longer way at the
// speed (world units per second).
#pragma once

#include "Common/Math/Vector3.h"
#include "Src/Actors/Camera/States/StateCameraScripted.h"

namespace Gnar
{
class CStateCameraMove : public CStateCameraTimed
{
public:
    CStateCameraMove(const Common::Vector3& eye, const Common::Vector3& target, float speed = 1.0f)
        : m_eyeDestination(eye), m_targetDestination(target), m_fSpeed(speed)
    {
    }
    const Common::Vector3& GetEyeVelocity() const { return m_eyeVelocity; }
    const Common::Vector3& GetTargetVelocity() const { return m_targetVelocity; }

protected:
    float Start(CActorCamera& camera) override;
    void Advance(CActorCamera& camera, float seconds) override;

private:
    Common::Vector3 m_eyeDestination;
    Common::Vector3 m_targetDestination;
    float m_fSpeed;
    Common::Vector3 m_eyeVelocity;
    Common::Vector3 m_targetVelocity;
};
} // namespace Gnar
