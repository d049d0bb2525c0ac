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
    // The loading speed is let go by Update, once the game actor stops waiting: a skip released
    // at once would start this peer's steps while the others still load.
    m_bSkipped = true;
    if (m_pGame)
        m_pGame->SkipLoadingWait();
}
} // namespace Gnar
