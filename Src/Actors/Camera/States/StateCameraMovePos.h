// CStateCameraMovePos: brings the eye to its destination at the speed; the target stays.
#pragma once

#include "Src/Actors/Camera/ActorCamera.h"
#include "Src/Actors/Camera/States/StateCameraMovePoint.h"

namespace Gnar
{
class CStateCameraMovePos : public CStateCameraMovePoint
{
public:
    CStateCameraMovePos(const Common::Vector3& eye, float speed) : CStateCameraMovePoint(eye, speed, false) {}

protected:
    Common::Vector3& Point(CActorCamera& camera) const override { return camera.m_eye; }
};
} // namespace Gnar
