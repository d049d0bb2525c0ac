// CStateCameraMoveLookAt: brings the target towards its destination at the speed, across only:
// the target keeps its height.
#pragma once

#include "Src/Actors/Camera/ActorCamera.h"
#include "Src/Actors/Camera/States/StateCameraMovePoint.h"

namespace Gnar
{
class CStateCameraMoveLookAt : public CStateCameraMovePoint
{
public:
    CStateCameraMoveLookAt(const Common::Vector3& target, float speed)
        : CStateCameraMovePoint(target, speed, true)
    {
    }

protected:
    Common::Vector3& Point(CActorCamera& camera) const override { return camera.m_target; }
};
} // namespace Gnar
