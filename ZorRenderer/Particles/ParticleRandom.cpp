// The particle generator: one CRandom for the render thread.
#include "ZorRenderer/Particles/ParticleRandom.h"

#include "Common/Random.h"

namespace ZorRenderer
{
namespace
{
Common::CRandom& Generator()
{
    // Seeded once so that a program that never seeds it still draws uniform values.
    static Common::CRandom s_random;
    static const bool s_seeded = (s_random.Seed(5489u), true);
    (void)s_seeded;
    return s_random;
}
} // namespace

void ParticleRandom::Seed(uint32_t seed)
{
    Generator().Seed(seed);
}

float ParticleRandom::Draw()
{
    return float(double(Generator().Rand32()) / 4294967295.0);
}

uint32_t ParticleRandom::Modulo(uint32_t m)
{
    const uint32_t word = Generator().Rand32();
    return m == 0 ? 0 : word % m;
}
} // namespace ZorRenderer
