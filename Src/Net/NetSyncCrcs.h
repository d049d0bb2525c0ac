// NetSyncCrcs: the nine sums of the game state that every peer accumulates during a simulation
// step and the lockstep driver compares between peers, and their text for the log.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Gnar
{
struct NetSyncCrcs
{
    enum ESlot
    {
        SYNC_DUNGEON,
        SYNC_DUNGEON_STATS,
        SYNC_CHARACTER,
        SYNC_CHARACTER_DATA,
        SYNC_CHARACTER_POSITION,
        SYNC_SQUAD,
        SYNC_COMBAT_STATS,
        SYNC_PROJECTILES,
        SYNC_CRC,
        SYNC_COUNT
    };
    static constexpr size_t kWireSize = SYNC_COUNT * 4;

    int32_t m_aiValues[SYNC_COUNT] = {};

    // Adds to a slot and to the total, with wrapping 32-bit addition.
    void Add(ESlot slot, int32_t value);
    // A float as a summed value: truncated towards zero, held to the 32-bit range (NaN is 0),
    // so a value read from a damaged save never leaves the range of the sum.
    static int32_t FromFloat(float value);
    void Clear();
    bool operator==(const NetSyncCrcs& other) const;
    bool operator!=(const NetSyncCrcs& other) const { return !(*this == other); }

    // The nine values, little-endian, 36 bytes.
    void Write(uint8_t* bytes) const;
    void Read(const uint8_t* bytes);

    static const char* GetSlotName(int slot);
};

// Appends "CRC[<name right-aligned in 10>] = <value>\t" for the nine values at the end of the
// text already in the buffer (the caller clears it first), never past size - 1 characters.
void FormatSyncCrcs(char* buffer, const int32_t* values, size_t size);
} // namespace Gnar
