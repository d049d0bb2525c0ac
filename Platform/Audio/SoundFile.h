// SoundFile: one WAV or Ogg Vorbis file read through libsndfile, as interleaved floats, with
// frame-exact seeks; and the writer of both formats. Files come from outside: every header
// value is checked before use and reads stop at the data actually present.
#pragma once

#include <sndfile.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Audio/AudioTypes.h"

namespace Audio
{
class SoundFile
{
public:
    static constexpr int kMaxChannels = 2;
    static constexpr int kMinRate = 1000;
    static constexpr int kMaxRate = 192000;
    // The most a sound decoded whole may hold: 2^24 floats (64 MiB).
    static constexpr int64_t kMaxDecodedSamples = int64_t(1) << 24;

    SoundFile() = default;
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    // Opens a file; on failure nothing stays open and Error () says why.
    RESULT OpenFile(const char* path);
    // Opens bytes held by the caller for as long as this object reads them.
    RESULT OpenMemory(const void* data, size_t size);
    void Close();
    bool IsOpen() const { return m_pFile != nullptr; }

    int Channels() const { return m_channels; }
    int Rate() const { return m_rate; }
    // The frame count the header gives (checked to be non-negative and bounded).
    int64_t Frames() const { return m_frames; }
    const std::string& Error() const { return m_error; }

    // Reads up to frames frames of interleaved floats; the count read, 0 at the end, -1 on error.
    int64_t Read(float* out, int64_t frames);
    // Moves to a frame; false when the file cannot seek there.
    bool Seek(int64_t frame);
    // Reads every frame left, stopping at maxSamples floats (ERR_MEMORY beyond it).
    RESULT ReadAll(std::vector<float>& out, int64_t maxSamples = kMaxDecodedSamples);

    // Writes interleaved samples as 16-bit WAV (".wav") or Ogg Vorbis (".ogg") by the extension.
    static RESULT Write(const char* path, const float* samples, int64_t frames, int channels, int rate,
                        std::string& error);

private:
    RESULT Check();

    SNDFILE* m_pFile = nullptr;
    int m_channels = 0;
    int m_rate = 0;
    int64_t m_frames = 0;
    std::string m_error;

    // The caller's bytes behind a memory file.
    struct MemoryView
    {
        const unsigned char* data = nullptr;
        sf_count_t size = 0;
        sf_count_t position = 0;
    };
    std::unique_ptr<MemoryView> m_pMemory;
};
} // namespace Audio
