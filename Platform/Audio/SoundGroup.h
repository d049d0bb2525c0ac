// SoundGroup: a named set of sounds sharing one volume, applied to every channel playing them.
#pragma once

#include <string>

#include "Platform/Audio/AudioTypes.h"

namespace Audio
{
class System;

class SoundGroup
{
public:
    RESULT setVolume(float volume);
    RESULT getVolume(float* volume) const;
    RESULT getName(char* name, int length) const;
    // Frees the group; its sounds belong to no group afterwards.
    RESULT release();

private:
    friend class System;
    SoundGroup(System& system, const char* name) : m_system(system), m_name(name ? name : "") {}

    System& m_system;
    std::string m_name;
    float m_volume = 1.0f;
};
} // namespace Audio
