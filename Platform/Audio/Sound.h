// Sound: one loaded sound. A sample holds its whole decoded data; a stream keeps its file open
// and decodes a window at a time while it plays (on one channel at a time).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Audio/AudioTypes.h"
#include "Platform/Audio/SoundFile.h"

namespace Audio
{
class Channel;
class SoundGroup;
class System;

class Sound
{
public:
    RESULT getMode(MODE* mode) const;
    // Changes the mode used by later plays (loop, 2D or 3D, roll-off).
    RESULT setMode(MODE mode);
    RESULT getLength(unsigned int* length, TIMEUNIT unit) const;
    RESULT setSoundGroup(SoundGroup* group);
    RESULT getSoundGroup(SoundGroup** group) const;
    // Stops every channel playing it and frees it.
    RESULT release();

    int GetRate() const { return m_rate; }
    int GetChannels() const { return m_channels; }
    int64_t GetFrames() const { return m_frames; }
    bool IsStream() const { return m_pFile != nullptr; }

private:
    friend class System;
    friend class Channel;

    enum class EFetch
    {
        Frame,
        End,
        Error
    };
    static constexpr int64_t kWindowFrames = 4096;

    explicit Sound(System& system) : m_system(system) {}
    // The stereo frame at index (mono doubled); a stream decodes the window holding it.
    EFetch Fetch(int64_t frame, float& left, float& right);

    System& m_system;
    MODE m_mode = MODE_DEFAULT;
    SoundGroup* m_pGroup = nullptr;
    int m_rate = 0;
    int m_channels = 0;
    int64_t m_frames = 0;
    std::vector<float> m_samples;
    // Streams.
    std::unique_ptr<SoundFile> m_pFile;
    std::vector<float> m_window;
    int64_t m_windowStart = 0;
    int64_t m_windowFrames = 0;
    int64_t m_nextFileFrame = 0;
    Channel* m_pStreamChannel = nullptr;
};
} // namespace Audio
