// Draws per second of the game generator beside std::mt19937, and fixed-point conversions.
// links: Common
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Common/GlobalRandom.h"
#include "Common/Math/FixedVector3.h"
#include "Common/Random.h"

namespace
{
// Large enough that the cost of the outer benchmark loop is spread thin. The item counts multiply
// by it, so the reported rate is per draw and not per iteration.
constexpr int kDrawsPerIteration = 1024;

void GameRandomDraws(benchmark::State& state)
{
    // Built and seeded before the timed loop, so seeding is not measured and each run draws from
    // the same start.
    Common::CRandom random;
    random.Seed(5489u);
    for (auto _ : state)
        for (int i = 0; i < kDrawsPerIteration; ++i)
            benchmark::DoNotOptimize(random.Rand32());
    state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
}

void MersenneTwisterDraws(benchmark::State& state)
{
    // 5489 is also the default seed of std::mt19937.
    std::mt19937 random(5489u);
    for (auto _ : state)
        for (int i = 0; i < kDrawsPerIteration; ++i)
            benchmark::DoNotOptimize(random());
    state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
}

void GameRandomRangeDraws(benchmark::State& state)
{
    Common::CRandom random;
    random.Seed(5489u);
    for (auto _ : state)
        for (int i = 0; i < kDrawsPerIteration; ++i)
            benchmark::DoNotOptimize(random.Rand32Range(99, 0));
    state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
}

void MersenneTwisterRangeDraws(benchmark::State& state)
{
    std::mt19937 random(5489u);
    // Both ends are included, so there are 100 possible values. 2^32 leaves a remainder of 96 when
    // divided by 100, so an even spread takes more than a plain modulo of one draw.
    std::uniform_int_distribution<uint32_t> range(0, 99);
    for (auto _ : state)
        for (int i = 0; i < kDrawsPerIteration; ++i)
            benchmark::DoNotOptimize(range(random));
    state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
}

void GlobalRandomFloats(benchmark::State& state)
{
    // The global generator is shared state, so it is seeded again at each entry and does not
    // depend on what ran before.
    Common::SeedGlobalRandom(5489u);
    for (auto _ : state)
        for (int i = 0; i < kDrawsPerIteration; ++i)
            benchmark::DoNotOptimize(Common::RandomFloat01());
    state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
}

std::vector<Common::Vector3> MakeVectors()
{
    std::vector<Common::Vector3> vectors;
    // Gives x from -700 to about 701.5, y from 0 to 297.6 and z from 0 down to -8.4, so both signs
    // and fractions occur. For i = 100 the vector is about (-563, 9.3, -6.3).
    for (int i = 0; i < kDrawsPerIteration; ++i)
        vectors.emplace_back(float(i) * 1.37f - 700.0f, float(i % 97) * 3.1f, float(i % 13) * -0.7f);
    return vectors;
}

void FixedFromVector3(benchmark::State& state)
{
    const std::vector<Common::Vector3> vectors = MakeVectors();
    for (auto _ : state)
        for (const Common::Vector3& v : vectors)
            benchmark::DoNotOptimize(Common::FixedVector3::FromVector3(v));
    state.SetItemsProcessed(state.iterations() * vectors.size());
}

void FixedToVector3(benchmark::State& state)
{
    // Converted ahead of the loop, so that only the way back to floats is timed.
    std::vector<Common::FixedVector3> positions;
    for (const Common::Vector3& v : MakeVectors())
        positions.push_back(Common::FixedVector3::FromVector3(v));
    for (auto _ : state)
        for (const Common::FixedVector3& p : positions)
            benchmark::DoNotOptimize(p.ToVector3());
    state.SetItemsProcessed(state.iterations() * positions.size());
}
} // namespace

BENCHMARK(GameRandomDraws);
BENCHMARK(MersenneTwisterDraws);
BENCHMARK(GameRandomRangeDraws);
BENCHMARK(MersenneTwisterRangeDraws);
BENCHMARK(GlobalRandomFloats);
BENCHMARK(FixedFromVector3);
BENCHMARK(FixedToVector3);
BENCHMARK_MAIN();
