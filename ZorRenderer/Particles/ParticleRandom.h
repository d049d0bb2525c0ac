// ParticleRandom: the one generator of particle randomness, drawn only on the render thread and
// never from the lockstep generator. The game seeds it from its interface generator, tests
// with a fixed seed.
#pragma once

#include <cstdint>

namespace ZorRenderer
{
class ParticleRandom
{
public:
    static void Seed(uint32_t seed);
    // A value in [0, 1]: the next word over 4294967295.
    static float Draw();
    // The next word modulo m (0 for m = 0).
    static uint32_t Modulo(uint32_t m);
};
} // namespace ZorRenderer
