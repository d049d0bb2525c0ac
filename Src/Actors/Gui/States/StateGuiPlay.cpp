// The play screen's gameplay states.
#include "Src/Actors/Gui/States/StateGuiPlay.h"

#include "Src/Actors/Game/ActorGame.h"

namespace Gnar
{
CActorSession* CStateGuiPlay::Session() const
{
    return m_pGame ? m_pGame->GetSession() : nullptr;
}

void CStateGuiPlay::SetGameplayState(int32_t state)
{
    const int32_t previous = m_iGameplayState;
    m_iGameplayState = state;
    if (previous == kConstruction && state != kConstruction)
        m_kConstructionHud.Leave(Session());
    else if (state == kConstruction && previous != kConstruction)
        m_kConstructionHud.Enter(Session());
}
} // namespace Gnar
