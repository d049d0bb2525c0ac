// Packets built byte by byte for the transport's tests and its fuzz target: a header and a body.
#pragma once

#include <cstdint>
#include <vector>

#include "ZorNet/Transport/PacketHeader.h"

namespace NetTest
{
using namespace ZorNet;

inline std::vector<uint8_t> MakePacket(const PacketHeader& header, const std::vector<uint8_t>& body = {})
{
    std::vector<uint8_t> bytes(PacketHeader::kSize);
    header.WriteTo(bytes.data());
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

inline PacketHeader Header(uint8_t type, uint8_t flags, uint32_t sequence = 0, uint32_t ack = 0,
                           uint32_t fragment = 0, uint8_t channel = 0)
{
    PacketHeader header;
    header.m_type = type;
    header.m_flags = flags;
    header.m_sequence = sequence;
    header.m_ack = ack;
    header.m_fragment = fragment;
    header.m_channel = channel;
    return header;
}
} // namespace NetTest
