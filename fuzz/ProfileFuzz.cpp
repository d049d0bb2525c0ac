// Fuzz target of the profile reader ("Profile.gnr" from disk or cloud storage): any bytes are
// read or refused cleanly, and a refused profile keeps its constructed state. Without a sheet
// manager every name reads as an empty entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Src/Game/Profile.h"

#include "FuzzSupport.h"
#include "Src/Game/CampaignInfo.h"

namespace
{
// A fresh profile, and one with a campaign record, distinct values and colours.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    Gnar::CProfile fresh;
    seeds.Add("fresh", fresh.WriteToBytes());
    Gnar::CProfile filled;
    filled.SetTeamColorIndex(2);
    filled.RecordDistinct(31, 5);
    filled.RecordDistinct(33, 7);
    filled.CreateCampaign()->SetInterScenarioData(Gnar::InterScenario_AdvisorChosen, 1);
    seeds.Add("filled", filled.WriteToBytes());
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Gnar::CProfile profile;
    const std::string before = profile.WriteToBytes();
    if (!profile.ReadFrom(data, uint32_t(size)) && profile.WriteToBytes() != before)
        std::abort();
    profile.WriteToBytes();
    return 0;
}
