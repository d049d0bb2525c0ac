// The scripted camera modes: the view handed to the play camera, and the timed run.
#include "Src/Actors/Camera/States/StateCameraScripted.h"

#include <algorithm>

#include "Src/Actors/Camera/ActorCamera.h"
#include "Src/Actors/Camera/States/StateCameraPlay.h"

namespace Gnar
{
// Hands the view to a following play camera, and drives timed runs: Enter starts them, Update
// advances them and pops the state.
void CStateCameraScripted::Leave(CState* pNext)
{
    auto* play = dynamic_cast<CStateCameraPlay*>(pNext);
    if (const CActorCamera* camera = Camera(); play && camera)
        play->SaveView(camera->m_eye, camera->m_target);
}

void CStateCameraTimed::Enter(CState*)
{
    CActorCamera* camera = Camera();
    // A second entry does not restart the run; it goes on with the time left.
    if (m_bStarted || !camera)
        return;
    m_bStarted = true;
    m_fDuration = Start(*camera);
    m_fRemaining = m_fDuration;
}

int CStateCameraTimed::Update(const float* pFrameMs)
{
    CActorCamera* camera = Camera();
    if (!camera)
        return 0;
    if (m_fRemaining <= 0.0f)
    {
        camera->PopState();
        return 0;
    }
    // With 10 ms left, a 16 ms frame advances by 0.010 s, so the run does not overshoot.
    const float step = std::min(m_fRemaining, (pFrameMs ? *pFrameMs : 0.0f) * 0.001f);
    Advance(*camera, step);
    m_fRemaining -= step;
    return 0;
}
} // namespace Gnar
