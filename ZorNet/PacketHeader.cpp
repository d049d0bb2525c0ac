// Packet header bytes, little-endian.
#include "ZorNet/PacketHeader.h"

namespace ZorNet
{
namespace
{
// The lowest byte goes first: 0x01020304 is stored as 04 03 02 01.
void PutU32(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetU32(const uint8_t* bytes)
{
    // Each byte is widened before its shift, as a plain byte would become a signed int and 0x80 <<
    // 24 does not fit in one.
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}
} // namespace

// The caller provides room for 20 bytes, the last field being four bytes at offset 16. Byte 2 is
// written as 0 and Parse skips it.
void PacketHeader::WriteTo(uint8_t* bytes) const
{
    bytes[0] = m_type;
    bytes[1] = m_flags;
    bytes[2] = 0;
    bytes[3] = m_channel;
    PutU32(bytes + 4, m_sequence);
    PutU32(bytes + 8, m_fragment);
    PutU32(bytes + 12, m_ack);
    PutU32(bytes + 16, m_headerSize);
}

bool PacketHeader::Parse(const uint8_t* bytes, uint32_t length, PacketHeader& header)
{
    if (!bytes || length < kSize)
        return false;
    header.m_type = bytes[0];
    header.m_flags = bytes[1];
    header.m_channel = bytes[3];
    header.m_sequence = GetU32(bytes + 4);
    header.m_fragment = GetU32(bytes + 8);
    header.m_ack = GetU32(bytes + 12);
    header.m_headerSize = GetU32(bytes + 16);
    // The fields are already filled in when this check fails, so the header counts only if true is
    // returned.
    return header.m_headerSize == kSize;
}
} // namespace ZorNet
