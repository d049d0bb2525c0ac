/*
 * Exercises connecting, refusing, restarting and disconnecting over loopback. Some tests run two
 * full nodes against each other, others pair one node with a RawPeer that sends hand-built packets
 * and reads back raw bytes. Connect and Disconnect take effect inside Update, so a test makes its
 * call, updates, and then reads the collected messages, the remote node's state or the captured
 * log. Time comes from the node's now field, which lets timeouts be crossed without waiting.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ZorNet/LogSinkCapture.h"
#include "ZorNet/Transport/LossReorderShim.h"
#include "ZorNet/TransportHarness.h"

using namespace NetTest;

TEST(Handshake, TwoTransportsConnectOnLoopback)
{
    Node a(1), b(2);
    a.transport.Connect(b.GetEndpoint());
    RunBoth(a, b, 3, 10);
    ASSERT_EQ(a.Messages<MessageConnectionAccepted>().size(), 1u);
    ASSERT_EQ(b.Messages<MessageIncomingConnection>().size(), 1u);
    const RemoteNode& seenByA = a.Messages<MessageConnectionAccepted>()[0]->GetNode();
    const RemoteNode& seenByB = b.Messages<MessageIncomingConnection>()[0]->GetNode();
    EXPECT_EQ(seenByA.m_nodeId, 2u);
    EXPECT_EQ(seenByB.m_nodeId, 1u);
    EXPECT_EQ(seenByA.m_mtu, 1200u);
    EXPECT_EQ(seenByB.m_mtu, 1200u);
    EXPECT_EQ(seenByB.m_activeEndpoint, a.GetEndpoint());
    EXPECT_EQ(seenByB.m_seenAs, b.GetEndpoint()) << "how the caller addressed us";
    EXPECT_EQ(seenByA.m_seenAs, a.GetEndpoint()) << "how the peer sees us";
    EXPECT_EQ(a.Messages<MessageConnectionAccepted>()[0]->GetNodeId(), 2u);
    EXPECT_EQ(a.transport.GetRemoteNodeState(b.GetEndpoint()), RemoteNodeImpl::StateConnected);
    EXPECT_EQ(b.transport.GetRemoteNodeState(a.GetEndpoint()), RemoteNodeImpl::StateConnected);

    // Connecting again to a connected peer does nothing.
    a.transport.Connect(b.GetEndpoint());
    // A request with a new connection id would make b end the old connection and accept again, as
    // RepeatedAndRestartedRequests shows, so one incoming message and no disconnection mean that
    // no such request arrived.
    RunBoth(a, b, 3, 10);
    EXPECT_EQ(b.Messages<MessageIncomingConnection>().size(), 1u);
    EXPECT_TRUE(b.Messages<MessageDisconnection>().empty());
}

TEST(Handshake, RequestLayoutPaddedTo1200)
{
    Node a(0x0102030405060708ull);
    a.transport.SetLocalAddresses({"192.168.1.4", "10.0.0.9"});
    RawPeer peer;
    a.transport.Connect(peer.GetEndpoint());
    a.Update();
    EXPECT_TRUE(peer.Receive().empty()) << "requests run after the channels: the packet leaves next update";
    a.Update();
    const std::vector<RawPacket> packets = peer.Receive();
    ASSERT_EQ(packets.size(), 1u);
    const RawPacket& request = packets[0];
    ASSERT_EQ(request.bytes.size(), 1200u);
    EXPECT_EQ(request.header.m_type, PacketConnectRequest);
    EXPECT_EQ(request.header.m_flags, FlagReliable);
    EXPECT_EQ(request.header.m_sequence, 0u);
    EXPECT_EQ(request.header.m_headerSize, 20u);
    const uint16_t port = a.transport.GetLocalPort();
    // Ports travel low byte first, so 16999 (0x4267) would give lo 0x67 and hi 0x42.
    const uint8_t lo = static_cast<uint8_t>(port), hi = static_cast<uint8_t>(port >> 8);
    const uint16_t peerPort = peer.socket.GetLocalPort();
    // After the header come 6 bytes of called endpoint, 8 of node id, 2 of port, 4 of count and 2
    // * 6 of addresses, 32 in all. The connection id in bytes 52 to 55 is left out of the
    // comparison.
    const std::vector<uint8_t> body(request.bytes.begin() + 20, request.bytes.begin() + 52);
    const std::vector<uint8_t> expected = {
        static_cast<uint8_t>(peerPort),
        static_cast<uint8_t>(peerPort >> 8),
        127,
        0,
        0,
        1, // called endpoint
        8,
        7,
        6,
        5,
        4,
        3,
        2,
        1, // node id
        lo,
        hi, // local port
        2,
        0,
        0,
        0, // two addresses
        lo,
        hi,
        192,
        168,
        1,
        4,
        lo,
        hi,
        10,
        0,
        0,
        9, // with the local port
    };
    EXPECT_EQ(body, expected);
    // The body ends at 20 + 36 = 56. Padding fills the rest, so the datagram's own length is the
    // size being probed.
    for (size_t i = 56; i < 1200; ++i)
        ASSERT_EQ(request.bytes[i], 'x') << i;
}

TEST(Handshake, UnansweredProbesStepDownThenFail)
{
    LogSinkCapture sink(LogLevelDebug, {"Connections"});
    Node a(1);
    RawPeer peer;
    a.transport.Connect(peer.GetEndpoint());
    a.Update();
    std::vector<size_t> sizes;
    for (int i = 0; i < 20; ++i)
    {
        a.Update();
        for (const RawPacket& packet : peer.Receive())
        {
            EXPECT_EQ(packet.header.m_sequence, 0u) << "every probe keeps the request's sequence";
            sizes.push_back(packet.bytes.size());
        }
        // Steps of 501 ms pass the 500 ms resend delay, so each turn of the loop yields one probe:
        // three of 1200, three of 1000, then 576 for the remaining fourteen.
        a.now += 501;
    }
    const std::vector<size_t> expected = {1200, 1200, 1200, 1000, 1000, 1000, 576, 576, 576, 576,
                                          576,  576,  576,  576,  576,  576,  576, 576, 576, 576};
    EXPECT_EQ(sizes, expected);
    EXPECT_TRUE(a.Messages<MessageConnectionFailed>().empty());

    a.now = 100000;
    a.Update();
    EXPECT_TRUE(a.Messages<MessageConnectionFailed>().empty()) << "fails only after 100000 ms";
    a.now = 100001;
    a.Update();
    ASSERT_EQ(a.Messages<MessageConnectionFailed>().size(), 1u);
    // No reply came, so the peer's id was never learned and stays 0.
    EXPECT_EQ(a.Messages<MessageConnectionFailed>()[0]->GetNodeId(), 0u);
    EXPECT_EQ(a.transport.GetRemoteNodeCount(), 0u);
    EXPECT_EQ(
        sink.CountContaining(
            "[Debug - Connections ] Connection failed with Remote peer (Id : 0 Active endpoint : 127.0.0.1:"),
        1u);
}

TEST(Handshake, AThousandByteRequestGivesBothSidesMtu1000)
{
    Node a(1), b(2);
    LossReorderShim shim(0, 0, 1);
    // Dropping by length imitates a path that cannot carry 1200 bytes. After three losses the
    // caller steps down, and the fourth request, of 1000 bytes, arrives.
    shim.SetDropRule([](const Datagram& datagram) { return datagram.GetLength() == 1200; });
    b.transport.SetReceiveFilter(&shim);
    a.transport.Connect(b.GetEndpoint());
    RunBoth(a, b, 40, 100);
    ASSERT_EQ(a.Messages<MessageConnectionAccepted>().size(), 1u);
    ASSERT_EQ(b.Messages<MessageIncomingConnection>().size(), 1u);
    EXPECT_EQ(shim.GetDropped(), 3u) << "three 1200-byte requests were lost";
    EXPECT_EQ(a.transport.GetRemoteNodeMtu(b.GetEndpoint()), 1000u);
    EXPECT_EQ(b.transport.GetRemoteNodeMtu(a.GetEndpoint()), 1000u);

    // Data then goes in shares of 980 bytes.
    const std::string big(2000, 'm');
    // 2000 bytes leave as 980 + 980 + 40, where 980 is the MTU of 1000 less the 20-byte header.
    a.Send(b.GetEndpoint(), big);
    // b was given the shim's address, and the shim is destroyed before b because it was declared
    // later, so the filter has to come off before the test ends.
    b.transport.SetReceiveFilter(nullptr);
    RunBoth(a, b, 5, 10);
    EXPECT_EQ(b.ReceivedTexts(), std::vector<std::string>{big});
}

TEST(Handshake, RepeatedAndRestartedRequests)
{
    Node a(1);
    RawPeer peer;
    peer.SendBytes(a.GetEndpoint(), peer.MakeRequest(a.GetEndpoint(), 5));
    // The same connection id marks this as a repeat and not as a restart, so it brings neither a
    // second message nor a second reply.
    peer.SendBytes(a.GetEndpoint(), peer.MakeRequest(a.GetEndpoint(), 5));
    a.Update();
    EXPECT_EQ(a.Messages<MessageIncomingConnection>().size(), 1u);
    EXPECT_TRUE(a.Messages<MessageDisconnection>().empty());
    const std::vector<RawPacket> replies = peer.Receive();
    ASSERT_EQ(replies.size(), 1u);
    const RawPacket& reply = replies[0];
    EXPECT_EQ(reply.header.m_type, PacketConnectReply);
    EXPECT_EQ(reply.header.m_flags, FlagReliable | FlagAckValid);
    EXPECT_EQ(reply.header.m_ack, 0u);
    EXPECT_EQ(reply.bytes[20], 1) << "accepted";
    EXPECT_EQ(reply.bytes[21] | reply.bytes[22] << 8, 1200) << "the request's length";
    // The handshake data starts at 23, after the result byte and the two size bytes. With no local
    // addresses in it, the connection id sits at 23 + 20 = 43.
    EXPECT_EQ(reply.BodyU32(23 + 6 + 8 + 2 + 4), 5u) << "the request's connection id";

    // Id 6 differs from the 5 of the live connection, so the peer counts as restarted: the old
    // connection ends and a new one takes its place, with the new request's length as MTU.
    peer.SendBytes(a.GetEndpoint(), peer.MakeRequest(a.GetEndpoint(), 6, 1000));
    a.Update();
    EXPECT_EQ(a.Messages<MessageDisconnection>().size(), 1u);
    EXPECT_EQ(a.Messages<MessageIncomingConnection>().size(), 2u);
    EXPECT_EQ(a.transport.GetRemoteNodeMtu(peer.GetEndpoint()), 1000u);
}

TEST(Handshake, OnlyProbedSizesBecomeTheMtu)
{
    LogSinkCapture sink(LogLevelError);
    Node a(1);
    RawPeer peer;
    // A request of a size no peer probes is not accepted.
    peer.SendBytes(a.GetEndpoint(), peer.MakeRequest(a.GetEndpoint(), 5, 700));
    a.Update();
    EXPECT_TRUE(a.Messages<MessageIncomingConnection>().empty());
    EXPECT_EQ(a.transport.GetRemoteNodeCount(), 0u);
    EXPECT_TRUE(sink.Has("[Error - Transport ] Connection Request of unsupported size 700"));

    // A reply whose size would make the per-packet share 0 or negative, or too large, is dropped.
    a.transport.Connect(peer.GetEndpoint());
    a.Update();
    a.Update();
    peer.Receive();
    // With the 20-byte header taken off, 0 would leave a share of -20, 20 a share of 0 and 21 a
    // share of 1; 577 and 1201 lie one above probed sizes.
    for (const uint16_t size :
         {uint16_t(0), uint16_t(20), uint16_t(21), uint16_t(577), uint16_t(1201), uint16_t(65535)})
    {
        peer.SendBytes(a.GetEndpoint(), peer.MakeReply(a.GetEndpoint(), 1, size, 0));
        a.Update();
        EXPECT_TRUE(a.Messages<MessageConnectionAccepted>().empty()) << size;
        EXPECT_EQ(a.transport.GetRemoteNodeState(peer.GetEndpoint()), RemoteNodeImpl::StateConnecting)
            << size;
    }
    EXPECT_TRUE(sink.Has("[Error - Transport ] Connection Reply of unsupported size 20"));
    // The bad replies left the attempt alive, so a valid one still completes it. The MTU comes
    // from the reply's size field, although the request went out with 1200 bytes.
    peer.SendBytes(a.GetEndpoint(), peer.MakeReply(a.GetEndpoint(), 1, 576, 0));
    a.Update();
    EXPECT_EQ(a.Messages<MessageConnectionAccepted>().size(), 1u);
    EXPECT_EQ(a.transport.GetRemoteNodeMtu(peer.GetEndpoint()), 576u);
}

TEST(Handshake, RefusedReplyEndsTheAttempt)
{
    LogSinkCapture sink(LogLevelDebug, {"Connections"});
    Node a(1);
    RawPeer peer;
    a.transport.Connect(peer.GetEndpoint());
    a.Update();
    a.Update();
    peer.SendBytes(a.GetEndpoint(), peer.MakeReply(a.GetEndpoint(), 0, 1200, 0));
    a.Update();
    EXPECT_EQ(a.Messages<MessageConnectionRefused>().size(), 1u);
    EXPECT_EQ(a.transport.GetRemoteNodeCount(), 0u);
    EXPECT_EQ(sink.CountContaining("Connection refused from remote (Id : 98 Active endpoint : 127.0.0.1:"),
              1u);
}

TEST(Handshake, SendsWhileConnectingWaitForTheConnection)
{
    Node a(1), b(2);
    a.transport.Connect(b.GetEndpoint());
    // No MTU is agreed at this point, so the final piece size is still unknown. Once connected at
    // 1200 the text takes 1180 + 1180 + 640 bytes, and "second" must still arrive after it.
    a.Send(b.GetEndpoint(), std::string(3000, 'w'));
    a.Send(b.GetEndpoint(), "second");
    RunBoth(a, b, 6, 10);
    EXPECT_EQ(b.ReceivedTexts(), (std::vector<std::string>{std::string(3000, 'w'), "second"}));
    EXPECT_TRUE(b.Messages<MessageIncomingOfflineData>().empty());
}

TEST(Handshake, DisconnectBothWays)
{
    LogSinkCapture sink(LogLevelDebug, {"Connections"});
    Node a(1), b(2);
    a.transport.Connect(b.GetEndpoint());
    RunBoth(a, b, 3, 10);
    a.transport.Disconnect(Endpoint::Loopback(1)) /* no such peer: nothing happens */;
    a.transport.Disconnect(b.GetEndpoint());
    // The caller gets its own disconnection message at once, but the remote entry has to outlive
    // this update because the closing packet is still to be sent.
    a.Update();
    EXPECT_EQ(a.Messages<MessageDisconnection>().size(), 1u);
    EXPECT_EQ(a.transport.GetRemoteNodeCount(), 1u) << "the packet goes out in the next update";
    RunBoth(a, b, 2, 10);
    EXPECT_EQ(a.transport.GetRemoteNodeCount(), 0u);
    EXPECT_EQ(b.Messages<MessageDisconnection>().size(), 1u);
    EXPECT_EQ(b.Messages<MessageDisconnection>()[0]->GetNodeId(), 1u);
    EXPECT_EQ(b.transport.GetRemoteNodeCount(), 0u);
    // The sink hears both nodes: the line with "to" comes from a and names id 2, the one with
    // "from" comes from b and names id 1.
    EXPECT_EQ(sink.CountContaining("Disconnection to remote peer (Id : 2"), 1u);
    EXPECT_EQ(sink.CountContaining("Disconnection from Remote peer (Id : 1"), 1u);
}
