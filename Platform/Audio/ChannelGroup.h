// ChannelGroup: a named volume and mute over the channels assigned to it. Every group but the
// master is a child of the master, whose volume and mute apply on top of its own.
#pragma once

#include <string>

#include "Platform/Audio/AudioTypes.h"

namespace Audio
{
class System;

class ChannelGroup
{
public:
    RESULT setVolume(float volume);
    RESULT getVolume(float* volume) const;
    RESULT setMute(bool mute);
    RESULT getMute(bool* mute) const;
    RESULT getName(char* name, int length) const;
    // Frees the group; its channels move to the master group. The master is not released.
    RESULT release();

private:
    friend class System;
    ChannelGroup(System& system, const char* name, ChannelGroup* parent)
        : m_system(system), m_name(name ? name : ""), m_pParent(parent)
    {
    }
    // Volume times the parents' volumes, 0 when this or a parent is muted.
    float EffectiveGain() const;

    System& m_system;
    std::string m_name;
    ChannelGroup* m_pParent;
    float m_volume = 1.0f;
    bool m_bMute = false;
};
} // namespace Audio
