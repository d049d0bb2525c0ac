// The game's GUI sound player.
#include "Src/Game/UISoundPlayer.h"

#include "Src/Game/GameSound.h"

namespace Gnar
{
bool CUISoundPlayer::PlaySound(const char* name)
{
    if (m_pOwner)
        m_pOwner->PlayGuiSound(name);
    return true;
}
} // namespace Gnar
