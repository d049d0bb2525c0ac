// CStateCameraMovePoint: the base of the scripted moves of one of the camera's two points, the
// eye or the target: it heads for its destination at the speed (world units per second), across
// only when the move keeps the point's height.
#pragma once

#include "Common/Math/Vector3.h"
#include "Src/Actors/Camera/States/StateCameraScripted.h"

namespace Gnar
{
class CStateCameraMovePoint : public CStateCameraTimed
{
public:
    const Common::Vector3& GetVelocity() const { return m_velocity; }

protected:
    CStateCameraMovePoint(const Common::Vector3& destination, float speed, bool across)
        : m_destination(destination), m_fSpeed(speed), m_bAcross(across)
    {
    }
    // The point the move takes along.
    virtual Common::Vector3& Point(CActorCamera& camera) const = 0;
    float Start(CActorCamera& camera) override;
    void Advance(CActorCamera& camera, float seconds) override;

private:
    Common::Vector3 m_destination;
    float m_fSpeed;
    bool m_bAcross;
    Common::Vector3 m_velocity;
};
} // namespace Gnar
