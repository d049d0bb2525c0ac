// CRandom: an SFMT-19937 generator whose state is regenerated 156 vector blocks at a time.
// The game generator draws everything that changes the world, so all peers of a match must
// seed it alike and draw from it in the same order; the interface generator draws visuals.
#pragma once

#include <cstdint>
#include <memory>

#include "Common/Sfmt.h"

namespace ZorRenderer
{
class Serializer;
}

namespace Common
{
class CRandom
{
public:
    static constexpr int kWords = Sfmt::kWords;
    static constexpr uint32_t kParity[4] = {1u, 0u, 0u, 0xc98e126au};

    // Allocates the aligned state (std::bad_alloc when that fails); unseeded, index 0.
    CRandom();
    ~CRandom() = default;
    CRandom(const CRandom&) = delete;
    CRandom& operator=(const CRandom&) = delete;

    // Fills the state from the seed, which it keeps; the next draw regenerates it.
    void Seed(uint32_t seed);
    // Regenerates all 624 words in place.
    void GenerateAll();
    // The next word, regenerating first when all were drawn.
    uint32_t Rand32();
    // A uniform word in [min, max]; max below min asserts; max at or below min returns min
    // without drawing.
    uint32_t Rand32Range(uint32_t max, uint32_t min);

    int GetIndex() const { return m_iIndex; }
    const uint32_t* GetState() const { return m_pState.get(); }
    // The last seed given (0 before the first).
    uint32_t GetSeed() const { return m_uSeed; }

    // Writes or reads the whole generator: the seed, the position and the 624 words. A read
    // takes effect at once when it is whole and its position lies in 0..624; otherwise the run
    // fails and the generator stays as it was.
    void SerializeState(ZorRenderer::Serializer& s);

private:
    struct FreeAligned
    {
        void operator()(uint32_t* block) const;
    };

    std::unique_ptr<uint32_t, FreeAligned> m_pState;
    int m_iIndex = 0;
    uint32_t m_uSeed = 0;
};
} // namespace Common
