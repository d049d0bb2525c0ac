// The loading screen: its release of the loading speed and the skip.
#include "Src/Actors/Gui/States/StateGuiMenuLoad.h"

#include "Src/Actors/Game/ActorGame.h"
#include "Src/Game/Game.h"

namespace Gnar
{
int CStateGuiMenuLoad::Update(const float* /*pFrameMs*/)
{
    if (m_pGame && !m_pGame->IsWaiting())
        CGame::GetInstance().m_afSpeedFactors[CGame::SPEED_LOADING] = 1.0f;
    return 0;
}

void CStateGuiMenuLoad::Skip()
{
    m_bSkipped = true;
    CGame::GetInstance().m_afSpeedFactors[CGame::SPEED_LOADING] = 1.0f;
}
} // namespace Gnar
