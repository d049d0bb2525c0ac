// The loading screen's skip.
#include "Src/Actors/Gui/States/StateGuiMenuLoad.h"

#include "Src/Game/Game.h"

namespace Gnar
{
void CStateGuiMenuLoad::Skip()
{
    m_bSkipped = true;
    CGame::GetInstance().m_afSpeedFactors[CGame::SPEED_LOADING] = 1.0f;
}
} // namespace Gnar
