// CStateGuiScenarioEnd: the screen shown when a game ends. It has no page of its own yet: at its
// first update it sends the game actor back to the main menu, so a quit ends play also headless.
#pragma once

#include "Src/Game/State.h"

namespace Gnar
{
class CStateMachine;

class CStateGuiScenarioEnd : public CState
{
public:
    // The machine that returns to the menu: the application's game actor when null.
    explicit CStateGuiScenarioEnd(CStateMachine* gameActor = nullptr) : m_pGameActor(gameActor) {}

    int Update(const float* pFrameMs) override;

private:
    CStateMachine* m_pGameActor;
    bool m_bReturned = false;
};
} // namespace Gnar
