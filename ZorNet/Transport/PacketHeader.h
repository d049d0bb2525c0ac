// The 20-byte header every transport packet starts with, its packet types and flags.
#pragma once

#include <cstdint>

namespace ZorNet
{
enum PacketType : uint8_t
{
    PacketConnectRequest = 0,
    PacketConnectReply = 1,
    PacketDisconnect = 2,
    PacketProbe = 3,
    PacketProbeReply = 4,
    PacketAck = 5,
    PacketData = 6,
    PacketBandwidthStart = 7,
    PacketBandwidthEnd = 8,
};

enum PacketFlag : uint8_t
{
    FlagReliable = 0x01,
    FlagOutOfBand = 0x02,
    FlagAckValid = 0x04,
    FlagFragment = 0x08,
    FlagSelectiveAcks = 0x10,
};

struct PacketHeader
{
    static constexpr uint32_t kSize = 20;

    uint8_t m_type = 0;
    uint8_t m_flags = 0;
    uint8_t m_channel = 0;
    uint32_t m_sequence = 0;
    uint32_t m_fragment = 0;
    uint32_t m_ack = 0;
    uint32_t m_headerSize = kSize;

    bool Has(uint8_t flag) const { return (m_flags & flag) != 0; }
    // Writes the 20 bytes (the reserved byte 0).
    void WriteTo(uint8_t* bytes) const;
    // False for packets shorter than 20 bytes or whose header size is not 20.
    static bool Parse(const uint8_t* bytes, uint32_t length, PacketHeader& header);
};
} // namespace ZorNet
