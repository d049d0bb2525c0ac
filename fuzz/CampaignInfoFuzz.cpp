// Fuzz target of the campaign record reader (records a host sends to joining players): any
// bytes are read or refused cleanly; a refused record leaves the profile without one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Src/Game/CampaignInfo.h"
#include "Src/Game/Profile.h"

#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "FuzzSupport.h"

namespace
{
// A record with quests, scenario lists and inter-scenario values, written by the serializer.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    Gnar::CCampaignInfo record(1);
    record.m_aEntries[1].m_kCompletedQuests.Add({7u, 2});
    record.m_aEntries[2].m_kScenarioUpgrades.Add(Gnar::CScenarioUpgrades());
    record.SetInterScenarioData(Gnar::InterScenario_Chapter1Ended, 1);
    ZorRenderer::IOSTreamMemory memory;
    memory.OpenWrite(nullptr);
    ZorRenderer::SerializationManager manager;
    manager.SerializeRoot(record, &memory);
    memory.SwitchToReading();
    std::string bytes(size_t(memory.GetSize()), '\0');
    memory.Read(bytes.data(), uint32_t(bytes.size()));
    seeds.Add("record", bytes);
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Gnar::CProfile profile;
    const bool read = profile.ReceiveCampaignInfo(data, uint32_t(size));
    if (read != (profile.GetCurrentCampaign() != nullptr))
        std::abort();
    if (read)
        profile.GetCurrentCampaign()->GetInterScenarioData(Gnar::InterScenario_AdvisorChosen);
    return 0;
}
