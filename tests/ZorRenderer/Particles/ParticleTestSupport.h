// What the particle tests share: a layout's payload written and read through the serializer,
// and an instance run through the emitter's steps in the draw's order over a block the test owns.
#pragma once

#include <cstdint>
#include <vector>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "ZorRenderer/Particles/ParticleSystemLayout.h"

namespace ParticleTest
{
using Bytes = std::vector<uint8_t>;

inline Bytes WritePayload(ZorRenderer::ParticleSystemLayout& layout, int32_t swap = 0)
{
    ZorRenderer::IOSTreamMemory stream;
    stream.OpenWrite(nullptr);
    ZorRenderer::SerializationManager manager;
    if (!manager.SerializeRoot(layout, &stream, 0, swap))
        return {};
    stream.SwitchToReading();
    Bytes bytes(size_t(stream.GetSize()));
    if (!bytes.empty())
        stream.Read(bytes.data(), uint32_t(bytes.size()));
    return bytes;
}

inline bool ReadPayload(Bytes bytes, ZorRenderer::ParticleSystemLayout& layout, int32_t swap = 0)
{
    ZorRenderer::IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
    ZorRenderer::SerializationManager manager;
    return manager.SerializeRoot(layout, &stream, 0, swap);
}

// One instance of a layout stepped as the draw steps it: life, emission, phase.
class LifeRun
{
public:
    explicit LifeRun(ZorRenderer::ParticleSystemLayout& layout, int32_t key = 1)
        : m_layout(layout), m_key(key), m_capacity(layout.GetMaxQuantity()),
          m_block(size_t(m_capacity) *
                      ZorRenderer::ParticleArrays::GetBytesPerParticle(layout.GetArrayShape()),
                  0)
    {
        m_layout.FindOrAddInstance(key);
    }

    ZorRenderer::ParticleLayoutInstance& Instance() { return *m_layout.GetInstance(m_key); }
    ZorRenderer::ParticleArrays Arrays()
    {
        return ZorRenderer::ParticleArrays(m_block.data(), m_capacity, m_layout.GetArrayShape());
    }
    // One frame; the particles it created.
    uint32_t Step(float dt)
    {
        ZorRenderer::ParticleLayoutInstance& instance = Instance();
        if (!m_layout.UpdateInstanceLife(instance, dt, m_position, m_rotation, m_live))
            return 0;
        ZorRenderer::ParticleArrays arrays = Arrays();
        const uint32_t made = m_layout.EmitParticles(instance, arrays, m_live, dt, m_position);
        m_layout.AdvancePhase(instance, dt);
        return made;
    }
    uint32_t Live() const { return m_live; }
    void SetLive(uint32_t live) { m_live = live; }

private:
    ZorRenderer::ParticleSystemLayout& m_layout;
    int32_t m_key;
    uint32_t m_capacity;
    std::vector<unsigned char> m_block;
    uint32_t m_live = 0;
    Common::FixedVector3 m_position;
    Common::Quaternion m_rotation;
};
} // namespace ParticleTest
