// Test helpers for the transport: a driven clock, an owner, a pair of transports on loopback, and
// a raw peer that builds and reads packets byte by byte.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PacketBuilder.h"
#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Transport/ConnectionInitiationData.h"
#include "ZorNet/Transport/Datagram.h"
#include "ZorNet/Transport/PacketHeader.h"
#include "ZorNet/Transport/RemoteNodeImpl.h"
#include "ZorNet/Transport/Transport.h"
#include "ZorNet/Transport/TransportMessages.h"
#include "ZorNet/Transport/TransportOwner.h"
#include "ZorNet/Transport/UdpSocket.h"

namespace NetTest
{
using namespace ZorNet;

class Owner : public TransportOwner
{
public:
    explicit Owner(uint64_t id, std::string name = "node") : m_id(id), m_name(std::move(name)) {}
    uint64_t GetNodeId() const override { return m_id; }
    std::string GetNodeName() const override { return m_name; }

private:
    uint64_t m_id;
    std::string m_name;
};

// A transport on a loopback port with a clock the test moves and the messages it produced.
struct Node
{
    explicit Node(uint64_t id) : owner(id)
    {
        transport.SetClock([this] { return now; });
        EXPECT_TRUE(transport.Init(&owner, 0, false));
        transport.SetLocalAddresses({});
    }
    Endpoint GetEndpoint() const { return Endpoint::Loopback(transport.GetLocalPort()); }
    void Update()
    {
        transport.Update();
        transport.TakeMessages(messages);
    }
    template <typename T> std::vector<T*> Messages()
    {
        std::vector<T*> found;
        for (auto& message : messages)
        {
            if (message->GetRuntimeTypeInfo().GetId() == T::GetTypeInfo().GetId())
                found.push_back(static_cast<T*>(message.get()));
        }
        return found;
    }
    std::vector<std::string> ReceivedTexts()
    {
        std::vector<std::string> texts;
        for (MessageIncomingData* data : Messages<MessageIncomingData>())
        {
            Buffer* payload = data->GetPayload();
            texts.emplace_back(reinterpret_cast<const char*>(payload->GetData()), payload->GetSize());
        }
        return texts;
    }
    void Send(const Endpoint& to, const std::string& text, bool reliable = true,
              const std::string& token = "", float step = 0.0f)
    {
        Buffer payload(text.data(), static_cast<uint32_t>(text.size()), true, true);
        transport.Send(to, payload, reliable, 0, step, token);
    }

    uint32_t now = 0;
    Owner owner;
    Transport transport;
    std::vector<std::unique_ptr<Message>> messages;
};

// Updates both nodes, moving their clocks by stepMs each round.
inline void RunBoth(Node& a, Node& b, int rounds, uint32_t stepMs)
{
    for (int i = 0; i < rounds; ++i)
    {
        a.now += stepMs;
        b.now += stepMs;
        a.Update();
        b.Update();
    }
}

// Bytes of a message, different for each seed.
inline std::string Pattern(size_t size, int seed)
{
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>((i * 131 + seed * 17) % 251);
    return text;
}

// a connects to b; both are updated every 20 ms until a has the acceptance.
inline void Connect(Node& a, Node& b)
{
    a.transport.Connect(b.GetEndpoint());
    for (int i = 0; i < 400 && a.Messages<MessageConnectionAccepted>().empty(); ++i)
        RunBoth(a, b, 1, 20);
    ASSERT_EQ(a.Messages<MessageConnectionAccepted>().size(), 1u);
}

// A received packet as the raw peer sees it.
struct RawPacket
{
    PacketHeader header;
    std::vector<uint8_t> bytes;
    uint32_t BodyU32(uint32_t offset) const
    {
        uint32_t value = 0;
        std::memcpy(&value, bytes.data() + offset, 4);
        return value;
    }
};

// A bare socket that speaks the protocol by hand.
struct RawPeer
{
    RawPeer() { EXPECT_TRUE(socket.Open(0)); }
    Endpoint GetEndpoint() const { return Endpoint::Loopback(socket.GetLocalPort()); }

    void SendBytes(const Endpoint& to, const std::vector<uint8_t>& bytes)
    {
        EXPECT_TRUE(socket.Send(to, bytes.data(), static_cast<uint32_t>(bytes.size())));
    }
    // Every datagram waiting now.
    std::vector<RawPacket> Receive()
    {
        socket.Pump();
        std::vector<RawPacket> packets;
        for (Datagram* datagram : socket.GetReceived())
        {
            RawPacket packet;
            packet.bytes.assign(datagram->GetBytes(), datagram->GetBytes() + datagram->GetLength());
            PacketHeader::Parse(packet.bytes.data(), static_cast<uint32_t>(packet.bytes.size()),
                                packet.header);
            packets.push_back(std::move(packet));
            Datagram::Pool::Get().Release(datagram);
        }
        socket.GetReceived().clear();
        return packets;
    }
    // A connection request padded to size, carrying the connection id.
    std::vector<uint8_t> MakeRequest(const Endpoint& to, uint32_t connectionId, uint32_t size = 1200,
                                     uint64_t nodeId = 99) const
    {
        ConnectionInitiationData data;
        data.m_address = to;
        data.m_nodeId = nodeId;
        data.m_localPort = socket.GetLocalPort();
        data.m_connectionId = connectionId;
        Buffer body;
        data.Write(&body);
        std::vector<uint8_t> bytes =
            MakePacket(Header(PacketConnectRequest, FlagReliable),
                       std::vector<uint8_t>(body.GetData(), body.GetData() + body.GetSize()));
        bytes.resize(size, 'x');
        return bytes;
    }
    // A reply to a request of the given size.
    std::vector<uint8_t> MakeReply(const Endpoint& to, uint8_t result, uint16_t size,
                                   uint32_t connectionId) const
    {
        ConnectionInitiationData data;
        data.m_address = to;
        data.m_nodeId = 98;
        data.m_localPort = socket.GetLocalPort();
        data.m_connectionId = connectionId;
        Buffer body;
        body.WriteU8(result);
        body.WriteU16(size);
        data.Write(&body);
        return MakePacket(Header(PacketConnectReply, FlagReliable | FlagAckValid),
                          std::vector<uint8_t>(body.GetData(), body.GetData() + body.GetSize()));
    }
    // Connects to the node as the calling side (the node accepts); the reply is read and dropped.
    void ConnectTo(Node& node, uint32_t connectionId = 7)
    {
        SendBytes(node.GetEndpoint(), MakeRequest(node.GetEndpoint(), connectionId));
        node.Update();
        Receive();
    }
    // A reliable data packet on channel 0 acknowledging the node's reply.
    std::vector<uint8_t> MakeData(uint32_t sequence, const std::string& text, uint8_t extraFlags = 0,
                                  uint32_t fragment = 0)
    {
        return MakePacket(Header(PacketData, static_cast<uint8_t>(FlagReliable | FlagAckValid | extraFlags),
                                 sequence, 0, fragment),
                          std::vector<uint8_t>(text.begin(), text.end()));
    }

    UdpSocket socket;
};
} // namespace NetTest
