/*
 * Tests one channel of a connected node from the outside: a RawPeer sends numbered packets, the
 * node's Update takes them in and answers, and the test reads back the delivered texts and the
 * returned packets. An ack names the highest sequence received without a gap and lists later ones
 * separately. Handshake and data share one numbering, so sequence 0 is spent before data is
 * delivered. Tests about time set the node's clock by hand. The statistics test at the end needs
 * no connection.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZorNet/Core/Clock.h"
#include "ZorNet/LogSinkCapture.h"
#include "ZorNet/Transport/TransportStatistics.h"
#include "ZorNet/TransportHarness.h"

using namespace NetTest;

namespace
{
// A node accepting a raw peer's connection, with the peer's data packets at hand.
struct Connected
{
    // After construction each side has used its sequence 0, the peer for the request and the node
    // for the reply, so reliable data starts at 1 in both directions.
    Connected()
    {
        peer.ConnectTo(node);
        EXPECT_EQ(node.Messages<MessageIncomingConnection>().size(), 1u);
        // The peer acknowledges the reply (sequence 0).
        Ack(0);
        node.Update();
    }
    void Ack(uint32_t ack)
    {
        peer.SendBytes(node.GetEndpoint(), MakePacket(Header(PacketAck, FlagAckValid, 0, ack)));
    }
    void Data(uint32_t sequence, const std::string& text, uint8_t flags = 0, uint32_t fragment = 0)
    {
        peer.SendBytes(node.GetEndpoint(), peer.MakeData(sequence, text, flags, fragment));
    }
    // Empties the peer's socket and keeps the acks alone. Tests also call it just to discard what
    // has piled up, so that the next call sees new packets.
    std::vector<RawPacket> Acks()
    {
        std::vector<RawPacket> acks;
        for (RawPacket& packet : peer.Receive())
        {
            if (packet.header.m_type == PacketAck)
                acks.push_back(std::move(packet));
        }
        return acks;
    }
    // Needs a peer the node knows, since the pointer is set only when the callback runs. The
    // reference must not be used once that connection is gone.
    ReliableChannel& Channel()
    {
        ReliableChannel* channel = nullptr;
        node.transport.InspectRemoteNode(peer.GetEndpoint(),
                                         [&](RemoteNodeImpl& remote) { channel = &remote.GetChannel(0); });
        return *channel;
    }
    Node node{1};
    RawPeer peer;
};

// The list is a count at byte 20 and four bytes for each number from byte 24. Without the flag
// there is no such block, and the result is empty.
std::vector<uint32_t> SelectiveList(const RawPacket& ack)
{
    std::vector<uint32_t> list;
    if (!ack.header.Has(FlagSelectiveAcks))
        return list;
    const uint32_t count = ack.BodyU32(20);
    for (uint32_t i = 0; i < count; ++i)
        list.push_back(ack.BodyU32(24 + 4 * i));
    return list;
}
} // namespace

TEST(ReliableChannel, GapsAreAcknowledgedSelectivelyAndFilledInOrder)
{
    Connected c;
    c.Data(1, "1");
    c.Data(3, "3");
    c.Data(4, "4");
    c.node.Update();
    EXPECT_EQ(c.node.ReceivedTexts(), std::vector<std::string>{"1"});
    std::vector<RawPacket> acks = c.Acks();
    ASSERT_EQ(acks.size(), 1u);
    // Just 1 arrived without a gap, so the ack stays there, and 3 and 4 go in the list. The packet
    // is 20 + 4 + 2 * 4 = 32 bytes.
    EXPECT_EQ(acks[0].header.m_ack, 1u);
    EXPECT_EQ(acks[0].header.m_flags, FlagAckValid | FlagSelectiveAcks);
    EXPECT_EQ(acks[0].bytes.size(), 32u);
    EXPECT_EQ(SelectiveList(acks[0]), (std::vector<uint32_t>{3, 4}));

    // Sequence 2 closes the gap, so the held 3 and 4 are released in the same update, the ack
    // jumps to 4 and the list is dropped.
    c.Data(2, "2");
    c.node.Update();
    EXPECT_EQ(c.node.ReceivedTexts(), (std::vector<std::string>{"1", "2", "3", "4"}));
    acks = c.Acks();
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].header.m_ack, 4u);
    EXPECT_EQ(acks[0].header.m_flags, FlagAckValid);
    EXPECT_EQ(acks[0].bytes.size(), 20u);
}

TEST(ReliableChannel, DuplicatesAreDeliveredOnceAndAcknowledgedAtOnce)
{
    LogSinkCapture sink(LogLevelDebug, {"Transport"});
    Connected c;
    c.Data(1, "one");
    c.node.Update();
    c.Acks();
    c.node.now = 1234;
    c.Data(1, "one");
    c.node.Update();
    EXPECT_EQ(c.node.ReceivedTexts(), std::vector<std::string>{"one"});
    const std::vector<RawPacket> acks = c.Acks();
    // A sender repeats a packet when the ack was lost, so the duplicate must be acknowledged again
    // even though its text is not delivered twice.
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].header.m_ack, 1u);
    EXPECT_TRUE(sink.Has(
        "[Debug - Transport ] (1234) node :Noooooot Queueing a packet - type(6) - seq (1) - ack(0) - "
        "We're waiting seq:2"));
    EXPECT_TRUE(sink.Has("[Debug - Transport ] Acking on duplicate :1"));
}

TEST(ReliableChannel, DataBeforeTheHandshakeWaitsForIt)
{
    // The caller's side: data from the accepting peer overtakes its reply.
    Node a(1);
    RawPeer peer;
    a.transport.Connect(peer.GetEndpoint());
    a.Update();
    a.Update();
    ASSERT_EQ(peer.Receive().size(), 1u);
    // 2 comes before 1 and both before the reply, so the channel has to hold and sort them. The
    // reply, sequence 0, then releases them in the same update that reports the connection.
    peer.SendBytes(a.GetEndpoint(), peer.MakeData(2, "second"));
    a.Update();
    peer.SendBytes(a.GetEndpoint(), peer.MakeData(1, "first"));
    a.Update();
    EXPECT_TRUE(a.ReceivedTexts().empty()) << "nothing is delivered before sequence 0, the reply";
    peer.SendBytes(a.GetEndpoint(), peer.MakeReply(a.GetEndpoint(), 1, 1200, 0));
    a.Update();
    EXPECT_EQ(a.Messages<MessageConnectionAccepted>().size(), 1u);
    EXPECT_EQ(a.ReceivedTexts(), (std::vector<std::string>{"first", "second"}));
}

TEST(ReliableChannel, FragmentsAreReassembledInOrder)
{
    Connected c;
    // The fragment field counts down and 0 marks the last piece. Pieces are joined in sequence
    // order, so "cd" arriving late still lands between "ab" and "ef".
    c.Data(1, "ab", FlagFragment, 2);
    c.Data(3, "ef", FlagFragment, 0);
    c.node.Update();
    EXPECT_TRUE(c.node.ReceivedTexts().empty());
    c.Data(2, "cd", FlagFragment, 1);
    c.Data(4, "whole");
    c.node.Update();
    EXPECT_EQ(c.node.ReceivedTexts(), (std::vector<std::string>{"abcdef", "whole"}));
    EXPECT_EQ(c.Channel().GetReassemblySize(), 0u);
}

TEST(ReliableChannel, UnreliableFragmentsAreNeverSpliced)
{
    Connected c;
    auto unreliable = [&](const std::string& text, uint8_t flags, uint32_t fragment)
    {
        // These packets carry sequence 0, so nothing tells which message a piece belongs to: A2,
        // B1 and B0 would look like one whole run of 2, 1, 0.
        c.peer.SendBytes(c.node.GetEndpoint(), MakePacket(Header(PacketData, flags, 0, 0, fragment),
                                                          std::vector<uint8_t>(text.begin(), text.end())));
    };
    unreliable("A2", FlagFragment, 2);
    unreliable("B1", FlagFragment, 1);
    unreliable("B0", FlagFragment, 0);
    unreliable("plain", 0, 0);
    c.node.Update();
    EXPECT_EQ(c.node.ReceivedTexts(), std::vector<std::string>{"plain"});
}

TEST(ReliableChannel, ReceiveWindowBoundsHeldPackets)
{
    Connected c;
    c.Data(1, "first");
    c.node.Update();
    c.Acks();
    // The window counts from what arrived in order (1).
    c.Data(ReliableChannel::kReceiveWindow + 2, "far");
    // With 1 received, the window ends at kReceiveWindow + 1: that packet is held, and the one
    // after it is refused.
    c.Data(ReliableChannel::kReceiveWindow + 1, "edge");
    c.Data(0xFFFFFFFFu, "farthest");
    c.node.Update();
    EXPECT_EQ(c.node.ReceivedTexts(), std::vector<std::string>{"first"});
    EXPECT_EQ(c.Channel().GetReceivedLength(), 1u) << "only the packet inside the window is held";
    EXPECT_EQ(c.Channel().GetSelectiveAcks(), std::vector<uint32_t>{ReliableChannel::kReceiveWindow + 1});
}

TEST(ReliableChannel, SelectiveAcksFitThePacketSize)
{
    Connected c;
    // 400 holes: 1 and every odd sequence from 3 on arrive, the even ones do not.
    c.Data(1, "s");
    for (uint32_t sequence = 3; sequence <= 801; sequence += 2)
        c.Data(sequence, "s");
    c.node.Update();
    const std::vector<RawPacket> acks = c.Acks();
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].bytes.size(), 1200u) << "header, count and 294 numbers";
    const std::vector<uint32_t> list = SelectiveList(acks[0]);
    // 1200 - 20 - 4 leaves 1176 bytes, room for 294 numbers of four bytes. The lowest ones are
    // sent, from 3 to 3 + 2 * 293 = 589, and the other 106 are left out.
    ASSERT_EQ(list.size(), 294u);
    EXPECT_EQ(list.front(), 3u);
    EXPECT_EQ(list.back(), 589u);
}

TEST(ReliableChannel, ReassemblyIsBounded)
{
    LogSinkCapture sink(LogLevelError);
    Connected c;
    const std::string share(1180, 'f');
    // With a limit of 4194304 bytes this gives 3554 + 10 = 3564 pieces, 4205520 bytes together, so
    // the limit is passed with nine pieces still to come.
    const uint32_t fragments = ReliableChannel::kMaxMessageSize / 1180 + 10;
    uint32_t sequence = 1;
    for (uint32_t left = fragments; left-- > 0;)
    {
        c.Data(sequence++, share, FlagFragment, left);
        if (sequence % 200 == 0)
        {
            // Updating after at most 200 packets keeps them from piling up in the node's socket,
            // and checks the bound along the way and not just at the end.
            c.node.Update();
            ASSERT_LE(c.Channel().GetReassemblySize(), ReliableChannel::kMaxMessageSize);
            c.peer.Receive();
        }
    }
    c.Data(sequence++, "after");
    c.node.Update();
    EXPECT_EQ(c.node.ReceivedTexts(), std::vector<std::string>{"after"})
        << "the oversize message is dropped whole";
    EXPECT_EQ(c.Channel().GetReassemblySize(), 0u);
    // The pieces after the overflow are skipped up to the final one without a further log line,
    // and the next message is then taken as usual.
    EXPECT_EQ(sink.Count("[Error - Transport ] node :Fragmented data above 4194304 bytes dropped"), 1u);
}

TEST(ReliableChannel, KeepAliveEveryFiveSeconds)
{
    Connected c;
    c.Data(1, "x");
    c.node.Update();
    c.Acks();
    // The last ack left at 0 and the interval must be exceeded: 5000 is quiet, 5001 sends. The
    // next count starts at 5001, so 10001 is quiet and 10002 sends.
    c.node.now = 5000;
    c.node.Update();
    EXPECT_TRUE(c.Acks().empty());
    c.node.now = 5001;
    c.node.Update();
    std::vector<RawPacket> acks = c.Acks();
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].header.m_flags, FlagAckValid | FlagReliable) << "the keep-alive ack is reliable";
    EXPECT_EQ(acks[0].header.m_ack, 1u);
    // Unacknowledged, it would be resent like any reliable packet.
    c.Ack(acks[0].header.m_sequence);
    c.node.now = 10001;
    c.node.Update();
    EXPECT_TRUE(c.Acks().empty());
    c.node.now = 10002;
    c.node.Update();
    acks = c.Acks();
    ASSERT_FALSE(acks.empty());
    EXPECT_TRUE(acks[0].header.Has(FlagReliable));
}

TEST(ReliableChannel, UnacknowledgedDataIsResentAfterTheTimeout)
{
    LogSinkCapture sink(LogLevelDebug, {"Transport"});
    Connected c;
    c.node.now = 1000;
    c.node.Send(c.peer.GetEndpoint(), "payload");
    c.node.Update();
    c.node.Update();
    std::vector<RawPacket> sent = c.peer.Receive();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header.m_type, PacketData);
    EXPECT_EQ(sent[0].header.m_flags, FlagReliable | FlagAckValid);
    EXPECT_EQ(sent[0].header.m_sequence, 1u) << "sequence 0 was the reply";
    // Exactly 500 ms after the send at 1000 nothing happens yet. One more millisecond brings the
    // resend, under the same sequence so that the receiver can spot a duplicate.
    c.node.now = 1500;
    c.node.Update();
    EXPECT_TRUE(c.peer.Receive().empty());
    c.node.now = 1501;
    c.node.Update();
    sent = c.peer.Receive();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header.m_sequence, 1u);
    EXPECT_TRUE(
        sink.Has("[Debug - Transport ] (1501) node :Resending a packet - type(6) - seq (1) - ack(0)"));
    EXPECT_EQ(c.node.transport.GetStatistics().m_resends, 1u);

    // Acknowledged, it is not sent again.
    c.peer.SendBytes(c.node.GetEndpoint(), MakePacket(Header(PacketAck, FlagAckValid, 0, 1)));
    c.node.now = 5000;
    c.node.Update();
    // Acks may also be waiting in the socket by now; a data packet is what would show a resend.
    for (const RawPacket& packet : c.peer.Receive())
        EXPECT_NE(packet.header.m_type, PacketData);
    EXPECT_EQ(c.Channel().GetQueueLength(), 0u);
}

TEST(ReliableChannel, FragmentLayoutOfSends)
{
    struct Case
    {
        uint32_t size;
        std::vector<uint32_t> shares;
        std::vector<uint32_t> fields;
        uint8_t flags;
    };
    // A payload goes whole only when it is smaller than the share of 1180. At exactly 1180 a full
    // piece is followed by an empty one with field 0; 2500 gives 1180 + 1180 + 140. An empty text
    // is still sent, as one packet without a body.
    const Case cases[] = {
        {1179, {1179}, {0}, FlagReliable | FlagAckValid},
        {1180, {1180, 0}, {1, 0}, FlagReliable | FlagAckValid | FlagFragment},
        {2500, {1180, 1180, 140}, {2, 1, 0}, FlagReliable | FlagAckValid | FlagFragment},
        {0, {0}, {0}, FlagReliable | FlagAckValid},
    };
    for (const Case& test : cases)
    {
        Connected c;
        c.node.Send(c.peer.GetEndpoint(), std::string(test.size, 'p'));
        std::vector<uint32_t> shares, fields;
        // The first window holds two full packets: the rest follows the acknowledgement.
        for (int round = 0; round < 4; ++round)
        {
            c.node.Update();
            for (const RawPacket& packet : c.peer.Receive())
            {
                EXPECT_EQ(packet.header.m_flags, test.flags) << test.size;
                shares.push_back(static_cast<uint32_t>(packet.bytes.size()) - 20);
                fields.push_back(packet.header.m_fragment);
                // Acknowledging each packet frees window space; without it the third piece of the
                // 2500-byte text would stay behind.
                c.Ack(packet.header.m_sequence);
            }
        }
        EXPECT_EQ(shares, test.shares) << test.size;
        EXPECT_EQ(fields, test.fields) << test.size;
    }
}

TEST(ReliableChannel, OversizeUnreliableSendsGoReliably)
{
    Connected c;
    c.node.Send(c.peer.GetEndpoint(), "small", false);
    // 1500 bytes need two pieces, 1180 + 320. A receiver discards unreliable pieces, as
    // UnreliableFragmentsAreNeverSpliced shows, so both go out reliably.
    c.node.Send(c.peer.GetEndpoint(), std::string(1500, 'u'), false);
    c.node.Update();
    c.node.Update();
    const std::vector<RawPacket> sent = c.peer.Receive();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].header.m_flags, FlagAckValid) << "a payload that fits stays unreliable";
    EXPECT_EQ(sent[0].header.m_sequence, 0u);
    EXPECT_EQ(sent[1].header.m_flags, FlagReliable | FlagAckValid | FlagFragment);
    EXPECT_EQ(sent[2].header.m_flags, FlagReliable | FlagAckValid | FlagFragment);
}

TEST(ReliableChannel, ProbesAreAnsweredAndRepliesSampled)
{
    Connected c;
    c.peer.SendBytes(c.node.GetEndpoint(), MakePacket(Header(PacketProbe, 0), {7, 0, 0, 0, 9, 0, 0, 0}));
    c.node.Update();
    std::vector<RawPacket> sent = c.peer.Receive();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header.m_type, PacketProbeReply);
    ASSERT_EQ(sent[0].bytes.size(), 32u);
    EXPECT_EQ(sent[0].BodyU32(20), 7u);
    EXPECT_EQ(sent[0].BodyU32(24), 9u);
    // The answer echoes the two numbers and adds the probe's size as received, 20 + 8 = 28, which
    // makes 20 + 12 = 32 bytes.
    EXPECT_EQ(sent[0].BodyU32(28), 28u) << "the probe's length";

    // Replies give round-trip samples from the wall clock in microseconds; the newest 16 are kept.
    for (int i = 0; i < 20; ++i)
    {
        uint64_t seconds = 0;
        uint32_t microseconds = 0;
        GetWallClock(seconds, microseconds);
        // The stamp is the low 32 bits of the time in microseconds, moved back by 5 ms, so the
        // sample comes out at 5000 or more. The wide upper bound below leaves room for a slow run.
        const uint32_t stamp = static_cast<uint32_t>(seconds * 1000000u + microseconds) - 5000;
        std::vector<uint8_t> body(12, 0);
        std::memcpy(body.data(), &stamp, 4);
        c.peer.SendBytes(c.node.GetEndpoint(), MakePacket(Header(PacketProbeReply, 0), body));
    }
    c.peer.SendBytes(c.node.GetEndpoint(),
                     MakePacket(Header(PacketBandwidthEnd, 0), std::vector<uint8_t>(30)));
    c.node.Update();
    c.node.transport.InspectRemoteNode(c.peer.GetEndpoint(),
                                       [](RemoteNodeImpl& remote)
                                       {
                                           // A failed ASSERT inside a lambda leaves just the
                                           // lambda, not the test.
                                           ASSERT_EQ(remote.m_probeSamples.size(), 16u);
                                           ASSERT_EQ(remote.m_probeLengths.size(), 16u);
                                           EXPECT_GE(remote.m_probeSamples.back(), 5000);
                                           EXPECT_LT(remote.m_probeSamples.back(), 5000000);
                                           // Recorded lengths include the header: 20 + 12 = 32 for
                                           // a reply and 20 + 30 = 50 for the bandwidth packet.
                                           EXPECT_EQ(remote.m_probeLengths.back().second, 32u);
                                           EXPECT_EQ(remote.m_bandwidthLength, 50u);
                                           EXPECT_GT(remote.m_bandwidthEnd, 0u);
                                       });
}

TEST(TransportStatistics, RatesRollEverySecond)
{
    TransportStatistics statistics;
    statistics.m_sent.m_packets.Add(30);
    statistics.RollIfDue(999);
    EXPECT_EQ(statistics.m_sent.m_packets.m_thisSecond, 30u);
    // The rate divides by the time that passed, not by a fixed second: 30 packets in 1500 ms are
    // 20 per second. The roll then clears the running count but not the total.
    statistics.RollIfDue(1500);
    EXPECT_FLOAT_EQ(statistics.m_sent.m_packets.m_rate, 20.0f);
    EXPECT_FLOAT_EQ(statistics.m_sent.m_packets.m_peak, 20.0f);
    EXPECT_EQ(statistics.m_sent.m_packets.m_thisSecond, 0u);
    EXPECT_EQ(statistics.m_sent.m_packets.m_total, 30u);
    statistics.m_sent.m_packets.Add(5);
    // 1000 ms after the last roll, 5 packets give a rate of 5, while the peak keeps the earlier
    // 20.
    statistics.RollIfDue(2500);
    EXPECT_FLOAT_EQ(statistics.m_sent.m_packets.m_rate, 5.0f);
    EXPECT_FLOAT_EQ(statistics.m_sent.m_packets.m_peak, 20.0f);
}
