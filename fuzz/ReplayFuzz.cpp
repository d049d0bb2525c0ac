// Fuzz target of the replay reader: any bytes are read whole or refused with a reason, and
// every turn read holds its own command bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Src/Replay/ReplayManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Gnar::CReplayHeader header;
    std::vector<Gnar::CReplayTurn> turns;
    std::string error;
    if (!Gnar::CReplayManager::ReadReplay(data, size, header, turns, error))
    {
        if (error.empty())
            std::abort();
        return 0;
    }
    // Touch every command byte, so a turn pointing outside its own buffer shows.
    volatile uint32_t sum = 0;
    for (const Gnar::CReplayTurn& turn : turns)
        for (uint32_t i = 0; i < turn.m_uLength; ++i)
            sum = sum + turn.m_pBytes[i];
}
