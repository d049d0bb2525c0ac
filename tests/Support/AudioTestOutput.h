// Test helpers for the audio stand-in: an output with named drivers that records how it was
// started (the mix is read by the test), and writers of small sound files.
#pragma once

#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Audio/Output.h"
#include "Platform/Audio/SoundFile.h"

namespace TestSupport
{
class CFakeAudioOutput : public Audio::Output
{
public:
    struct Record
    {
        std::vector<std::string> drivers;
        std::vector<int> starts; // the driver of every start, failed or not
        int failures = 0;        // starts to refuse before accepting
        bool running = false;
    };

    explicit CFakeAudioOutput(std::shared_ptr<Record> record) : m_record(std::move(record)) {}

    int GetDriverCount() override { return int(m_record->drivers.size()); }
    bool GetDriverName(int driver, std::string& name) override
    {
        if (driver < 0 || driver >= GetDriverCount())
            return false;
        name = m_record->drivers[size_t(driver)];
        return true;
    }
    Audio::RESULT Start(int driver, int, int, MixCallback) override
    {
        m_record->starts.push_back(driver);
        if (m_record->failures > 0)
        {
            --m_record->failures;
            return Audio::ERR_OUTPUT_CREATEBUFFER;
        }
        m_record->running = true;
        return Audio::OK;
    }
    void Stop() override { m_record->running = false; }

    static Audio::OutputFactory Factory(std::shared_ptr<Record> record)
    {
        return [record] { return std::unique_ptr<Audio::Output>(new CFakeAudioOutput(record)); };
    }

private:
    std::shared_ptr<Record> m_record;
};

// Writes frames of one value per frame (mono) or two (stereo) into a WAV or Ogg file.
inline void WriteSoundFile(const std::string& path, const std::vector<float>& samples, int channels, int rate)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::string error;
    const auto result = Audio::SoundFile::Write(path.c_str(), samples.data(),
                                                int64_t(samples.size()) / channels, channels, rate, error);
    if (result != Audio::OK)
        throw std::runtime_error(error);
}

// A mono sine of the frequency and amplitude.
inline std::vector<float> Sine(int frames, int rate, double frequency, float amplitude)
{
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[size_t(i)] = amplitude * float(std::sin(2.0 * M_PI * frequency * i / rate));
    return samples;
}
} // namespace TestSupport
