// Fuzz target of the replay reader: any bytes are read whole or refused with a reason, and
// every turn read holds its own command bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Src/Replay/ReplayManager.h"

#include "FuzzSupport.h"

namespace
{
// A replay recorded by the manager in a scratch Replay folder: two command turns.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    Fuzz::CScratchFolder folder("replay_seeds");
    Gnar::CReplayManager manager;
    manager.SetReplayFolder(folder.Path().string());
    if (!manager.StartRecording(0))
        return;
    Gnar::CReplayTurnRecord record;
    const uint8_t commands[] = {11, 1, 2, 3};
    record.m_pBytes = commands;
    record.m_uLength = sizeof(commands);
    manager.RecordTurn(&record, 0);
    record.m_aiSums[8] = 99;
    manager.RecordTurn(&record, 5);
    manager.StopRecording();
    const std::string recorded = Fuzz::ReadFile(manager.GetRecordingPath());
    seeds.Add("two_turns", recorded);
    // A file cut inside the header, and the header alone.
    seeds.Add("header_cut", recorded.substr(0, 100));
    seeds.Add("header_only", recorded.substr(0, 1 + 208 + 1));
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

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
    return 0;
}
