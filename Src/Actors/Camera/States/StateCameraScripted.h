// CStateCameraScripted: the base of the camera modes the scripts push (moves, turns, follows):
// a play camera that becomes current after one takes the view it leaves as its saved view.
// CStateCameraTimed adds the run of the moves and turns: each frame moves them on by the
// frame's seconds, at most what remains, and once nothing remains the state pops itself.
#pragma once

#include "Src/Actors/Camera/States/StateCamera.h"

namespace Gnar
{
class CStateCameraScripted : public CStateCamera
{
public:
    void Leave(CState* pNext) override;
};

class CStateCameraTimed : public CStateCameraScripted
{
public:
    void Enter(CState* pPrevious) override;
    int Update(const float* pFrameMs) override;
    // The seconds the run takes, set when the state is first entered (0 before).
    float GetDuration() const { return m_fDuration; }
    float GetRemainingTime() const { return m_fRemaining; }

protected:
    // Computes the run when the state is first entered; its duration in seconds.
    virtual float Start(CActorCamera& camera) = 0;
    // Moves the camera on by seconds of the run.
    virtual void Advance(CActorCamera& camera, float seconds) = 0;

private:
    bool m_bStarted = false;
    float m_fDuration = 0.0f;
    float m_fRemaining = 0.0f;
};
} // namespace Gnar
