// The 52-byte player slot record.
#include "Src/Net/PlayerSetup.h"

#include <cstring>

namespace Gnar
{
namespace
{
// Turns one player slot into a 60-byte record and back, placing each field at a fixed offset so
// that struct padding and the machine's byte order never reach the data. Four-byte values go
// lowest byte first through WriteInt32 and ReadInt32. Write and Read must agree on every offset,
// since nothing in the record marks where a field begins.
void WriteInt32(uint8_t* bytes, int32_t value)
{
    const uint32_t word = static_cast<uint32_t>(value);
    for (int b = 0; b < 4; ++b)
        bytes[b] = static_cast<uint8_t>(word >> (8 * b));
}

int32_t ReadInt32(const uint8_t* bytes)
{
    uint32_t word = 0;
    for (int b = 0; b < 4; ++b)
        word |= static_cast<uint32_t>(bytes[b]) << (8 * b);
    return static_cast<int32_t>(word);
}

// Nine cards of four bytes fill 12 to 47, so the ready byte follows at 48; the two picks fill 52
// to 59.
constexpr size_t kCardsOffset = 12;
constexpr size_t kReadyOffset = 48;
constexpr size_t kPicksOffset = 52;
} // namespace

void PlayerSetup::Write(uint8_t* bytes) const
{
    // Bytes 11 and 49 to 51 belong to no field; clearing them first makes equal setups give equal
    // records.
    std::memset(bytes, 0, kWireSize);
    WriteInt32(bytes, m_iMemberId);
    bytes[4] = m_uTaken;
    bytes[5] = m_uLordColour;
    bytes[6] = m_uTeamColour;
    bytes[7] = m_uStyle;
    bytes[8] = m_uTeam;
    bytes[9] = m_uSlot;
    bytes[10] = m_uPlayerCount;
    for (int i = 0; i < kCardCount; ++i)
        WriteInt32(bytes + kCardsOffset + 4 * i, m_aiCards[i]);
    bytes[kReadyOffset] = m_uReady;
    for (int i = 0; i < kPickCount; ++i)
        WriteInt32(bytes + kPicksOffset + 4 * i, m_aiPicks[i]);
}

void PlayerSetup::Read(const uint8_t* bytes)
{
    m_iMemberId = ReadInt32(bytes);
    m_uTaken = bytes[4];
    m_uLordColour = bytes[5];
    m_uTeamColour = bytes[6];
    m_uStyle = bytes[7];
    m_uTeam = bytes[8];
    m_uSlot = bytes[9];
    m_uPlayerCount = bytes[10];
    for (int i = 0; i < kCardCount; ++i)
        m_aiCards[i] = ReadInt32(bytes + kCardsOffset + 4 * i);
    m_uReady = bytes[kReadyOffset];
    for (int i = 0; i < kPickCount; ++i)
        m_aiPicks[i] = ReadInt32(bytes + kPicksOffset + 4 * i);
}
} // namespace Gnar
