// The global generator: one static SFMT-19937 state with the standard parity, regenerated
// with scalar operations. Only the main-menu scene draws from it; never used by game rules.
#pragma once

#include <cstdint>

namespace Common
{
void SeedGlobalRandom(uint32_t seed);
// w / 4294967295 rounded to float for the next word w: both 0 and 1 are possible.
float RandomFloat01();
bool IsGlobalRandomSeeded();
// The 624 words and the index of the next one, for inspection.
const uint32_t* GetGlobalRandomState();
int GetGlobalRandomIndex();
} // namespace Common
