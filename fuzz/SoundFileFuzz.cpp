// Fuzz target of the sound file reader: any bytes open or fail cleanly, and whatever opens is
// read whole within the decode bound, then again from a seek.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/Audio/SoundFile.h"

// libsndfile 1.2.0 leaks its Vorbis state when an Ogg file fails to open; the leak is theirs.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:vorbis_info_init\n";
}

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
