// Fuzz target of the campaign record reader (records a host sends to joining players): any
// bytes are read or refused cleanly; a refused record leaves the profile without one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Src/Game/CampaignInfo.h"
#include "Src/Game/Profile.h"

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
