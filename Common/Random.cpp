// CRandom: seeding, vector regeneration and draws.
#include "Common/Random.h"

#include <cstring>
#include <new>

#include "Common/Assert.h"
#include "Common/Memory.h"
#include "Common/Serialization/SerializationManager.h"

namespace Common
{
// AlignedFree takes the address of a pointer, so the block goes through a local one.
void CRandom::FreeAligned::operator()(uint32_t* block) const
{
    void* pointer = block;
    AlignedFree(&pointer);
}

CRandom::CRandom()
{
    void* block = AlignedMalloc(kWords * sizeof(uint32_t), 16, __FILE__, __LINE__);
    if (!block)
        throw std::bad_alloc();
    // An unseeded generator draws zeros rather than whatever the memory held.
    std::memset(block, 0, kWords * sizeof(uint32_t));
    m_pState.reset(static_cast<uint32_t*>(block));
}

void CRandom::Seed(uint32_t seed)
{
    Sfmt::SeedState(m_pState.get(), seed, kParity);
    // A position at the end marks every word as drawn, so the next Rand32 regenerates before it
    // returns anything.
    m_iIndex = kWords;
    m_uSeed = seed;
}

void CRandom::SerializeState(ZorRenderer::Serializer& s)
{
    uint32_t seed = m_uSeed;
    int32_t index = m_iIndex;
    // Reading goes into copies, so a failed or rejected read leaves the live state, position and
    // seed untouched. Writing uses the same copies as its source.
    uint32_t words[kWords];
    std::memcpy(words, m_pState.get(), sizeof(words));
    s.SerializeUInt(&seed);
    s.SerializeInteger(&index);
    s.GetManager().TransferValues(words, kWords);
    if (!s.IsReading() || s.HasFailed())
        return;
    // kWords itself is valid: it is the position after Seed, or once the last word was drawn.
    if (index < 0 || index > kWords)
    {
        s.Fail("a generator position beyond its words");
        return;
    }
    std::memcpy(m_pState.get(), words, sizeof(words));
    m_iIndex = index;
    m_uSeed = seed;
}

void CRandom::GenerateAll()
{
    Sfmt::GenerateVector(m_pState.get());
}

uint32_t CRandom::Rand32()
{
    if (m_iIndex >= kWords)
    {
        GenerateAll();
        m_iIndex = 0;
    }
    return m_pState.get()[m_iIndex++];
}

uint32_t CRandom::Rand32Range(uint32_t max, uint32_t min)
{
    if (max < min)
        ShowAssert("rand32 range invalid, returning min");
    // Equal or reversed bounds consume no word, so such a call does not advance the sequence that
    // later draws depend on.
    if (max <= min)
        return min;
    const uint32_t word = Rand32();
    // Both ends are included: min 5 and max 14 give a span of 10, and the word 27 yields 5 + 7 =
    // 12. For 0 to 0xFFFFFFFF the sum wraps to 0.
    const uint32_t span = max - min + 1;
    // The full 32-bit range has no span that fits: every word is in range.
    if (span == 0)
        return word;
    return min + word % span;
}
} // namespace Common
