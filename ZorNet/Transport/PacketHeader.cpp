// Packet header bytes, little-endian.
#include "ZorNet/Transport/PacketHeader.h"

#include "ZorNet/Core/ByteOrder.h"

namespace ZorNet
{
// Packs a header into 20 fixed bytes and reads it back: type, flags, a reserved byte, channel,
// then four 32-bit fields from offset 4.
void PacketHeader::WriteTo(uint8_t* bytes) const
{
    bytes[0] = m_type;
    bytes[1] = m_flags;
    bytes[2] = 0;
    bytes[3] = m_channel;
    WriteLittleU32(bytes + 4, m_sequence);
    WriteLittleU32(bytes + 8, m_fragment);
    WriteLittleU32(bytes + 12, m_ack);
    WriteLittleU32(bytes + 16, m_headerSize);
}

bool PacketHeader::Parse(const uint8_t* bytes, uint32_t length, PacketHeader& header)
{
    if (!bytes || length < kSize)
        return false;
    header.m_type = bytes[0];
    header.m_flags = bytes[1];
    header.m_channel = bytes[3];
    header.m_sequence = ReadLittleU32(bytes + 4);
    header.m_fragment = ReadLittleU32(bytes + 8);
    header.m_ack = ReadLittleU32(bytes + 12);
    header.m_headerSize = ReadLittleU32(bytes + 16);
    // The fields are already filled in when this fails, so a caller may use header only after
    // true.
    return header.m_headerSize == kSize;
}
} // namespace ZorNet
