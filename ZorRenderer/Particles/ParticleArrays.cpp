// ParticleArrays: the offsets of the arrays and the copying accessors.
#include "ZorRenderer/Particles/ParticleArrays.h"

#include "Common/Math/HalfFloat.h"

namespace ZorRenderer
{
// Gives the entry size that the layout and the accessors' bounds are built on, so it must agree
// with the offsets in the header. A vertex is 12 bytes of position, 4 of spin, 6 of sizes and 2 of
// scale.
uint32_t ParticleArrays::GetEntryBytes(const SShape& shape, EArray array)
{
    switch (array)
    {
    case ARRAY_VERTEX:
        return 24;
    case ARRAY_COLOUR:
        return shape.colour ? 4 : 0;
    case ARRAY_UV:
        return shape.uv ? 4 : 0;
    case ARRAY_STRIP:
        return shape.strip ? 32 : 0;
    case ARRAY_FACTORS:
        // Three factors take 6 bytes, so with a capacity of 5 this array is 30 bytes long and the
        // next one may start off a 4-byte boundary.
        return 2 * shape.factors;
    case ARRAY_VORTEX:
        return shape.vortex ? 12 : 0;
    case ARRAY_SPIN:
        return shape.spin ? 4 : 0;
    case ARRAY_FRAME:
        return shape.frame ? 4 : 0;
    case ARRAY_ORIENTATION:
        return shape.orientation ? 56 : 0;
    case ARRAY_SIZE:
        return shape.size ? 12 : 0;
    case ARRAY_MOTION:
        return 24;
    case ARRAY_COUNT:
        break;
    }
    return 0;
}

uint32_t ParticleArrays::GetBytesPerParticle(const SShape& shape)
{
    uint32_t bytes = 0;
    for (int array = 0; array < ARRAY_COUNT; ++array)
        bytes += GetEntryBytes(shape, EArray(array));
    return bytes;
}

// The block must hold capacity times GetBytesPerParticle bytes and is not freed here.
ParticleArrays::ParticleArrays(unsigned char* block, uint32_t capacity, const SShape& shape)
    : m_pBlock(block), m_capacity(capacity)
{
    for (int array = 0; array < ARRAY_COUNT; ++array)
    {
        m_entryBytes[array] = GetEntryBytes(shape, EArray(array));
        // The running sum is the bytes per particle of the arrays before this one. With capacity
        // 100, colour and uv, the arrays start at 0, 2400, 2800 and, for motion, 3200. Widening
        // first keeps the product from overflowing 32 bits.
        m_offsets[array] = uint64_t(capacity) * m_bytesPerParticle;
        m_bytesPerParticle += m_entryBytes[array];
    }
}

// Null for a missing block, an absent array or an index past the capacity; the accessors below
// rely on this check.
unsigned char* ParticleArrays::At(EArray array, uint32_t index) const
{
    if (!m_pBlock || m_entryBytes[array] == 0 || index >= m_capacity)
        return nullptr;
    return m_pBlock + m_offsets[array] + uint64_t(index) * m_entryBytes[array];
}

// Returns 0 if there is no entry or the four bytes would run past it: in a motion entry offset 20
// fits, 22 does not.
float ParticleArrays::GetFloat(EArray array, uint32_t index, uint32_t offset) const
{
    float value = 0.0f;
    if (const unsigned char* entry = At(array, index); entry && offset + 4 <= m_entryBytes[array])
        std::memcpy(&value, entry + offset, 4);
    return value;
}

// A write that does not fit the entry is dropped without notice.
void ParticleArrays::SetFloat(EArray array, uint32_t index, uint32_t offset, float value) const
{
    if (unsigned char* entry = At(array, index); entry && offset + 4 <= m_entryBytes[array])
        std::memcpy(entry + offset, &value, 4);
}

uint16_t ParticleArrays::GetHalf(EArray array, uint32_t index, uint32_t offset) const
{
    uint16_t value = 0;
    if (const unsigned char* entry = At(array, index); entry && offset + 2 <= m_entryBytes[array])
        std::memcpy(&value, entry + offset, 2);
    return value;
}

void ParticleArrays::SetHalf(EArray array, uint32_t index, uint32_t offset, uint16_t value) const
{
    if (unsigned char* entry = At(array, index); entry && offset + 2 <= m_entryBytes[array])
        std::memcpy(entry + offset, &value, 2);
}

void ParticleArrays::SetHalfOf(EArray array, uint32_t index, uint32_t offset, float value) const
{
    SetHalf(array, index, offset, Common::FloatToHalf(value));
}

float ParticleArrays::GetHalfAsFloat(EArray array, uint32_t index, uint32_t offset) const
{
    return Common::HalfToFloat(GetHalf(array, index, offset));
}

// Each component is checked on its own: at offset 16 of a motion entry x and y are read, and z is
// 0.
Common::Vector3 ParticleArrays::GetVector(EArray array, uint32_t index, uint32_t offset) const
{
    return {GetFloat(array, index, offset), GetFloat(array, index, offset + 4),
            GetFloat(array, index, offset + 8)};
}

void ParticleArrays::SetVector(EArray array, uint32_t index, uint32_t offset,
                               const Common::Vector3& value) const
{
    SetFloat(array, index, offset, value.x);
    SetFloat(array, index, offset + 4, value.y);
    SetFloat(array, index, offset + 8, value.z);
}
} // namespace ZorRenderer
