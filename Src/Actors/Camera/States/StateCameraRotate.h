// CStateCameraRotate: turns the eye about the target by an angle (degrees) at 2 radians per
// second times its speed; each rotation keeps its own rate. A negative angle gives a run of no
// time: the state pops at its first frame without turning.
#pragma once

#include "Src/Actors/Camera/States/StateCameraScripted.h"

namespace Gnar
{
class CStateCameraRotate : public CStateCameraTimed
{
public:
    static constexpr float kRadiansPerSecond = 2.0f;

    explicit CStateCameraRotate(float angleDegrees, float speed = 1.0f)
        : m_fAngle(angleDegrees), m_fFactor(kRadiansPerSecond * speed)
    {
    }
    // The turn rate, radians per second.
    float GetFactor() const { return m_fFactor; }

protected:
    float Start(CActorCamera& camera) override;
    void Advance(CActorCamera& camera, float seconds) override;

private:
    float m_fAngle;
    float m_fFactor;
};
} // namespace Gnar
