// Fuzz target of the sound file reader: any bytes open or fail cleanly, and whatever opens is
// read whole within the decode bound, then again from a seek.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <cmath>
#include <cstdlib>
#include <string>

#include "Platform/Audio/SoundFile.h"
#include "fuzz/FuzzSupport.h"

namespace
{
// Short tones written by the sound file writer: mono and stereo WAV, mono Ogg.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    const Fuzz::CScratchFolder folder("soundseeds");
    std::vector<float> samples;
    for (int i = 0; i < 2000; ++i)
        samples.push_back(0.5f * float(std::sin(i * 0.07)));
    const struct
    {
        const char* name;
        int channels;
    } files[] = {{"mono.wav", 1}, {"stereo.wav", 2}, {"mono.ogg", 1}};
    for (const auto& file : files)
    {
        const std::string path = folder / file.name;
        std::string error;
        if (Audio::SoundFile::Write(path.c_str(), samples.data(), int64_t(samples.size()) / file.channels,
                                    file.channels, 22050, error) != Audio::OK)
            std::abort();
        seeds.Add(file.name, Fuzz::ReadFile(path));
    }
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Audio::SoundFile file;
    if (file.OpenMemory(data, size) != Audio::OK)
        return 0;
    std::vector<float> samples;
    file.ReadAll(samples, int64_t(1) << 20);
    if (file.Seek(file.Frames() / 2))
        file.ReadAll(samples, int64_t(1) << 20);
    return 0;
}
