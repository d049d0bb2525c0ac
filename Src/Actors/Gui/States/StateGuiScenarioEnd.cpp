// The scenario-end screen's return to the main menu.
#include "Src/Actors/Gui/States/StateGuiScenarioEnd.h"

#include "Src/Actors/Game/ActorGame.h"
#include "Src/Game/Game.h"

namespace Gnar
{
int CStateGuiScenarioEnd::Update(const float* /*pFrameMs*/)
{
    if (m_bReturned)
        return 0;
    m_bReturned = true;
    CStateMachine* game = m_pGameActor ? m_pGameActor : CGame::GetInstance().GetGameActor();
    if (game)
        SwitchToMainMenu(*game);
    return 0;
}
} // namespace Gnar
