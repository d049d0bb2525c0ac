/*
 * Feeds a live node damaged and random datagrams from a raw peer on loopback, and checks that its
 * per-connection state stays within fixed limits. One test cuts well-formed packets short at many
 * lengths and then sends packets with random headers and bodies, updating the node after small
 * batches and connecting again when the connection is gone. The other hands random bytes straight
 * to the header and connection data parsers, with no socket involved. Both generators have fixed
 * seeds, so the same bytes are made on each run.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "ZorNet/TransportHarness.h"

using namespace NetTest;

namespace
{
// Valid packets of every kind a peer may send, to be cut short.
std::vector<std::vector<uint8_t>> ValidPackets(const RawPeer& peer, const Endpoint& node)
{
    // The body is the four 32-bit values 3, 5, 6 and 9, low byte first.
    std::vector<uint8_t> selective = MakePacket(Header(PacketAck, FlagAckValid | FlagSelectiveAcks, 0, 1),
                                                {3, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 9, 0, 0, 0});
    return {
        peer.MakeRequest(node, 1234),
        peer.MakeReply(node, 1, 1200, 1234),
        selective,
        MakePacket(Header(PacketProbe, 0), {1, 2, 3, 4, 5, 6, 7, 8}),
        MakePacket(Header(PacketProbeReply, 0), {1, 2, 3, 4, 5, 6, 7, 8, 20, 0, 0, 0}),
        MakePacket(Header(PacketData, FlagReliable | FlagFragment | FlagAckValid, 2, 0, 1),
                   std::vector<uint8_t>(300, 'd')),
        MakePacket(Header(PacketData, FlagOutOfBand), {'o', 'o', 'b'}),
        MakePacket(Header(PacketBandwidthEnd, 0), {1, 2}),
    };
}
} // namespace

TEST(TransportFuzz, RandomAndTruncatedPacketsStayWithinBounds)
{
    Node node(1);
    RawPeer peer;
    peer.ConnectTo(node);
    std::mt19937 random(77);
    const std::vector<std::vector<uint8_t>> valid = ValidPackets(peer, node.GetEndpoint());

    // Shared by both phases. A failed ASSERT returns from this lambda alone, so the sending loops
    // carry on after it.
    auto checkBounds = [&]
    {
        ASSERT_LE(node.transport.GetRemoteNodeCount(), 1u);
        node.transport.InspectRemoteNode(
            peer.GetEndpoint(),
            [](RemoteNodeImpl& remote)
            {
                for (uint8_t i = 0; i < RemoteNodeImpl::kChannelCount; ++i)
                {
                    const ReliableChannel& channel = remote.GetChannel(i);
                    EXPECT_LE(channel.GetReceivedLength(), ReliableChannel::kReceiveWindow + 1);
                    EXPECT_LE(channel.GetReassemblySize(), ReliableChannel::kMaxMessageSize);
                    EXPECT_LE(channel.GetQueueLength(), 64u);
                }
                EXPECT_LE(remote.m_probeSamples.size(), RemoteNodeImpl::kMaxProbeSamples);
            });
    };

    int sent = 0;
    for (const std::vector<uint8_t>& packet : valid)
    {
        // Cuts at each length up to 64 bytes, where the header and short bodies lie, then in steps
        // of 97: 64, 161, 258 and so on. Packets of up to 64 bytes are thus also sent whole.
        for (size_t length = 0; length <= packet.size(); length += (length < 64 ? 1 : 97))
        {
            // The socket's pump ignores empty datagrams, so sending one would test nothing.
            if (length == 0)
                continue;
            peer.SendBytes(node.GetEndpoint(), std::vector<uint8_t>(packet.begin(), packet.begin() + length));
            // Updating after every 16 sends keeps the backlog in the node's socket small. The
            // peer's own queue is emptied too, so that the node's answers don't pile up.
            if (++sent % 16 == 0)
            {
                node.now += 7;
                node.Update();
                peer.Receive();
                checkBounds();
            }
        }
    }

    for (int round = 0; round < 3000; ++round)
    {
        PacketHeader header;
        header.m_type = static_cast<uint8_t>(random() % 10);
        header.m_flags = static_cast<uint8_t>(random() % 32);
        header.m_channel = static_cast<uint8_t>(random() % 5);
        // One in four sequences spans the full 32 bits, while the rest stay below 3000 to land
        // nearer plausible values. The fragment and ack fields are mixed in the same way.
        header.m_sequence = random() % 4 == 0 ? random() : random() % 3000;
        header.m_fragment = random() % 3 == 0 ? random() : random() % 4;
        header.m_ack = random() % 4 == 0 ? random() : random() % 50;
        // Parsing demands a header size of 20, so about 49 in 50 packets keep it and get past that
        // check to the code behind it.
        header.m_headerSize = random() % 50 == 0 ? random() % 40 : 20;
        // The longest body is 1180 bytes, which with the 20-byte header makes 1200, the largest
        // datagram the socket accepts.
        std::vector<uint8_t> body(random() % 3 == 0 ? random() % 1181 : random() % 40);
        for (uint8_t& byte : body)
            byte = static_cast<uint8_t>(random());
        peer.SendBytes(node.GetEndpoint(), MakePacket(header, body));
        if (round % 10 == 0)
        {
            node.now += 13;
            node.Update();
            peer.Receive();
            checkBounds();
            // A random disconnect or refusal ends the connection: come back with a new one.
            if (node.transport.GetRemoteNodeCount() == 0)
                peer.ConnectTo(node, static_cast<uint32_t>(round));
        }
    }
    // The last update in the loop came at round 2990, so the final nine packets are handled here.
    node.Update();
    checkBounds();
    node.messages.clear();
}

TEST(TransportFuzz, ParsersRejectGarbageQuietly)
{
    std::mt19937 random(5);
    for (int round = 0; round < 4000; ++round)
    {
        std::vector<uint8_t> bytes(random() % 80);
        // The extra zeros make bytes 17 to 19 all zero in about one of 27 buffers that are long
        // enough. Evenly random bytes would almost never do that.
        for (uint8_t& byte : bytes)
            byte = static_cast<uint8_t>(random() % 3 == 0 ? 0 : random());
        PacketHeader header;
        const bool accepted = PacketHeader::Parse(bytes.data(), static_cast<uint32_t>(bytes.size()), header);
        // A header is accepted exactly when 20 bytes are there and bytes 16 to 19 hold the number
        // 20, low byte first. The length is tested first, so short buffers are not indexed past
        // their end.
        EXPECT_EQ(accepted, bytes.size() >= 20 && bytes[16] == 20 && bytes[17] == 0 && bytes[18] == 0 &&
                                bytes[19] == 0);
        Buffer view(bytes.data(), static_cast<uint32_t>(bytes.size()), false, false);
        ConnectionInitiationData data;
        if (data.Read(&view))
        {
            // A count read from garbage must not yield more than one address for each six bytes of
            // input, so 79 bytes allow at most 13.
            EXPECT_LE(data.m_localAddresses.size(), bytes.size() / 6);
        }
        // Checked after failed reads as well: giving up halfway must not leave the position past
        // the end.
        EXPECT_LE(view.GetPosition(), bytes.size());
    }
}
