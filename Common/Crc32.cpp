#include "Common/Crc32.h"

#include <array>
#include <cstring>

#include "Common/Utils/ByteOrder.h"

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
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t crc = 0xFFFFFFFFu;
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
} // namespace Common
