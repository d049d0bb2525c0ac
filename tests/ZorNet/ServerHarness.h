// A server scripted by hand for the connectivity and relay clients: a raw peer that accepts the
// node's connection, sends reliable and out-of-band service payloads, and reads what the node
// sent it. The node runs unthreaded on a driven clock.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NodeHarness.h"
#include "TransportHarness.h"

namespace NetTest
{
using Bytes = std::vector<uint8_t>;

inline std::string AsText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Little-endian pieces of a payload.
inline void Put(Bytes& bytes, uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
inline void PutEndpoint(Bytes& bytes, const Endpoint& endpoint)
{
    Buffer buffer;
    endpoint.Write(&buffer);
    bytes.insert(bytes.end(), buffer.GetData(), buffer.GetData() + buffer.GetSize());
}
inline void PutString(Bytes& bytes, const std::string& text)
{
    Put(bytes, text.size(), 4);
    bytes.insert(bytes.end(), text.begin(), text.end());
}

struct ScriptedServer
{
    struct Payload
    {
        Bytes bytes;
        bool outOfBand;
        Endpoint to;
    };

    Endpoint GetEndpoint() const { return peer.GetEndpoint(); }
    // Answers the node's connection request, if one came.
    bool Accept(TestNode& node)
    {
        for (const RawPacket& packet : ReceiveAll())
        {
            if (packet.header.m_type != PacketConnectRequest)
                continue;
            peer.SendBytes(node.GetEndpoint(), peer.MakeReply(node.GetEndpoint(), 1, 1200, 0));
            return true;
        }
        return false;
    }
    void SendReliable(TestNode& node, const Bytes& payload)
    {
        peer.SendBytes(node.GetEndpoint(), peer.MakeData(m_nextSequence++, AsText(payload)));
    }
    void SendOutOfBand(TestNode& node, const Bytes& payload)
    {
        peer.SendBytes(node.GetEndpoint(), MakePacket(Header(PacketData, FlagOutOfBand), payload));
    }
    // Every data payload the node sent the server since the last call (other packets are kept
    // for Accept and ReceiveAll).
    std::vector<Payload> Payloads()
    {
        std::vector<Payload> payloads;
        std::vector<RawPacket> others;
        for (RawPacket& packet : ReceiveAll())
        {
            if (packet.header.m_type == PacketData)
                payloads.push_back({Bytes(packet.bytes.begin() + 20, packet.bytes.end()),
                                    packet.header.Has(FlagOutOfBand), GetEndpoint()});
            else
                others.push_back(std::move(packet));
        }
        m_pending = std::move(others);
        return payloads;
    }
    std::vector<RawPacket> ReceiveAll()
    {
        std::vector<RawPacket> packets = m_pending;
        m_pending.clear();
        for (RawPacket& packet : peer.Receive())
            packets.push_back(std::move(packet));
        return packets;
    }

    RawPeer peer;
    uint32_t m_nextSequence = 1;
    std::vector<RawPacket> m_pending;
};

// Moves the node's clock by stepMs and lets it dispatch, rounds times.
inline void Step(TestNode& node, int rounds = 1, uint32_t stepMs = 10)
{
    for (int i = 0; i < rounds; ++i)
    {
        node.now += stepMs;
        node.Poll();
        // Out-of-band sends leave with the transport's next update.
        node.node.GetTransport()->Update();
    }
}
} // namespace NetTest
