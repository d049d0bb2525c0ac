// Reading and writing sound files through libsndfile, with bounded header values.
#include "Platform/Audio/SoundFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace Audio
{
namespace
{
// Opens a sound file from disk or memory, reads it in frames, and writes new ones by extension.
// Both openers end in Check, which accepts the header values or closes the file again. Read is the
// base of ReadAll and of streaming, and tells the end of the data apart from an error. Close
// releases everything and is called before each open, so one object can be used again.
std::string Lower(std::string text)
{
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
} // namespace

SoundFile::~SoundFile()
{
    Close();
}

void SoundFile::Close()
{
    // libsndfile holds a pointer to the memory view, so the file is closed before the view is
    // freed. The error text is left alone, which lets Check close a file and still report why.
    if (m_pFile)
        sf_close(m_pFile);
    m_pFile = nullptr;
    m_pMemory.reset();
    m_channels = 0;
    m_rate = 0;
    m_frames = 0;
}

RESULT SoundFile::Check()
{
    SF_INFO info{};
    // The values are read back from the open handle, so both openers share one check without
    // passing their header along.
    sf_command(m_pFile, SFC_GET_CURRENT_SF_INFO, &info, sizeof(info));
    RESULT result = OK;
    if (info.channels < 1 || info.channels > kMaxChannels)
    {
        m_error = "unsupported channel count " + std::to_string(info.channels);
        result = ERR_FORMAT;
    }
    else if (info.samplerate < kMinRate || info.samplerate > kMaxRate)
    {
        m_error = "unsupported sample rate " + std::to_string(info.samplerate);
        result = ERR_FORMAT;
    }
    else if (info.frames < 0)
    {
        m_error = "negative frame count";
        result = ERR_FILE_BAD;
    }
    if (result != OK)
    {
        // The object goes back to its closed state, so a rejected file leaves no handle or view
        // behind.
        Close();
        return result;
    }
    m_channels = info.channels;
    m_rate = info.samplerate;
    // An unknown length reads as the most a stream may address.
    m_frames = std::min<int64_t>(info.frames, int64_t(INT32_MAX));
    return OK;
}

RESULT SoundFile::OpenFile(const char* path)
{
    Close();
    m_error.clear();
    std::error_code code;
    // The overload with an error code reports failure without throwing, and directories are turned
    // away along with missing paths.
    if (!path || !std::filesystem::is_regular_file(path, code))
    {
        m_error = std::string("no such file: ") + (path ? path : "(null)");
        return ERR_FILE_NOTFOUND;
    }
    SF_INFO info{};
    m_pFile = sf_open(path, SFM_READ, &info);
    if (!m_pFile)
    {
        m_error = sf_strerror(nullptr);
        return ERR_FILE_BAD;
    }
    return Check();
}

RESULT SoundFile::OpenMemory(const void* data, size_t size)
{
    Close();
    m_error.clear();
    // A null pointer is accepted only together with a size of zero.
    if (!data && size)
        return ERR_INVALID_PARAM;
    auto view = std::make_unique<MemoryView>();
    view->data = static_cast<const unsigned char*>(data);
    view->size = sf_count_t(size);
    // The view lives on the heap and is stored before the open, because the callbacks below use it
    // during the open and for every later read.
    m_pMemory = std::move(view);
    // libsndfile's virtual input over the caller's bytes.
    static SF_VIRTUAL_IO io = {
        [](void* user) -> sf_count_t { return static_cast<MemoryView*>(user)->size; },
        [](sf_count_t offset, int whence, void* user) -> sf_count_t
        {
            MemoryView& view = *static_cast<MemoryView*>(user);
            sf_count_t base = whence == SEEK_CUR ? view.position : whence == SEEK_END ? view.size : 0;
            const sf_count_t target = base + offset;
            // A target outside the data leaves the position unchanged. With 100 bytes, an offset
            // of -10 from the end moves to 90, while 101 from the start fails.
            if (target < 0 || target > view.size)
                return -1;
            view.position = target;
            return target;
        },
        [](void* out, sf_count_t count, void* user) -> sf_count_t
        {
            MemoryView& view = *static_cast<MemoryView*>(user);
            // The count is cut to the bytes left: 20 asked for at position 90 of 100 gives 10, and
            // at the end 0.
            const sf_count_t taken = count <= 0 ? 0 : std::min(count, view.size - view.position);
            if (taken > 0)
                std::memcpy(out, view.data + view.position, size_t(taken));
            view.position += taken;
            return taken;
        },
        [](const void*, sf_count_t, void*) -> sf_count_t { return 0; },
        [](void* user) -> sf_count_t { return static_cast<MemoryView*>(user)->position; },
    };
    SF_INFO info{};
    m_pFile = sf_open_virtual(&io, SFM_READ, &info, m_pMemory.get());
    if (!m_pFile)
    {
        // There is no handle after a failed open, so the reason is asked for with null.
        m_error = sf_strerror(nullptr);
        m_pMemory.reset();
        return ERR_FILE_BAD;
    }
    return Check();
}

int64_t SoundFile::Read(float* out, int64_t frames)
{
    if (!m_pFile || frames < 0)
        return -1;
    // The count is in frames, so out needs room for frames times the channel count.
    const sf_count_t read = sf_readf_float(m_pFile, out, frames);
    if (read < 0 || read > frames)
        return -1;
    // Zero also comes back when decoding fails, so the error state decides between the end and a
    // failure.
    if (read == 0 && sf_error(m_pFile) != SF_ERR_NO_ERROR)
        return -1;
    return read;
}

bool SoundFile::Seek(int64_t frame)
{
    if (!m_pFile || frame < 0)
        return false;
    return sf_seek(m_pFile, frame, SEEK_SET) == frame;
}

RESULT SoundFile::ReadAll(std::vector<float>& out, int64_t maxSamples)
{
    out.clear();
    if (!m_pFile)
        return ERR_INVALID_HANDLE;
    constexpr int64_t kChunkFrames = 4096;
    std::vector<float> chunk(size_t(kChunkFrames * m_channels));
    for (;;)
    {
        const int64_t read = Read(chunk.data(), kChunkFrames);
        if (read < 0)
        {
            m_error = sf_strerror(m_pFile);
            return ERR_FILE_BAD;
        }
        if (read == 0)
            return OK;
        // The limit is tested before the chunk is added, so out never grows past maxSamples. The
        // default of 2^24 floats holds about 190 s of stereo at 44.1 kHz.
        if (int64_t(out.size()) + read * m_channels > maxSamples)
        {
            m_error = "sound too long to decode whole";
            return ERR_MEMORY;
        }
        out.insert(out.end(), chunk.begin(), chunk.begin() + read * m_channels);
    }
}

RESULT SoundFile::Write(const char* path, const float* samples, int64_t frames, int channels, int rate,
                        std::string& error)
{
    const std::string extension = Lower(std::filesystem::path(path).extension().string());
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    if (extension == ".wav")
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    else if (extension == ".ogg")
        info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    else
    {
        error = "no writer for the extension of " + std::string(path);
        return ERR_FORMAT;
    }
    // These tests come before the open, so rejected arguments leave an existing file at the path
    // untouched.
    if (channels < 1 || channels > kMaxChannels || rate < kMinRate || rate > kMaxRate || frames < 0 ||
        !sf_format_check(&info))
    {
        error = "unsupported format for " + std::string(path);
        return ERR_FORMAT;
    }
    SNDFILE* file = sf_open(path, SFM_WRITE, &info);
    if (!file)
    {
        error = sf_strerror(nullptr);
        return ERR_FILE_BAD;
    }
    // Written piecewise: the Vorbis encoder works on the stack in proportion to each write.
    constexpr int64_t kChunkFrames = 4096;
    sf_count_t written = 0;
    while (written < frames)
    {
        // The last piece is whatever remains: 10000 frames are written as 4096, 4096 and 1808.
        const sf_count_t count = std::min<sf_count_t>(kChunkFrames, frames - written);
        const sf_count_t done = sf_writef_float(file, samples + written * channels, count);
        // A short write only ends the loop, so the file is still closed below before the error is
        // returned.
        if (done != count)
            break;
        written += done;
    }
    // Closing writes out what is still buffered, so its result counts as part of the write.
    const int closed = sf_close(file);
    if (written != frames || closed != 0)
    {
        error = "short write to " + std::string(path);
        return ERR_FILE_BAD;
    }
    return OK;
}
} // namespace Audio
