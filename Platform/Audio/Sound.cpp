// Sounds of the mixer: modes, lengths, groups, and the frames the mixer fetches.
#include "Platform/Audio/Sound.h"

#include <algorithm>

#include "Platform/Audio/System.h"

namespace Audio
{
// Holds a sound's settings and hands its frames to the mixer one at a time. The getters and
// setters take the system's lock, which the mixer also holds while it calls Fetch. Samples are
// read from memory, streams through a decoded window that moves with playback.
RESULT Sound::getMode(MODE* mode) const
{
    std::lock_guard lock(m_system.GetLock());
    if (!mode)
        return ERR_INVALID_PARAM;
    *mode = m_mode;
    return OK;
}

RESULT Sound::setMode(MODE mode)
{
    std::lock_guard lock(m_system.GetLock());
    // Whether the sound is a stream was decided when it was created.
    m_mode = (mode & ~MODE_CREATESTREAM) | (m_mode & MODE_CREATESTREAM);
    return OK;
}

RESULT Sound::getLength(unsigned int* length, TIMEUNIT unit) const
{
    std::lock_guard lock(m_system.GetLock());
    if (!length)
        return ERR_INVALID_PARAM;
    // Milliseconds are cut to whole numbers: 50000 frames at 44100 Hz read as 1133.
    if (unit == TIMEUNIT_PCM)
        *length = unsigned(m_frames);
    else if (unit == TIMEUNIT_MS)
        *length = unsigned(m_frames * 1000 / m_rate);
    else
        return ERR_INVALID_PARAM;
    return OK;
}

RESULT Sound::setSoundGroup(SoundGroup* group)
{
    std::lock_guard lock(m_system.GetLock());
    m_pGroup = group;
    return OK;
}

RESULT Sound::getSoundGroup(SoundGroup** group) const
{
    std::lock_guard lock(m_system.GetLock());
    if (!group)
        return ERR_INVALID_PARAM;
    *group = m_pGroup;
    return OK;
}

RESULT Sound::release()
{
    // The system deletes this object inside the call, so no member may be touched afterwards.
    m_system.ReleaseSound(this);
    return OK;
}

Sound::EFetch Sound::Fetch(int64_t frame, float& left, float& right)
{
    if (frame < 0 || frame >= m_frames)
        return EFetch::End;
    const float* data = nullptr;
    if (!m_pFile)
    {
        data = &m_samples[size_t(frame * m_channels)];
    }
    else
    {
        // The window serves every frame inside it; a frame outside it replaces the whole window.
        if (frame < m_windowStart || frame >= m_windowStart + m_windowFrames)
        {
            // Playing straight on needs no seek, because the file already stands at
            // m_nextFileFrame.
            if (frame != m_nextFileFrame && !m_pFile->Seek(frame))
                return EFetch::Error;
            m_window.resize(size_t(kWindowFrames * m_channels));
            const int64_t read = m_pFile->Read(m_window.data(), kWindowFrames);
            if (read < 0)
                return EFetch::Error;
            // The new window starts at the requested frame and may be shorter than kWindowFrames
            // near the end.
            m_windowStart = frame;
            m_windowFrames = read;
            m_nextFileFrame = frame + read;
            if (read == 0)
            {
                // The data ends before the length the header gave.
                m_frames = frame;
                return EFetch::End;
            }
        }
        data = &m_window[size_t((frame - m_windowStart) * m_channels)];
    }
    left = data[0];
    // Mono data goes to both sides.
    right = m_channels > 1 ? data[1] : data[0];
    return EFetch::Frame;
}
} // namespace Audio
