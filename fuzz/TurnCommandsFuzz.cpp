// Fuzz target of the turn reader: any bytes are read as a turn's commands through the prototypes
// and executed, or end the turn, without a crash.
#include <cstddef>
#include <cstdint>

#include "Src/Net/NetCommandManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Gnar::CNetCommandManager manager;
    manager.ExecuteBuffer(data, size);
    return 0;
}
