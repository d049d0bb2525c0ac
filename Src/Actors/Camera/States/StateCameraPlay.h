// CStateCameraPlay: the in-game camera. It keeps the view it had when another mode went over
// it and takes it back when it is current again; its panning, zoom and sheet come with the
// in-game interface.
#pragma once

#include "Common/Math/Vector3.h"
#include "Src/Actors/Camera/States/StateCamera.h"

namespace Gnar
{
class CStateCameraPlay : public CStateCamera
{
public:
    void Enter(CState* pPrevious) override;
    void Leave(CState* pNext) override;

    // The view the camera takes back when the state is entered again.
    void SaveView(const Common::Vector3& eye, const Common::Vector3& target);
    bool IsViewSaved() const { return m_bViewSaved; }
    const Common::Vector3& GetSavedEye() const { return m_savedEye; }
    const Common::Vector3& GetSavedTarget() const { return m_savedTarget; }
    float GetRotationFactor() const { return m_fRotationFactor; }

private:
    bool m_bViewSaved = false;
    Common::Vector3 m_savedEye;
    Common::Vector3 m_savedTarget;
    float m_fRotationFactor = 1.0f;
};
} // namespace Gnar
