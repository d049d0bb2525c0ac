// Particle layouts: the half-float helper over 4,096 floats beside the processor's F16C conversion
// toward zero; spawning 1,024 particles into the per-attribute block and reading a curve over
// their lives, beside the same values kept in an array of structures. Each pair reads as a ratio
// of its two times.
// links: ZorRenderer
#include <benchmark/benchmark.h>

#include <cpuid.h>
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Common/Math/HalfFloat.h"
#include "ZorRenderer/Particles/ParticleRandom.h"
#include "ZorRenderer/Particles/ParticleSystemLayout.h"

namespace
{
using namespace ZorRenderer;

// Compares three pairs of loops: float to half conversion, spawning particles and reading a curve
// over their lives. The conversions share the input from Floats. The particle benchmarks share the
// settings of SLayoutScene, with one side working on its byte block through ParticleArrays and the
// other on a vector of SParticle. Setup, including the spawn that precedes the array curve
// reading, happens before the timed loop.
constexpr int kFloats = 4096;
constexpr uint32_t kParticles = 1024;

std::vector<float> Floats()
{
    std::vector<float> values(kFloats);
    // The fraction runs from -0.5 to just under 0.5 and the exponent from -25 to 14, so magnitudes
    // reach 8192 at most. For i = 0 the result is -0.5 x 2^-25, too small for a half and cut to
    // zero; other values land in the subnormal and normal ranges, and none overflows.
    for (int i = 0; i < kFloats; ++i)
        values[size_t(i)] = std::ldexp(float(i % 977) / 977.0f - 0.5f, i % 40 - 25);
    return values;
}

void HalfHelper(benchmark::State& state)
{
    const std::vector<float> values = Floats();
    std::vector<uint16_t> halves(kFloats);
    for (auto _ : state)
    {
        for (int i = 0; i < kFloats; ++i)
            halves[size_t(i)] = Common::FloatToHalf(values[size_t(i)]);
        benchmark::DoNotOptimize(halves.data());
    }
    state.SetItemsProcessed(state.iterations() * kFloats);
}
BENCHMARK(HalfHelper);

// The attribute enables F16C for this function alone, so the rest of the program doesn't require
// it. It must be called only after the processor check in HalfF16C, since the instruction faults
// where it is not supported.
__attribute__((target("f16c"))) void ConvertF16C(const std::vector<float>& values,
                                                 std::vector<uint16_t>& halves)
{
    for (int i = 0; i < kFloats; ++i)
        halves[size_t(i)] = uint16_t(_cvtss_sh(values[size_t(i)], _MM_FROUND_TO_ZERO));
}

void HalfF16C(benchmark::State& state)
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // __get_cpuid returns 0 when leaf 1 is not available, and the feature bit is reported in ecx.
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || !(ecx & bit_F16C))
    {
        state.SkipWithError("no F16C on this processor");
        return;
    }
    const std::vector<float> values = Floats();
    std::vector<uint16_t> halves(kFloats);
    for (auto _ : state)
    {
        ConvertF16C(values, halves);
        benchmark::DoNotOptimize(halves.data());
    }
    state.SetItemsProcessed(state.iterations() * kFloats);
}
BENCHMARK(HalfF16C);

// A layout that spawns its capacity in one burst, with a random size curve to read over life.
struct SLayoutScene
{
    SLayoutScene()
    {
        layout.m_propEmissionRate = ParticleDynamicProperty(float(kParticles));
        layout.m_propEmissionTime = ParticleDynamicProperty(0.0f);
        layout.m_propLifetime = ParticleDynamicProperty(1.0f);
        layout.m_eEmitterShape = ParticleSystemLayout::EMITTER_SPHERE;
        layout.m_fSphereRadius = 2.0f;
        layout.m_propSpeed = ParticleDynamicProperty(3.0f);
        layout.m_propSpreadAngle = ParticleDynamicProperty(0.4f);
        layout.m_speedFactors.Add(ParticleDynamicProperty(1.0f));
        curve.m_eType = ParticleDynamicProperty::RandomLinearKeys;
        for (const float key : {0.0f, 1.0f, 2.0f, 1.0f, 0.0f, 0.5f})
            curve.m_keys.Add(key);
        // The bytes per particle depend on the array shape of the layout, so the block is sized
        // only after the properties above are set.
        block.resize(size_t(kParticles) * ParticleArrays::GetBytesPerParticle(layout.GetArrayShape()));
    }
    ParticleSystemLayout layout;
    ParticleDynamicProperty curve;
    std::vector<unsigned char> block;
};

