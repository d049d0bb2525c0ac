// Fuzz target of the particle layout's payload reader: the first byte picks the byte order, the
// rest is the payload. Any bytes give a layout or a clean failure; a layout read has a capacity of
// at most 1024, and thirty emission updates over a block of that capacity, guarded on both sides,
// write nothing outside it and never hold more particles than it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "ZorRenderer/Particles/ParticleRandom.h"
#include "ZorRenderer/Particles/ParticleSystemLayout.h"
#include "fuzz/FuzzSupport.h"

namespace
{
using namespace ZorRenderer;

// A block is laid out as 64 guard bytes, the particle arrays, then 64 more guard bytes. The whole
// of it starts as 0xA5, so a guard byte that reads differently after the updates shows a write
// that left the arrays.
constexpr size_t kGuard = 64;
constexpr uint8_t kGuardByte = 0xA5;

// Gives the payload with its order byte in front, which is the input form the fuzz entry point
// takes apart: a 300-byte payload makes a 301-byte seed whose first byte is 0 or 1.
std::vector<uint8_t> Write(ParticleSystemLayout& layout, uint8_t swap)
{
    IOSTreamMemory stream;
    stream.OpenWrite(nullptr);
    SerializationManager manager;
    if (!manager.SerializeRoot(layout, &stream, 0, swap))
        std::abort();
    stream.SwitchToReading();
    // Filling the vector with swap sets byte 0; the read that follows overwrites everything after
    // it.
    std::vector<uint8_t> bytes(size_t(stream.GetSize()) + 1, swap);
    stream.Read(bytes.data() + 1, uint32_t(bytes.size() - 1));
    return bytes;
}

// Every array present: strips, colours, uv, speed factors, vortices, spin, frames, orientation,
// sizes over life, with colliders, rotators, attractors and oscillators.
void SetEveryOption(ParticleSystemLayout& layout)
{
    layout.m_bStrips = true;
    layout.m_iStripPoints = 3;
    layout.m_bTextureAnimation = true;
    layout.m_bRandomStartFrame = true;
    layout.m_iAtlasColumns = 4;
    layout.m_bRotation = true;
    layout.m_bOrientation = true;
    layout.m_bSizeOverLife = true;
    layout.m_bEmitByDistance = false;
    layout.m_eEmitterShape = ParticleSystemLayout::EMITTER_SPHERE;
    layout.m_fSphereRadius = 3.0f;
    layout.m_propEmissionRate.m_eType = ParticleDynamicProperty::RandomSplineKeys;
    // Twelve floats in rows of three, the first of each row rising from -0.5 to 1.5. The 12.0f set
    // as m_fB below equals the largest value among them.
    for (const float key : {-0.5f, 5.0f, 9.0f, 0.0f, 6.0f, 10.0f, 1.0f, 8.0f, 12.0f, 1.5f, 8.0f, 12.0f})
        layout.m_propEmissionRate.m_keys.Add(key);
    layout.m_propEmissionRate.m_fB = 12.0f;
    layout.m_propSpreadAngle = ParticleDynamicProperty(0.5f);
    layout.m_colourKeyTimes.Add(0.0f);
    // One key takes four entries here, so the single key time above goes with four channel values.
    for (const int32_t channel : {255, 10, 20, 30})
        layout.m_colourKeys.Add(channel);
    layout.m_speedFactors.Add(ParticleDynamicProperty(1.0f));
    // Vortices, oscillators and attractors are each spread over parallel arrays, so every array of
    // a group gets the same number of entries, here one.
    layout.m_vortexCentres.Add({1.0f, 0.0f, 0.0f});
    layout.m_vortexAxes.Add({0.0f, 0.0f, 1.0f});
    layout.m_vortexSpeeds.Add(ParticleDynamicProperty(2.0f));
    layout.m_oscillatorVectors.Add({0.0f, 1.0f, 0.0f});
    layout.m_oscillatorLow.Add(1.0f);
    layout.m_oscillatorHigh.Add(2.0f);
    layout.m_attractorPoints.Add({0.0f, 0.0f, 5.0f});
    layout.m_attractorStrengths.Add(3.0f);
    layout.m_sphereColliders.Add({{0.0f, 0.0f, 0.0f}, 0.5f, PARTICLE_BOUNCE, 4.0f});
    layout.m_boxColliders.Add({{0.0f, 0.0f, 0.0f}, 0.5f, PARTICLE_SLIDE, {1.0f, 1.0f, 1.0f}});
    layout.m_planeColliders.Add({{0.0f, 0.0f, 0.0f}, 0.5f, PARTICLE_STOP, {0.0f, 0.0f, 1.0f}});
    stGeometryRotator rotator;
    rotator.m_speed = ParticleDynamicProperty(1.0f);
    rotator.m_vAxis = {0.0f, 0.0f, 1.0f};
    layout.m_rotators.Add(rotator);
}

void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    // Two layouts in two byte orders make four seeds, from default-little.layout to
    // every-option-big.layout.
    for (const uint8_t swap : {uint8_t(0), uint8_t(1)})
    {
        const char* order = swap ? "big" : "little";
        ParticleSystemLayout defaults;
        seeds.Add(std::string("default-") + order + ".layout", Write(defaults, swap));
        ParticleSystemLayout every;
        SetEveryOption(every);
        seeds.Add(std::string("every-option-") + order + ".layout", Write(every, swap));
    }
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input has no order byte, and both data + 1 and data[0] below need one. A single
    // byte is enough and gives an empty payload.
    if (size == 0)
        return 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
    ParticleSystemLayout layout;
    SerializationManager manager;
    // Only the lowest bit of the first byte counts, so 0 and 2 pick the same order and 255 picks
    // the other.
    if (!manager.SerializeRoot(layout, &stream, 0, data[0] & 1))
        return 0;
    // Checked before the capacity sizes the block, so a bad value stops here and not in a huge
    // allocation.
    const uint32_t capacity = layout.GetMaxQuantity();
    if (capacity > ParticleSystemLayout::kMaxCapacity)
        std::abort();
    // Widened to size_t before multiplying, so the product is not cut to 32 bits.
    const size_t blockBytes = size_t(capacity) * ParticleArrays::GetBytesPerParticle(layout.GetArrayShape());
    std::vector<unsigned char> block(blockBytes + 2 * kGuard, kGuardByte);
    ParticleArrays arrays(block.data() + kGuard, capacity, layout.GetArrayShape());
    // The same seed for every input, so a failing input draws the same random numbers when it is
    // run again.
    ParticleRandom::Seed(1);
    ParticleLayoutInstance& instance = layout.FindOrAddInstance(3);
    const Common::FixedVector3 position = Common::FixedVector3::FromVector3({10.0f, 0.0f, 0.0f});
    const Common::Quaternion rotation;
    uint32_t live = 0;
    // Thirty steps of 1/30 make one simulated second. The live count carries over from step to
    // step, and is compared with the capacity even after a step that emitted nothing.
    for (int update = 0; update < 30; ++update)
    {
        if (layout.UpdateInstanceLife(instance, 1.0f / 30.0f, position, rotation, live))
        {
            layout.EmitParticles(instance, arrays, live, 1.0f / 30.0f, position);
            layout.AdvancePhase(instance, 1.0f / 30.0f);
        }
        if (live > capacity)
            std::abort();
    }
    // With 1000 block bytes the front guard is bytes 0 to 63 and the back guard 1064 to 1127. At
    // capacity 0 the two guards touch.
    for (size_t i = 0; i < kGuard; ++i)
        if (block[i] != kGuardByte || block[kGuard + blockBytes + i] != kGuardByte)
            std::abort();
    return 0;
}
