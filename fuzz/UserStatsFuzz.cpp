// Fuzz target of the statistics file reader: any text parses or is refused whole.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "Platform/Online/UserStats.h"
#include "fuzz/FuzzSupport.h"

namespace
{
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    seeds.Add("stats", std::string_view("stat Kills -12\nstat Rooms 3\nachievement FirstRoom\n"));
}

const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::map<std::string, int32_t> stats;
    std::map<std::string, bool> achievements;
    Platform::CUserStats::Parse(std::string(reinterpret_cast<const char*>(data), size), stats, achievements);
    return 0;
}
