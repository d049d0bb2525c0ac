// Fuzz target of the turn reader: any bytes are read as a turn's commands through the prototypes
// and executed, or end the turn, without a crash.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Src/Net/NetCommandManager.h"
#include "Src/Net/NetCommands.h"
#include "fuzz/FuzzSupport.h"

namespace
{
// A turn of a room build, a room action and a divergence report.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    std::vector<uint8_t> turn;
    Gnar::CNetCommandRoomBuildRequest build;
    build.m_kData.m_uDungeon = 1;
    build.m_kData.m_iAngle = 90;
    build.Write(turn);
    Gnar::CNetCommandRoomAction action;
    action.m_kData.m_iAction = 6;
    action.Write(turn);
    Gnar::CNetCommandNetSyncFailure failure;
    failure.Write(turn);
    seeds.Add("turn", turn);
}

const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Gnar::CNetCommandManager manager;
    manager.ExecuteBuffer(data, size);
    return 0;
}
