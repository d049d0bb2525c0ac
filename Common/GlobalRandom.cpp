// The global generator over one static state.
#include "Common/GlobalRandom.h"

#include "Common/Sfmt.h"

namespace Common
{
namespace
{
constexpr uint32_t kGlobalParity[4] = {1u, 0u, 0u, 0x13c9e684u};

struct GlobalState
{
    alignas(16) uint32_t words[Sfmt::kWords] = {};
    int index = 0;
    bool seeded = false;
};

// The state has no lock here, so seeding and draws must not overlap between threads.
GlobalState& Global()
{
    static GlobalState s_state;
    return s_state;
}
} // namespace

void SeedGlobalRandom(uint32_t seed)
{
    GlobalState& g = Global();
    Sfmt::SeedState(g.words, seed, kGlobalParity);
    // Marks the block as used up, so the first draw generates new words before it reads one.
    g.index = Sfmt::kWords;
    g.seeded = true;
}

float RandomFloat01()
{
    GlobalState& g = Global();
    if (g.index >= Sfmt::kWords)
    {
        Sfmt::GenerateScalar(g.words);
        g.index = 0;
    }
    const uint32_t word = g.words[g.index++];
    // Scaled in double because a float cannot hold every 32-bit word; 2147483648 gives about 0.5.
    return static_cast<float>(static_cast<double>(word) * (1.0 / 4294967295.0));
}

bool IsGlobalRandomSeeded()
{
    return Global().seeded;
}

const uint32_t* GetGlobalRandomState()
{
    return Global().words;
}

int GetGlobalRandomIndex()
{
    return Global().index;
}
} // namespace Common
