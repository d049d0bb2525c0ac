// The SFMT-19937 recursion: seeding, period certification and the two regenerations.
#include "Common/Sfmt.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Common::Sfmt
{
namespace
{
// Flips one bit when the state would fall into a short period.
void CertifyPeriod(uint32_t* state, const Parity& parity)
{
    // Certification wants an odd number of set bits in the first four words masked by parity. XOR
    // keeps that oddness while merging the four lanes into one word.
    uint32_t inner = 0;
    for (int i = 0; i < 4; ++i)
        inner ^= state[i] & parity[i];
    // Folding by 16, 8, 4, 2 and 1 gathers the parity of all 32 bits in bit 0: 0b0110 has two set
    // bits and ends with bit 0 clear.
    for (int shift = 16; shift > 0; shift >>= 1)
        inner ^= inner >> shift;
    if (inner & 1)
        return;
    for (int i = 0; i < 4; ++i)
    {
        // The shift out of bit 31 gives zero, which ends the scan of this word.
        for (uint32_t bit = 1; bit != 0; bit <<= 1)
        {
            if (parity[i] & bit)
            {
                // Flipping one state bit under a set parity bit turns the even count odd, so a
                // single flip is enough.
                state[i] ^= bit;
                return;
            }
        }
    }
}

// Lane u[0] holds the least significant 32 bits of the 128-bit value, the order the SSE2 version
// sees in memory.
struct Block
{
    uint32_t u[4];
};

uint64_t High(const Block& b)
{
    return (uint64_t(b.u[3]) << 32) | b.u[2];
}

uint64_t Low(const Block& b)
{
    return (uint64_t(b.u[1]) << 32) | b.u[0];
}

Block FromHalves(uint64_t high, uint64_t low)
{
    return {{uint32_t(low), uint32_t(low >> 32), uint32_t(high), uint32_t(high >> 32)}};
}

// Valid for 1 to 7 bytes: with 0 or 8, one of the 64-bit shifts would be by 64, which is
// undefined. For 1 byte, the top byte of the low half becomes the bottom byte of the high half.
Block ShiftLeft128(const Block& in, int bytes)
{
    const int bits = bytes * 8;
    return FromHalves((High(in) << bits) | (Low(in) >> (64 - bits)), Low(in) << bits);
}

Block ShiftRight128(const Block& in, int bytes)
{
    const int bits = bytes * 8;
    return FromHalves(High(in) >> bits, (Low(in) >> bits) | (High(in) << (64 - bits)));
}

// Combines block a, the block b further on and the two blocks before a (r1 the older, r2 the
// newer). The shifts of a and r1 cross lanes; those of b and r2 stay within each lane.
Block Recursion(const Block& a, const Block& b, const Block& r1, const Block& r2)
{
    const Block x = ShiftLeft128(a, kSl2);
    const Block y = ShiftRight128(r1, kSr2);
    Block result;
    for (int k = 0; k < 4; ++k)
        result.u[k] = a.u[k] ^ x.u[k] ^ ((b.u[k] >> kSr1) & kMask[k]) ^ y.u[k] ^ (r2.u[k] << kSl1);
    return result;
}

Block LoadBlock(const uint32_t* state, int index)
{
    const uint32_t* p = state + index * 4;
    return {{p[0], p[1], p[2], p[3]}};
}

void StoreBlock(uint32_t* state, int index, const Block& block)
{
    uint32_t* p = state + index * 4;
    for (int k = 0; k < 4; ++k)
        p[k] = block.u[k];
}
} // namespace

void SeedState(uint32_t* state, uint32_t seed, const Parity& parity)
{
    state[0] = seed;
    // Unsigned arithmetic wraps modulo 2^32, as the recurrence needs. Seed 0 gives 0, then 1, then
    // 2 + 1812433253 = 1812433255.
    for (uint32_t i = 1; i < uint32_t(kWords); ++i)
        state[i] = i + 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30));
    // Comes after the fill, since it tests and may change one of the first four words; the words
    // derived from them stay as they are.
    CertifyPeriod(state, parity);
}

void GenerateScalar(uint32_t* state)
{
    // The state is circular: the last two blocks of the previous pass precede block 0.
    Block r1 = LoadBlock(state, kBlocks - 2);
    Block r2 = LoadBlock(state, kBlocks - 1);
    for (int i = 0; i < kBlocks; ++i)
    {
        // Blocks from 34 on read b from blocks already renewed in this pass.
        const Block next = Recursion(LoadBlock(state, i), LoadBlock(state, (i + kPos1) % kBlocks), r1, r2);
        StoreBlock(state, i, next);
        r1 = r2;
        r2 = next;
    }
}

#if defined(__SSE2__)
void GenerateVector(uint32_t* state)
{
    __m128i* blocks = reinterpret_cast<__m128i*>(state);
    // _mm_set_epi32 takes the highest lane first, so the reversed order puts kMask[0] in the
    // lowest lane.
    const __m128i mask = _mm_set_epi32(int(kMask[3]), int(kMask[2]), int(kMask[1]), int(kMask[0]));
    __m128i r1 = _mm_load_si128(blocks + kBlocks - 2);
    __m128i r2 = _mm_load_si128(blocks + kBlocks - 1);
    for (int i = 0; i < kBlocks; ++i)
    {
        const __m128i a = _mm_load_si128(blocks + i);
        // The same wrap as the scalar modulo: i = 33 reads block 155, i = 34 reads block 0.
        const __m128i b = _mm_load_si128(blocks + (i < kBlocks - kPos1 ? i + kPos1 : i + kPos1 - kBlocks));
        // The si128 shifts count bytes over the whole register, the epi32 shifts count bits in
        // each lane; kSr2 and kSl2 belong to the first kind.
        __m128i z = _mm_srli_si128(r1, kSr2);
        z = _mm_xor_si128(z, a);
        z = _mm_xor_si128(z, _mm_slli_epi32(r2, kSl1));
        z = _mm_xor_si128(z, _mm_slli_si128(a, kSl2));
        z = _mm_xor_si128(z, _mm_and_si128(_mm_srli_epi32(b, kSr1), mask));
        _mm_store_si128(blocks + i, z);
        r1 = r2;
        r2 = z;
    }
}
#else
void GenerateVector(uint32_t* state)
{
    GenerateScalar(state);
}
#endif
} // namespace Common::Sfmt
