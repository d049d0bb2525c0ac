// SaveHeader: the small ".vsc" file of a save slot. It ties the slot to the user, the campaign
// and the scenario, and carries the byte sum of the slot's two other files. 29 bytes on the
// stream, in field order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Common/Serialization/Serializer.h"

namespace Gnar
{
struct SaveHeader
{
    static constexpr int32_t kVersion = 5;
    static constexpr size_t kSize = 29;

    // CRC-32 of the scenario's name, set when the scenario starts.
    uint32_t m_uScenarioKey = 0;
    // The local player's dungeon id in the game world, taken whenever the header is written.
    uint8_t m_uLocalDungeon = 0;
    // Every byte of the ".vsl" and then the ".vsg" file, as unsigned values, wrapping at 32 bits.
    int32_t m_iByteSum = 0;
    int64_t m_iUserId = 0;
    // The current campaign's identifier; its low 32 bits are the slot number.
    int64_t m_iCampaignId = 0;
    int32_t m_iVersion = kVersion;

    void Serialize(ZorRenderer::Serializer serializer);
};
} // namespace Gnar
