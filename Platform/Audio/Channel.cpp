// The mixer's channels: the per-voice settings the mixer reads.
#include "Platform/Audio/Channel.h"

#include <algorithm>

#include "Platform/Audio/System.h"

namespace Audio
{
// Reads and changes one voice's settings under the system's lock. Most calls open with this guard,
// which keeps the lock until the calling method returns and answers ERR_INVALID_HANDLE on an
// inactive channel. Code behind it uses m_pSound without a check, so an active channel must have a
// sound. Reset drops both together. Setters that can refuse their input check it before storing,
// so a refused call leaves the old settings.
#define AUDIO_CHANNEL_GUARD()                                                                                \
    std::lock_guard lock(m_system.GetLock());                                                                \
    if (!m_bActive)                                                                                          \
    return ERR_INVALID_HANDLE

// Puts the settings back to their initial values so that none carry over to the next sound. It
// takes no lock itself; stop calls it with the lock held.
void Channel::Reset()
{
    // Must run before m_pSound is cleared. The sound's link is dropped only if it names this
    // channel, so a link to another one survives.
    if (m_pSound && m_pSound->m_pStreamChannel == this)
        m_pSound->m_pStreamChannel = nullptr;
    m_bActive = false;
    m_bPaused = false;
    m_pSound = nullptr;
    m_mode = MODE_DEFAULT;
    m_position = 0.0;
    m_volume = 1.0f;
    m_loopCount = -1;
    m_loopStart = 0;
    m_loopEnd = 0;
    m_pGroup = nullptr;
    m_position3D = VECTOR{};
    m_minDistance = 1.0f;
    m_maxDistance = 10000.0f;
    m_direct = 0;
    m_rooms[0] = 0;
    for (int i = 1; i < kReverbInstances; ++i)
        m_rooms[i] = -10000;
}

bool Channel::Loops() const
{
    // MODE_LOOP_OFF wins even when a looping bit is set beside it.
    if (m_mode & MODE_LOOP_OFF)
        return false;
    return (m_mode & (MODE_LOOP_NORMAL | MODE_LOOP_BIDI)) && m_loopCount != 0 && m_loopEnd > m_loopStart;
}

int64_t Channel::ToFrames(unsigned int value, TIMEUNIT unit) const
{
    if (unit == TIMEUNIT_PCM)
        return int64_t(value);
    // The product is taken in 64 bits: 100000 ms at a rate of 44100 passes through 4410000000, too
    // large for 32 bits, to give 4410000 frames.
    return int64_t(value) * m_pSound->m_rate / 1000;
}

RESULT Channel::isPlaying(bool* playing) const
{
    // The guard is not used here because an inactive channel must still write false to playing
    // before the error is returned.
    std::lock_guard lock(m_system.GetLock());
    if (!playing)
        return ERR_INVALID_PARAM;
    *playing = m_bActive;
    return m_bActive ? OK : ERR_INVALID_HANDLE;
}

RESULT Channel::getCurrentSound(Sound** sound) const
{
    AUDIO_CHANNEL_GUARD();
    if (!sound)
        return ERR_INVALID_PARAM;
    *sound = m_pSound;
    return OK;
}

RESULT Channel::stop()
{
    AUDIO_CHANNEL_GUARD();
    Reset();
    return OK;
}

RESULT Channel::setPaused(bool paused)
{
    AUDIO_CHANNEL_GUARD();
    m_bPaused = paused;
    return OK;
}

RESULT Channel::getPaused(bool* paused) const
{
    AUDIO_CHANNEL_GUARD();
    if (!paused)
        return ERR_INVALID_PARAM;
    *paused = m_bPaused;
    return OK;
}

RESULT Channel::setMode(MODE mode)
{
    AUDIO_CHANNEL_GUARD();
    // Replaces every bit, so a caller changing only the loop must pass the 2D or 3D bits again.
    m_mode = mode;
    return OK;
}

RESULT Channel::getMode(MODE* mode) const
{
    AUDIO_CHANNEL_GUARD();
    if (!mode)
        return ERR_INVALID_PARAM;
    *mode = m_mode;
    return OK;
}

RESULT Channel::setVolume(float volume)
{
    AUDIO_CHANNEL_GUARD();
    m_volume = std::clamp(volume, 0.0f, 1.0f);
    return OK;
}

RESULT Channel::getVolume(float* volume) const
{
    AUDIO_CHANNEL_GUARD();
    if (!volume)
        return ERR_INVALID_PARAM;
    *volume = m_volume;
    return OK;
}

RESULT Channel::setLoopPoints(unsigned int start, TIMEUNIT startUnit, unsigned int end, TIMEUNIT endUnit)
{
    AUDIO_CHANNEL_GUARD();
    const int64_t first = ToFrames(start, startUnit);
    // The end is inclusive, so it is held to the last frame: for 1000 frames, an end of 1000
    // becomes 999. The start is not clamped.
    const int64_t last = std::min(ToFrames(end, endUnit), m_pSound->m_frames - 1);
    // Equal points are refused too, which keeps a stored range at two frames or more, as Loops
    // requires.
    if (first < 0 || first >= last)
        return ERR_INVALID_PARAM;
    m_loopStart = first;
    m_loopEnd = last;
    return OK;
}

RESULT Channel::getLoopPoints(unsigned int* start, TIMEUNIT startUnit, unsigned int* end,
                              TIMEUNIT endUnit) const
{
    AUDIO_CHANNEL_GUARD();
    if (!start || !end)
        return ERR_INVALID_PARAM;
    // Both directions round down, so milliseconds may not come back as set: at 44100, 1 ms is
    // stored as 44 frames and read back as 0 ms.
    const auto convert = [this](int64_t frames, TIMEUNIT unit)
    { return unit == TIMEUNIT_PCM ? unsigned(frames) : unsigned(frames * 1000 / m_pSound->m_rate); };
    *start = convert(m_loopStart, startUnit);
    *end = convert(m_loopEnd, endUnit);
    return OK;
}

RESULT Channel::setLoopCount(int count)
{
    AUDIO_CHANNEL_GUARD();
    // Any count below -1 means forever as well.
    m_loopCount = count < -1 ? -1 : count;
    return OK;
}

RESULT Channel::getLoopCount(int* count) const
{
    AUDIO_CHANNEL_GUARD();
    if (!count)
        return ERR_INVALID_PARAM;
    *count = m_loopCount;
    return OK;
}

// The velocity is ignored, and get3DAttributes reports it as zero. A null position keeps the old
// one and still returns OK.
RESULT Channel::set3DAttributes(const VECTOR* position, const VECTOR*)
{
    AUDIO_CHANNEL_GUARD();
    if (position)
        m_position3D = *position;
    return OK;
}

RESULT Channel::get3DAttributes(VECTOR* position, VECTOR* velocity) const
{
    AUDIO_CHANNEL_GUARD();
    if (position)
        *position = m_position3D;
    if (velocity)
        *velocity = VECTOR{};
    return OK;
}

RESULT Channel::set3DMinMaxDistance(float minimum, float maximum)
{
    AUDIO_CHANNEL_GUARD();
    // The comparisons are written negated so that NaN fails them as well. Equal distances are
    // accepted.
    if (!(minimum > 0.0f) || !(maximum >= minimum))
        return ERR_INVALID_PARAM;
    m_minDistance = minimum;
    m_maxDistance = maximum;
    return OK;
}

RESULT Channel::get3DMinMaxDistance(float* minimum, float* maximum) const
{
    AUDIO_CHANNEL_GUARD();
    if (minimum)
        *minimum = m_minDistance;
    if (maximum)
        *maximum = m_maxDistance;
    return OK;
}

RESULT Channel::setChannelGroup(ChannelGroup* group)
{
    AUDIO_CHANNEL_GUARD();
    // A null group means the master, so this is also how a channel leaves its group.
    m_pGroup = group ? group : m_system.m_pMaster.get();
    return OK;
}

RESULT Channel::getChannelGroup(ChannelGroup** group) const
{
    AUDIO_CHANNEL_GUARD();
    if (!group)
        return ERR_INVALID_PARAM;
    *group = m_pGroup;
    return OK;
}

RESULT Channel::setReverbProperties(const REVERB_CHANNELPROPERTIES* properties)
{
    AUDIO_CHANNEL_GUARD();
    if (!properties)
        return ERR_INVALID_PARAM;
    m_direct = properties->Direct;
    // Only flagged instances change: Flags of 48 (16 and 32) sets rooms 0 and 1 and leaves 2 and
    // 3. Direct is stored whatever the flags.
    for (int i = 0; i < kReverbInstances; ++i)
        if (properties->Flags & (REVERB_CHANNELFLAGS_INSTANCE0 << i))
            m_rooms[i] = properties->Room;
    return OK;
}

RESULT Channel::getReverbRoom(int instance, int* room) const
{
    AUDIO_CHANNEL_GUARD();
    if (!room || instance < 0 || instance >= kReverbInstances)
        return ERR_INVALID_PARAM;
    *room = m_rooms[instance];
    return OK;
}

RESULT Channel::getPosition(unsigned int* position, TIMEUNIT unit) const
{
    AUDIO_CHANNEL_GUARD();
    if (!position)
        return ERR_INVALID_PARAM;
    // The position can lie between frames; the fraction is dropped before the conversion.
    const int64_t frames = int64_t(m_position);
    *position = unit == TIMEUNIT_PCM ? unsigned(frames) : unsigned(frames * 1000 / m_pSound->m_rate);
    return OK;
}

// Reset leaves the index alone, so this works without the guard and answers on a stopped channel
// too.
RESULT Channel::getIndex(int* index) const
{
    if (!index)
        return ERR_INVALID_PARAM;
    *index = m_index;
    return OK;
}
} // namespace Audio
