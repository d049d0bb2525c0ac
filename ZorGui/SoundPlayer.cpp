// The GUI toolkit's installed sound player.
#include "ZorGui/SoundPlayer.h"

namespace ZorGui
{
namespace
{
SoundPlayer* g_pSoundPlayer = nullptr;
}

void SetSoundPlayer(SoundPlayer* player)
{
    g_pSoundPlayer = player;
}

SoundPlayer* GetSoundPlayer()
{
    return g_pSoundPlayer;
}
} // namespace ZorGui