void SpawnArrays(benchmark::State& state)
{
    SLayoutScene scene;
    // The arrays are laid over the scene's block, which must not be resized while they are in use.
    ParticleArrays arrays(scene.block.data(), kParticles, scene.layout.GetArrayShape());
    ParticleLayoutInstance instance;
    // SpawnStructures starts from the same seed, so both runs are repeatable.
    ParticleRandom::Seed(1);
    for (auto _ : state)
    {
        scene.layout.SpawnParticles(instance, arrays, 0, kParticles, 1);
        benchmark::DoNotOptimize(scene.block.data());
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(SpawnArrays);

// The same particle as one structure.
struct SParticle
{
    float position[3];
    float spin;
    uint16_t size[3];
    uint16_t scale;
    float velocity[3];
    float age;
    float life;
    float scratch;
    // A half like the sizes, as EvaluateWithHalf takes the random factor in that form.
    uint16_t factorRandom;
};

void SpawnStructures(benchmark::State& state)
{
    SLayoutScene scene;
    const ParticleSystemLayout& l = scene.layout;
    std::vector<SParticle> particles(kParticles);
    ParticleRandom::Seed(1);
    for (auto _ : state)
    {
        for (SParticle& p : particles)
        {
            // u is the angle around the sphere and v the elevation. Draws of 0.25 and 0.5 give u =
            // 1.571 and v = 0, so the point is about (0, 1, 0) times the radius of 2, added to the
            // emitter offset.
            const float u = ParticleRandom::Draw() * 6.2831853f;
            const float v = (ParticleRandom::Draw() - 0.5f) * 3.1415927f;
            const Common::Vector3 at =
                l.m_vEmitterOffset +
                Common::Vector3{std::cos(u) * std::cos(v), std::sin(u) * std::cos(v), std::sin(v)} *
                    l.m_fSphereRadius;
            std::memcpy(p.position, &at, sizeof(p.position));
            // The floor keeps the life above zero, so age divided by life stays defined.
            p.life = std::max(l.m_propLifetime.Evaluate(0.0f), 1e-8f);
            const float size = l.m_propSizeX.Evaluate(0.0f) * l.m_propSize.Evaluate(0.0f);
            p.size[0] = p.size[1] = p.size[2] = Common::FloatToHalf(size);
            p.scale = Common::FloatToHalf(1.0f);
            p.age = 0.0f;
            p.spin = 0.0f;
            const float spread = l.m_propSpreadAngle.Evaluate(0.0f);
            // The direction is first tilted by the spread angle, then turned by a random angle
            // about the untilted direction. The velocities therefore lie on a cone around
            // m_vDirection.
            Common::Vector3 d =
                Common::Quaternion::FromAxisAngle(spread, l.m_vSpreadAxis).RotateVector(l.m_vDirection);
            d = Common::Quaternion::FromAxisAngle(ParticleRandom::Draw() * 6.2831853f, l.m_vDirection)
                    .RotateVector(d);
            const Common::Vector3 velocity = d * l.m_propSpeed.Evaluate(0.0f);
            std::memcpy(p.velocity, &velocity, sizeof(p.velocity));
            p.factorRandom = Common::FloatToHalf(ParticleRandom::Draw());
        }
        benchmark::DoNotOptimize(particles.data());
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(SpawnStructures);

void OverLifeArrays(benchmark::State& state)
{
    SLayoutScene scene;
    ParticleArrays arrays(scene.block.data(), kParticles, scene.layout.GetArrayShape());
    ParticleLayoutInstance instance;
    scene.layout.SpawnParticles(instance, arrays, 0, kParticles, 1);
    // Freshly spawned particles would all be read at one point of the curve, so the ages are
    // spread evenly: particle 512 of 1024 gets 0.5.
    for (uint32_t i = 0; i < kParticles; ++i)
        arrays.SetFloat(ParticleArrays::ARRAY_MOTION, i, ParticleArrays::kMotionAge, float(i) / kParticles);
    for (auto _ : state)
    {
        scene.curve.EvaluateOverLife(arrays, kParticles, 1, arrays.At(ParticleArrays::ARRAY_FACTORS, 0), 2);
        benchmark::DoNotOptimize(scene.block.data());
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(OverLifeArrays);

void OverLifeStructures(benchmark::State& state)
{
    SLayoutScene scene;
    std::vector<SParticle> particles(kParticles);
    // Only the fields the curve needs are filled. With a life of 1 the age is also the position on
    // the curve, and the random factor cycles through 0, 1/7 and on to 6/7.
    for (uint32_t i = 0; i < kParticles; ++i)
    {
        particles[i].age = float(i) / kParticles;
        particles[i].life = 1.0f;
        particles[i].factorRandom = Common::FloatToHalf(float(i % 7) / 7.0f);
    }
    for (auto _ : state)
    {
        // The result is stored in the particle itself, so the loop pays for the structure's full
        // stride on reading and writing.
        for (SParticle& p : particles)
            p.scratch = scene.curve.EvaluateWithHalf(p.age / p.life, p.factorRandom);
        benchmark::DoNotOptimize(particles.data());
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(OverLifeStructures);
} // namespace

BENCHMARK_MAIN();
