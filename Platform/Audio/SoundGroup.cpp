// Sound groups of the mixer.
#include "Platform/Audio/SoundGroup.h"

#include "Platform/Audio/System.h"

namespace Audio
{
// Keeps a group's name and a volume that is never negative; the mixer reads the volume under the
// same lock, so a change is heard from the next mixed block.
RESULT SoundGroup::setVolume(float volume)
{
    std::lock_guard lock(m_system.GetLock());
    m_volume = volume < 0.0f ? 0.0f : volume;
    return OK;
}

RESULT SoundGroup::getVolume(float* volume) const
{
    std::lock_guard lock(m_system.GetLock());
    if (!volume)
        return ERR_INVALID_PARAM;
    *volume = m_volume;
    return OK;
}

RESULT SoundGroup::getName(char* name, int length) const
{
    return CopyName(m_name.c_str(), name, length);
}

RESULT SoundGroup::release()
{
    // This object is deleted inside the call.
    m_system.ReleaseSoundGroup(this);
    return OK;
}
} // namespace Audio
