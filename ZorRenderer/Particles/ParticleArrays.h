// ParticleArrays: the particles of one instance as consecutive arrays in one block, one array
// per attribute, each as long as the capacity; array j starts at capacity x the bytes per
// particle of the arrays before it. Odd speed-factor counts leave the later arrays on 2-byte
// boundaries, so every value is read and written by copy.
#pragma once

#include <cstdint>
#include <cstring>

#include "Common/Math/Vector3.h"

namespace ZorRenderer
{
class ParticleArrays
{
public:
    enum EArray
    {
        ARRAY_VERTEX,      // position, spin angle, sizes x y z and global scale (halves)
        ARRAY_COLOUR,      // packed colour
        ARRAY_UV,          // u and v offsets (halves)
        ARRAY_STRIP,       // next point, point index, vector to the next point, oscillator value
        ARRAY_FACTORS,     // one random half per speed factor
        ARRAY_VORTEX,      // vortex origin offset
        ARRAY_SPIN,        // spin factor and random (halves)
        ARRAY_FRAME,       // atlas frame and random (halves)
        ARRAY_ORIENTATION, // rotation rows, quaternion, random (half), 2 bytes unused
        ARRAY_SIZE,        // spawn sizes and their curve randoms (halves)
        ARRAY_MOTION,      // velocity, age, life, scratch value
        ARRAY_COUNT
    };

    // Byte offsets inside a particle's entry of each array.
    static constexpr uint32_t kVertexSpin = 12;
    static constexpr uint32_t kVertexSizes = 16;
    static constexpr uint32_t kVertexScale = 22;
    static constexpr uint32_t kMotionAge = 12;
    static constexpr uint32_t kMotionLife = 16;
    static constexpr uint32_t kMotionScratch = 20;
    static constexpr uint32_t kOrientationQuaternion = 36;
    static constexpr uint32_t kOrientationRandom = 52;
    static constexpr uint32_t kSizeRandoms = 6;

    // Which arrays are present.
    struct SShape
    {
        bool colour = false;
        bool uv = false;
        bool strip = false;
        uint32_t factors = 0;
        bool vortex = false;
        bool spin = false;
        bool frame = false;
        bool orientation = false;
        bool size = false;
    };

    // Bytes one particle of the array takes (0 when absent).
    static uint32_t GetEntryBytes(const SShape& shape, EArray array);
    static uint32_t GetBytesPerParticle(const SShape& shape);

    ParticleArrays(unsigned char* block, uint32_t capacity, const SShape& shape);

    uint32_t GetCapacity() const { return m_capacity; }
    uint32_t GetBytesPerParticle() const { return m_bytesPerParticle; }
    bool Has(EArray array) const { return m_entryBytes[array] != 0; }
    uint32_t GetEntryBytes(EArray array) const { return m_entryBytes[array]; }
    // Where the array starts in the block.
    uint64_t GetOffset(EArray array) const { return m_offsets[array]; }
    // The entry of particle index in the array; null when the array is absent.
    unsigned char* At(EArray array, uint32_t index) const;

    float GetFloat(EArray array, uint32_t index, uint32_t offset) const;
    void SetFloat(EArray array, uint32_t index, uint32_t offset, float value) const;
    uint16_t GetHalf(EArray array, uint32_t index, uint32_t offset) const;
    void SetHalf(EArray array, uint32_t index, uint32_t offset, uint16_t value) const;
    // A float stored as a half.
    void SetHalfOf(EArray array, uint32_t index, uint32_t offset, float value) const;
    float GetHalfAsFloat(EArray array, uint32_t index, uint32_t offset) const;
    Common::Vector3 GetVector(EArray array, uint32_t index, uint32_t offset) const;
    void SetVector(EArray array, uint32_t index, uint32_t offset, const Common::Vector3& value) const;

private:
    unsigned char* m_pBlock;
    uint32_t m_capacity;
    uint32_t m_bytesPerParticle = 0;
    uint32_t m_entryBytes[ARRAY_COUNT] = {};
    uint64_t m_offsets[ARRAY_COUNT] = {};
};
} // namespace ZorRenderer
