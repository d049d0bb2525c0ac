// The synchronisation sums and their text.
#include "Src/Net/NetSyncCrcs.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace Gnar
{
namespace
{
// Keeps nine wrapping 32-bit sums: eight for separate parts of the game state and a last one that
// takes in every value Add accepts. FromFloat prepares floats for summing, and Write and Read
// carry the sums through a fixed byte layout that doesn't depend on the machine. The names below
// stand in enum order, because GetSlotName and FormatSyncCrcs index them by slot number.
constexpr const char* kSlotNames[NetSyncCrcs::SYNC_COUNT] = {
    "Dungeon",     "DungeonStats", "Character", "CharacterData", "CharacterPosition", "Squad",
    "CombatStats", "Projectiles",  "Crc"};

// Signed overflow is undefined in C++, so the sum is made in unsigned arithmetic: INT32_MAX plus 1
// wraps to INT32_MIN.
int32_t WrappingAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
} // namespace

void NetSyncCrcs::Add(ESlot slot, int32_t value)
{
    // The total is refused as a slot too; otherwise its value would be added twice, here and in
    // the line for the total.
    if (slot < 0 || slot >= SYNC_CRC)
        return;
    m_aiValues[slot] = WrappingAdd(m_aiValues[slot], value);
    m_aiValues[SYNC_CRC] = WrappingAdd(m_aiValues[SYNC_CRC], value);
}

int32_t NetSyncCrcs::FromFloat(float value)
{
    if (std::isnan(value))
        return 0;
    // INT32_MAX has no exact float, so the test uses 2^31. Casting a float outside the int32 range
    // is undefined, hence the tests before the cast.
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

void NetSyncCrcs::Clear()
{
    for (int32_t& value : m_aiValues)
        value = 0;
}

bool NetSyncCrcs::operator==(const NetSyncCrcs& other) const
{
    for (int i = 0; i < SYNC_COUNT; ++i)
        if (m_aiValues[i] != other.m_aiValues[i])
            return false;
    return true;
}

void NetSyncCrcs::Write(uint8_t* bytes) const
{
    for (int i = 0; i < SYNC_COUNT; ++i)
    {
        const uint32_t value = static_cast<uint32_t>(m_aiValues[i]);
        // Lowest byte first: 0x01020304 is written as 04 03 02 01.
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<uint8_t>(value >> (8 * b));
    }
}

void NetSyncCrcs::Read(const uint8_t* bytes)
{
    for (int i = 0; i < SYNC_COUNT; ++i)
    {
        uint32_t value = 0;
        for (int b = 0; b < 4; ++b)
            value |= static_cast<uint32_t>(bytes[i * 4 + b]) << (8 * b);
        m_aiValues[i] = static_cast<int32_t>(value);
    }
}

const char* NetSyncCrcs::GetSlotName(int slot)
{
    return slot >= 0 && slot < SYNC_COUNT ? kSlotNames[slot] : "";
}

void FormatSyncCrcs(char* buffer, const int32_t* values, size_t size)
{
    if (!buffer || !values || size == 0)
        return;
    for (int i = 0; i < NetSyncCrcs::SYNC_COUNT; ++i)
    {
        const size_t used = std::strlen(buffer);
        // Stops once there is no room for a character besides the terminator; a line that fits
        // partly is cut by snprintf.
        if (used + 1 >= size)
            return;
        std::snprintf(buffer + used, size - used, "CRC[%10s] = %d\t", kSlotNames[i], values[i]);
    }
}
} // namespace Gnar
