// CGameLevelServices: the running game as level nodes see it.
#include "Src/Game/GameLevelServices.h"

#include "Src/Game/Game.h"

namespace Gnar
{
Gfx::CWorld* CGameLevelServices::GetWorld() const
{
    return m_game.GetWorld();
}

CGameSound* CGameLevelServices::GetSound() const
{
    return m_game.GetSound();
}
} // namespace Gnar
