// Fuzz target of the profile reader ("Profile.gnr" from disk or cloud storage): any bytes are
// read or refused cleanly, and a refused profile keeps its constructed state. Without a sheet
// manager every name reads as an empty entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Src/Game/Profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Gnar::CProfile profile;
    const std::string before = profile.WriteToBytes();
    if (!profile.ReadFrom(data, uint32_t(size)) && profile.WriteToBytes() != before)
        std::abort();
    profile.WriteToBytes();
    return 0;
}
