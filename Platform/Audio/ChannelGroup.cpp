// Channel groups of the mixer.
#include "Platform/Audio/ChannelGroup.h"

#include "Platform/Audio/System.h"

namespace Audio
{
// Keeps a group's volume and mute under the system's lock and combines them with those of its
// parents. EffectiveGain takes no lock itself.
RESULT ChannelGroup::setVolume(float volume)
{
    std::lock_guard lock(m_system.GetLock());
    // There is no upper limit, unlike a channel's volume, so a group can amplify.
    m_volume = volume < 0.0f ? 0.0f : volume;
    return OK;
}

RESULT ChannelGroup::getVolume(float* volume) const
{
    std::lock_guard lock(m_system.GetLock());
    if (!volume)
        return ERR_INVALID_PARAM;
    *volume = m_volume;
    return OK;
}

RESULT ChannelGroup::setMute(bool mute)
{
    std::lock_guard lock(m_system.GetLock());
    m_bMute = mute;
    return OK;
}

RESULT ChannelGroup::getMute(bool* mute) const
{
    std::lock_guard lock(m_system.GetLock());
    if (!mute)
        return ERR_INVALID_PARAM;
    *mute = m_bMute;
    return OK;
}

RESULT ChannelGroup::getName(char* name, int length) const
{
    return CopyName(m_name.c_str(), name, length);
}

RESULT ChannelGroup::release()
{
    // Only the master has no parent, so this refuses to release it.
    if (!m_pParent)
        return ERR_INVALID_HANDLE;
    // The group is freed by this call, so no member may be touched after it.
    m_system.ReleaseChannelGroup(this);
    return OK;
}

float ChannelGroup::EffectiveGain() const
{
    float gain = 1.0f;
    for (const ChannelGroup* group = this; group; group = group->m_pParent)
    {
        if (group->m_bMute)
            return 0.0f;
        // A volume of 0.5 under a master at 0.8 gives 0.4.
        gain *= group->m_volume;
    }
    return gain;
}
} // namespace Audio
