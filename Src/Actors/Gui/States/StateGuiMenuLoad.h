// CStateGuiMenuLoad: the loading screen. It has no page of its own yet: it lets go as soon as
// the game is loaded: once its game actor no longer waits for the peers, it sets the loading
// speed back to normal, so the game steps again. The host's skip tells the game actor to stop
// waiting for the others once its own world is ready.
#pragma once

#include "Src/Game/State.h"

namespace Gnar
{
class CActorGame;

class CStateGuiMenuLoad : public CState
{
public:
    explicit CStateGuiMenuLoad(CActorGame* game = nullptr) : m_pGame(game) {}
    int Update(const float* pFrameMs) override;
    // True once the screen may close.
    virtual bool CanClose() const { return true; }
    // The host skipped the loading screen's wait.
    void Skip();
    bool IsSkipped() const { return m_bSkipped; }

private:
    CActorGame* m_pGame;
    bool m_bSkipped = false;
};
} // namespace Gnar
