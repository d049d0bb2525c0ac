// Fuzz target: any bytes read as a connectivity target record.
#include <cstddef>
#include <cstdint>

#include "ZorNet/Buffer.h"
#include "ZorNet/ConnectivityTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZorNet::Buffer buffer(data, static_cast<uint32_t>(size), true, true);
    ZorNet::ConnectivityTarget target;
    if (target.Read(buffer))
    {
        ZorNet::Buffer written;
        target.Write(written);
    }
    return 0;
}
