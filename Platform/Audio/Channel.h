// Channel: one of the mixer's voices, playing one sound from its position with its own volume,
// pause, loop points and count, group, 3D position and distances, and reverb sends. A channel
// that stops or ends is free again; calls on it then answer ERR_INVALID_HANDLE.
#pragma once

#include <cstdint>

#include "Platform/Audio/AudioTypes.h"

namespace Audio
{
class ChannelGroup;
class Sound;
class System;

class Channel
{
public:
    RESULT isPlaying(bool* playing) const;
    RESULT getCurrentSound(Sound** sound) const;
    RESULT stop();
    RESULT setPaused(bool paused);
    RESULT getPaused(bool* paused) const;
    // The mode this play uses (2D or 3D, loop, roll-off); the sound's own mode is unchanged.
    RESULT setMode(MODE mode);
    RESULT getMode(MODE* mode) const;
    RESULT setVolume(float volume);
    RESULT getVolume(float* volume) const;
    // Loop points of the playing sound, both inclusive.
    RESULT setLoopPoints(unsigned int start, TIMEUNIT startUnit, unsigned int end, TIMEUNIT endUnit);
    RESULT getLoopPoints(unsigned int* start, TIMEUNIT startUnit, unsigned int* end, TIMEUNIT endUnit) const;
    // -1 loops forever, 0 plays once, n loops n more times (for looping modes).
    RESULT setLoopCount(int count);
    RESULT getLoopCount(int* count) const;
    RESULT set3DAttributes(const VECTOR* position, const VECTOR* velocity);
    RESULT get3DAttributes(VECTOR* position, VECTOR* velocity) const;
    RESULT set3DMinMaxDistance(float minimum, float maximum);
    RESULT get3DMinMaxDistance(float* minimum, float* maximum) const;
    RESULT setChannelGroup(ChannelGroup* group);
    RESULT getChannelGroup(ChannelGroup** group) const;
    RESULT setReverbProperties(const REVERB_CHANNELPROPERTIES* properties);
    // The send of one reverb instance, in millibels.
    RESULT getReverbRoom(int instance, int* room) const;
    RESULT getPosition(unsigned int* position, TIMEUNIT unit) const;
    RESULT getIndex(int* index) const;

private:
    friend class System;
    friend class Sound;

    Channel(System& system, int index) : m_system(system), m_index(index) {}
    void Reset();
    bool Loops() const;
    int64_t ToFrames(unsigned int value, TIMEUNIT unit) const;

    System& m_system;
    int m_index;
    bool m_bActive = false;
    bool m_bPaused = false;
    Sound* m_pSound = nullptr;
    MODE m_mode = MODE_DEFAULT;
    double m_position = 0.0;
    float m_volume = 1.0f;
    int m_loopCount = -1;
    int64_t m_loopStart = 0;
    int64_t m_loopEnd = 0;
    ChannelGroup* m_pGroup = nullptr;
    VECTOR m_position3D;
    float m_minDistance = 1.0f;
    float m_maxDistance = 10000.0f;
    int m_direct = 0;
    int m_rooms[kReverbInstances] = {0, -10000, -10000, -10000};
};
} // namespace Audio
