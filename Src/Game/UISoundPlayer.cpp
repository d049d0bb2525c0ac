// The game's GUI sound player.
#include "Src/Game/UISoundPlayer.h"

#include "Src/Game/GameSound.h"

namespace Gnar
{
uint8_t CUISoundPlayer::Play(const char* name)
{
    if (m_pOwner)
        m_pOwner->PlayGuiSound(name);
    return 1;
}
} // namespace Gnar
