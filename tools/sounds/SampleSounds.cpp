// vorlund_sounds: writes the sample game's sound files from generated tones and noise.
// Usage: vorlund_sounds <data folder> <relative file name>...
// What a file holds follows its folder: music is a steady 440 Hz tone long enough for its
// loop (96 s), ambient Ogg files a hum in soft noise (61 s), interface sounds short blips,
// weapons noise bursts, voices a tone with vibrato (2.3 s for a dialog's line), the rest a short
// rising chirp.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Platform/Audio/SoundFile.h"

namespace
{
constexpr int kRate = 22050;
constexpr double kTwoPi = 6.283185307179586;

// A small deterministic noise source, seeded by the file name.
class CNoise
{
public:
    explicit CNoise(uint32_t seed) : m_state(seed | 1u) {}
    float Next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return float(int32_t(m_state >> 8) - (1 << 23)) / float(1 << 23);
    }

private:
    uint32_t m_state;
};

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

std::vector<float> Generate(const std::string& name)
{
    CNoise noise(Common::Crc32String(name.c_str(), 0xFFFFFFFFu));
    const bool ogg = std::filesystem::path(name).extension() == ".ogg";
    std::vector<float> samples;
    const auto fill = [&](double seconds, auto&& sample)
    {
        samples.resize(size_t(seconds * kRate));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = sample(double(i) / kRate);
    };
    if (Contains(name, "music/"))
        fill(96.0, [](double t) { return 0.4f * float(std::sin(kTwoPi * 440.0 * t)); });
    else if (Contains(name, "ambient/") && ogg)
        fill(61.0,
             [&](double t) { return 0.2f * float(std::sin(kTwoPi * 110.0 * t)) + 0.05f * noise.Next(); });
    else if (Contains(name, "ui/"))
        fill(0.08,
             [](double t) { return 0.5f * float(std::exp(-t * 40.0) * std::sin(kTwoPi * 1000.0 * t)); });
    else if (Contains(name, "weapons/"))
        fill(0.25, [&](double t) { return 0.6f * float(std::exp(-t * 18.0)) * noise.Next(); });
    else if (Contains(name, "voice/"))
        // A dialog's line lasts 2.3 s: the dialog waits as long, and half a second more.
        fill(Contains(name, "voice/dialog_") ? 2.3 : 0.8, [](double t)
             { return 0.4f * float(std::sin(kTwoPi * (200.0 * t + 0.5 * std::sin(kTwoPi * 5.0 * t)))); });
    else
        fill(0.5, [&](double t)
             { return 0.4f * float(std::sin(kTwoPi * (300.0 + 400.0 * t) * t)) + 0.02f * noise.Next(); });
    return samples;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: vorlund_sounds <data folder> <file>...\n");
        return 1;
    }
    const std::filesystem::path folder = argv[1];
    for (int i = 2; i < argc; ++i)
    {
        const std::string name = argv[i];
        const std::filesystem::path path = folder / name;
        std::error_code code;
        std::filesystem::create_directories(path.parent_path(), code);
        const std::vector<float> samples = Generate(name);
        std::string error;
        if (Audio::SoundFile::Write(path.c_str(), samples.data(), int64_t(samples.size()), 1, kRate, error) !=
            Audio::OK)
        {
            std::fprintf(stderr, "vorlund_sounds: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
