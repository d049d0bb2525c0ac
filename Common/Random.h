// CRandom: an SFMT-19937 generator whose state is regenerated 156 vector blocks at a time.
// The game generator draws everything that changes the world, so all peers of a match must
// seed it alike and draw from it in the same order; the interface generator draws visuals.
#pragma once

#include <cstdint>
#include <memory>

#include "Common/Sfmt.h"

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

    // Fills the state from the seed; the next draw regenerates it.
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

private:
    struct FreeAligned
    {
        void operator()(uint32_t* block) const;
    };

    std::unique_ptr<uint32_t, FreeAligned> m_pState;
    int m_iIndex = 0;
};
} // namespace Common
