// The in-game camera: its saved view.
#include "Src/Actors/Camera/States/StateCameraPlay.h"

#include "Src/Actors/Camera/ActorCamera.h"

namespace Gnar
{
// Puts the saved view back on entry and saves the current one on leaving; SaveView may replace it
// in between.
void CStateCameraPlay::Enter(CState*)
{
    CActorCamera* camera = Camera();
    if (!camera)
        return;
    if (m_bViewSaved)
    {
        camera->m_eye = m_savedEye;
        camera->m_target = m_savedTarget;
    }
    // On a first entry with nothing saved, the camera's present view becomes the saved one.
    camera->UpdateOrientation();
    SaveView(camera->m_eye, camera->m_target);
}

void CStateCameraPlay::Leave(CState*)
{
    if (const CActorCamera* camera = Camera())
        SaveView(camera->m_eye, camera->m_target);
}

void CStateCameraPlay::SaveView(const Common::Vector3& eye, const Common::Vector3& target)
{
    m_savedEye = eye;
    m_savedTarget = target;
    m_bViewSaved = true;
}
} // namespace Gnar
