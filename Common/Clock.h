// The millisecond clock of the program (monotonic). Never used by game rules.
#pragma once

#include <cstdint>

namespace Common
{
uint64_t GetTimeMs();
}
