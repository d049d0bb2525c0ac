#include "Common/Crc32.h"

#include <array>
#include <cstring>

#include "Common/System/ComputerInfo.h"
#include "Common/Utils/ByteOrder.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#include <wmmintrin.h>
#define VORLUND_CRC_FOLDING 1
#else
#define VORLUND_CRC_FOLDING 0
#endif

namespace Common
{
namespace
{
using Table = std::array<std::array<uint32_t, 256>, 16>;

// Slice 0 is the published table; slice k advances a byte through k further zero bytes,
// so sixteen bytes are folded per round with one lookup each.
constexpr Table MakeTables()
{
    Table tables{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t value = i;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1u) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        tables[0][i] = value;
    }
    for (uint32_t i = 0; i < 256; ++i)
        for (int slice = 1; slice < 16; ++slice)
            tables[slice][i] = (tables[slice - 1][i] >> 8) ^ tables[0][tables[slice - 1][i] & 0xFFu];
    return tables;
}

constexpr Table kTables = MakeTables();
static_assert(kTables[0][1] == 0x77073096u);

inline uint32_t Step(uint32_t crc, uint8_t byte)
{
    return (crc >> 8) ^ kTables[0][(crc ^ byte) & 0xFFu];
}

uint32_t RunText(uint32_t crc, const char* text)
{
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        crc = Step(crc, *p);
    return crc;
}

uint32_t LoadLittle32(const uint8_t* p)
{
    return LoadLittle<uint32_t>(p);
}

uint32_t RunTables(uint32_t crc, const uint8_t* p, size_t length)
{
    for (; length >= 16; length -= 16, p += 16)
    {
        const uint32_t a = LoadLittle32(p) ^ crc;
        const uint32_t b = LoadLittle32(p + 4);
        const uint32_t c = LoadLittle32(p + 8);
        const uint32_t d = LoadLittle32(p + 12);
        crc = kTables[15][a & 0xFF] ^ kTables[14][(a >> 8) & 0xFF] ^ kTables[13][(a >> 16) & 0xFF] ^
              kTables[12][a >> 24] ^ kTables[11][b & 0xFF] ^ kTables[10][(b >> 8) & 0xFF] ^
              kTables[9][(b >> 16) & 0xFF] ^ kTables[8][b >> 24] ^ kTables[7][c & 0xFF] ^
              kTables[6][(c >> 8) & 0xFF] ^ kTables[5][(c >> 16) & 0xFF] ^ kTables[4][c >> 24] ^
              kTables[3][d & 0xFF] ^ kTables[2][(d >> 8) & 0xFF] ^ kTables[1][(d >> 16) & 0xFF] ^
              kTables[0][d >> 24];
    }
    for (; length > 0; --length, ++p)
        crc = Step(crc, *p);
    return crc;
}

#if VORLUND_CRC_FOLDING
#define VORLUND_FOLDING_TARGET __attribute__((target("pclmul,sse2")))

// Below this the tables are as fast as setting up the folding.
constexpr size_t kFoldMinimum = 64;

VORLUND_FOLDING_TARGET inline __m128i Load(const uint8_t* at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// lane carried ahead by the constants (its low half times their low half, its high half times
// their high half), plus next.
VORLUND_FOLDING_TARGET inline __m128i Fold(__m128i lane, __m128i constants, __m128i next)
{
    const __m128i low = _mm_clmulepi64_si128(lane, constants, 0x00);
    const __m128i high = _mm_clmulepi64_si128(lane, constants, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

// Folds the register through length bytes (a multiple of 16, at least 64) with carry-less
// multiplication: four 128-bit lanes are carried 512 bits ahead at a time, merged into one,
// carried 128 bits at a time, and the last 128 bits are reduced to 32 with a Barrett step
// over the reflected polynomial. The constants are powers of x modulo the polynomial, bit
// reflected: x^(4*128+32), x^(4*128-32), x^(128+32), x^(128-32), x^64, and the polynomial
// with its Barrett quotient.
VORLUND_FOLDING_TARGET uint32_t RunFolding(uint32_t crc, const uint8_t* p, size_t length)
{
    const __m128i fourLanes = _mm_set_epi64x(0x1c6e41596ll, 0x154442bd4ll);
    const __m128i oneLane = _mm_set_epi64x(0x0ccaa009ell, 0x1751997d0ll);
    const __m128i last64 = _mm_set_epi64x(0, 0x163cd6124ll);
    const __m128i barrett = _mm_set_epi64x(0x1f7011641ll, 0x1db710641ll);
    const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);

    __m128i x1 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(int(crc)));
    __m128i x2 = Load(p + 16);
    __m128i x3 = Load(p + 32);
    __m128i x4 = Load(p + 48);
    p += 64;
    length -= 64;
    for (; length >= 64; length -= 64, p += 64)
    {
        x1 = Fold(x1, fourLanes, Load(p));
        x2 = Fold(x2, fourLanes, Load(p + 16));
        x3 = Fold(x3, fourLanes, Load(p + 32));
        x4 = Fold(x4, fourLanes, Load(p + 48));
    }
    x1 = Fold(x1, oneLane, x2);
    x1 = Fold(x1, oneLane, x3);
    x1 = Fold(x1, oneLane, x4);
    for (; length >= 16; length -= 16, p += 16)
        x1 = Fold(x1, oneLane, Load(p));

    // 128 bits to 64, with the 32 zero bits the register stands for appended.
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, oneLane, 0x10));
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 4), _mm_clmulepi64_si128(_mm_and_si128(x1, low32), last64, 0x00));
    // 64 bits to 32.
    __m128i t = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), barrett, 0x10), low32);
    t = _mm_clmulepi64_si128(t, barrett, 0x00);
    x1 = _mm_xor_si128(x1, t);
    return uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(x1, 4)));
}
#endif

bool FoldingAvailable()
{
#if VORLUND_CRC_FOLDING
    static const bool s_available = CComputerInfo::HasCarrylessMultiply();
    return s_available;
#else
    return false;
#endif
}
} // namespace

uint32_t Crc32TableEntry(uint8_t index)
{
    return kTables[0][index];
}

uint32_t Crc32Strings(const char* first, const char* second, uint32_t seed)
{
    if (!first)
        return 0;
    uint32_t crc = RunText(~seed, first);
    if (second)
        crc = RunText(crc, second);
    return ~crc;
}

uint32_t Crc32String(const char* text, uint32_t seed)
{
    return Crc32Strings(text, nullptr, seed);
}

uint32_t Crc32Bytes(size_t length, const void* data)
{
#if VORLUND_CRC_FOLDING
    if (length >= kFoldMinimum && FoldingAvailable())
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        const size_t folded = length & ~size_t(15);
        const uint32_t crc = RunFolding(0xFFFFFFFFu, p, folded);
        return RunTables(crc, p + folded, length - folded);
    }
#endif
    return Crc32BytesByTables(length, data);
}

uint32_t Crc32BytesByTables(size_t length, const void* data)
{
    return RunTables(0xFFFFFFFFu, static_cast<const uint8_t*>(data), length);
}
} // namespace Common
