// PlayerSetup: the record of one player slot of a match, 60 bytes on the wire, in the replay
// header and in the game world's save, written and read field by field.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Gnar
{
struct PlayerSetup
{
    static constexpr size_t kWireSize = 60;
    static constexpr int kPickCount = 2;
    static constexpr int kCardCount = 9;
    static constexpr uint8_t kNoColour = 255;

    // Session member id of the player in this slot; 0 for a free slot.
    int32_t m_iMemberId = 0;
    // The slot is taken without a member (set by the lobby page).
    uint8_t m_uTaken = 0;
    uint8_t m_uLordColour = 0;
    uint8_t m_uTeamColour = 0;
    // Dungeon style, 0 or 1.
    uint8_t m_uStyle = 0;
    // Team, 1 to the number of players.
    uint8_t m_uTeam = 0;
    // Slot index, 0 to 3.
    uint8_t m_uSlot = 0;
    uint8_t m_uPlayerCount = 0;
    // Sheet ids of the nine package cards of the player's selection.
    int32_t m_aiCards[kCardCount] = {};
    // The lobby "ready" toggle.
    uint8_t m_uReady = 0;
    // Sheet ids of the player's two picked character packages of its clan, 0 for none: every
    // peer builds the player's tech tree from them.
    int32_t m_aiPicks[kPickCount] = {};

    // A slot is free only when both the member id and the taken byte are 0.
    bool IsFree() const { return m_iMemberId == 0 && m_uTaken == 0; }

    // The 60 bytes at offsets 0, 4, 5, 6, 7, 8, 9, 10, 12..47, 48 and 52..59, reserved bytes 0.
    void Write(uint8_t* bytes) const;
    // Reads the 60 bytes; the reserved bytes are ignored.
    void Read(const uint8_t* bytes);
};
} // namespace Gnar
