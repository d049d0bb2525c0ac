// The SFMT-19937 recursion shared by every random generator of the game: seeding with period
// certification, and the regeneration of the whole state, four lanes at a time with SSE2 or
// one lane at a time. Both regenerations give the same words.
#pragma once

#include <cstdint>

namespace Common::Sfmt
{
constexpr int kBlocks = 156;        // words of 128 bits
constexpr int kWords = kBlocks * 4; // 624 words of 32 bits
constexpr int kPos1 = 122;
constexpr int kSl1 = 18; // 32-bit lanes
constexpr int kSl2 = 1;  // bytes, over 128 bits
constexpr int kSr1 = 11; // 32-bit lanes
constexpr int kSr2 = 1;  // bytes, over 128 bits
constexpr uint32_t kMask[4] = {0xdfffffefu, 0xddfecb7fu, 0xbffaffffu, 0xbffffff6u};

using Parity = uint32_t[4];

// Fills the 624 words from the seed and certifies the period against the parity words.
void SeedState(uint32_t* state, uint32_t seed, const Parity& parity);
// Regenerates all 156 blocks in place with scalar operations.
void GenerateScalar(uint32_t* state);
// The same with 128-bit vector operations; state must be 16-byte aligned.
void GenerateVector(uint32_t* state);
} // namespace Common::Sfmt
