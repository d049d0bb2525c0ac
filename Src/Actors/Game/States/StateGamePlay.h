// CStateGamePlay: the game state that runs the game world during play. Leaving it ends the game:
// the world and the level are deleted and the speed factors return to normal. During play the
// host checks the peers' commands against the world's owners.
#pragma once

#include "Src/Game/State.h"

namespace Gnar
{
class CActorGame;

class CStateGamePlay : public CState
{
public:
    void Enter(CState* pPrevious) override;
    void Leave(CState* pNext) override;
    void Step(float fStepMs) override;
    // Quits at once on this peer while the network session is not live, then updates the world.
    int Update(const float* pFrameMs) override;

private:
    CActorGame* Game() const;
};
} // namespace Gnar
