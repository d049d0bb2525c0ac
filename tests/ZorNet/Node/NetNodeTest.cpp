// The network node: threaded nodes that connect and exchange data, start and stop, the table of
// peers, service registration and the order of dispatch, node ids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZorNet/Node/ServicePinger.h"
#include "ZorNet/Node/StageChain.h"
#include "ZorNet/NodeHarness.h"
#include "ZorNet/TransportHarness.h"

using namespace NetTest;

namespace
{
// Builds a datagram that needs no connection: the text's bytes follow the header, without a
// terminating zero.
std::vector<uint8_t> OutOfBand(const std::string& text)
{
    return MakePacket(Header(PacketData, FlagOutOfBand), std::vector<uint8_t>(text.begin(), text.end()));
}
} // namespace

TEST(NetNode, ThreadedNodesConnectAndExchangeData)
{
    TestNode a(true), b(true);
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(b.Start());
    const Endpoint toB = b.GetEndpoint(), toA = a.GetEndpoint();
    a.node.GetTransport()->Connect(toB);
    // Each side learns of the connection through its own message, so both must have arrived before
    // the tables of peers are checked.
    ASSERT_TRUE(PollUntil(a, b,
                          [&] {
                              return a.Count<MessageConnectionAccepted>() == 1 &&
                                     b.Count<MessageIncomingConnection>() == 1;
                          }));
    EXPECT_TRUE(a.node.IsConnected(toB));
    EXPECT_TRUE(b.node.IsConnected(toA));
    EXPECT_TRUE(a.node.IsConnectedToNode(b.node.GetNodeId()));
    RemoteNode seen;
    ASSERT_TRUE(b.node.FindRemoteNodeById(a.node.GetNodeId(), seen));
    EXPECT_EQ(seen.m_activeEndpoint, toA);

    // 3000 bytes exceed a usual 1500-byte Ethernet frame. The text must still arrive as one
    // message, and after the short one sent before it.
    const std::string big(3000, 'r');
    EXPECT_TRUE(a.node.Send(toB, "reliable", 8));
    EXPECT_TRUE(a.node.Send(toB, big.data(), static_cast<uint32_t>(big.size())));
    EXPECT_TRUE(b.node.SendOutOfBand(toA, "out of band", 11));
    ASSERT_TRUE(PollUntil(
        a, b,
        [&] { return b.Count<MessageIncomingData>() == 2 && a.Count<MessageIncomingOfflineData>() == 1; }));
    EXPECT_EQ(b.Texts<MessageIncomingData>(), (std::vector<std::string>{"reliable", big}));
    EXPECT_EQ(a.Texts<MessageIncomingOfflineData>(), std::vector<std::string>{"out of band"});

    // b's processor sees the disconnection after the entry is gone.
    std::vector<std::string> log;
    RecordingProcessor watcher("watch", log);
    // Starts as true so that the check below fails if the disconnection never reaches the
    // processor.
    bool connectedWhenSeen = true;
    watcher.onMessage = [&](Message& message)
    {
        // Asks the node from inside the dispatch, which shows the state of the table at the moment
        // a processor sees the message.
        if (IsA(&message, MessageDisconnection::GetTypeInfo()))
            connectedWhenSeen = b.node.IsConnected(toA);
    };
    b.node.RegisterService(&watcher);
    a.node.Disconnect(toB);
    ASSERT_TRUE(PollUntil(a, b, [&] { return b.Count<MessageDisconnection>() == 1; }));
    EXPECT_FALSE(connectedWhenSeen);
    EXPECT_FALSE(b.node.IsConnected(toA));
    EXPECT_FALSE(a.node.IsConnected(toB));
    // The watcher is declared after the nodes and so destroyed before them. It has to be
    // unregistered first, or b would keep a pointer to it.
    b.node.UnregisterService(&watcher);
}

TEST(NetNode, ANodeNeverStartedHasNoTransport)
{
    NetNode node;
    EXPECT_EQ(node.NextMessage(), nullptr);
    EXPECT_FALSE(node.IsStarted());
    EXPECT_EQ(node.GetTransport(), nullptr);
    // A send while stopped waits in the chain and leaves with the first flush after a start.
    EXPECT_TRUE(node.SendOutOfBand(Endpoint::Loopback(1), "later", 5));
    // The send reports success although there is no transport. The message sits in the chain's
    // downward input, and since no run has carried it further, the output is empty.
    EXPECT_EQ(node.GetStageChain().GetDownwardOutput().size(), 0u);
    EXPECT_EQ(node.GetStageChain().GetDownwardInput().size(), 1u);
}

TEST(NetNode, StartHandsTheConnectionTimeoutToTheTransport)
{
    TestNode test;
    EXPECT_EQ(test.node.GetConnectionTimeout(), 15000u);
    ASSERT_TRUE(test.Start());
    EXPECT_EQ(test.node.GetTransport()->GetConnectionTimeout(), 15000u);
    EXPECT_FALSE(test.node.Start(0)) << "already started";
    // A change made while the node runs reaches the transport at once.
    test.node.SetConnectionTimeout(60000);
    EXPECT_EQ(test.node.GetTransport()->GetConnectionTimeout(), 60000u);
    test.node.Stop();
    EXPECT_EQ(test.node.NextMessage(), nullptr);
    // The node keeps the value itself, so the restarted transport gets 60000 and not the default
    // of 15000.
    ASSERT_TRUE(test.Start());
    EXPECT_EQ(test.node.GetTransport()->GetConnectionTimeout(), 60000u);
}

TEST(NetNode, AFailedStartKeepsTheTransportUntilStop)
{
    // Holds a port, so that the node's attempt to open the same one fails.
    UdpSocket holder;
    ASSERT_TRUE(holder.Open(0));
    NetNode node;
    // Whatever the failing start prints is captured and dropped, which keeps it out of the test's
    // output.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(node.Start(holder.GetLocalPort()));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(node.IsStarted());
    // Port 0 would let the system pick a free port, yet the start is refused: after a failure the
    // node still counts as started until Stop is called.
    EXPECT_FALSE(node.Start(0));
    node.Stop();
    EXPECT_TRUE(node.Start(0));
}

TEST(NetNode, IdsOfOneMicrosecondDifferOnlyInTheUpperHalf)
{
    // 1 second and 5 microseconds give 1 * 1000000 + 5 = 1000005, and a third argument of 0 adds
    // nothing.
    EXPECT_EQ(NetNode::ComposeNodeId(1, 5, 0), 1000005u);
    const uint64_t first = NetNode::ComposeNodeId(1700000000, 123456, 17);
    const uint64_t second = NetNode::ComposeNodeId(1700000000, 123456, 32000);
    EXPECT_EQ(first & 0xFFFFFFFFu, second & 0xFFFFFFFFu);
    // The time part is equal in both ids and cancels out in the XOR. What remains above bit 32 is
    // 17 ^ 32000 = 32017, so the third argument touches no bit of the lower half.
    EXPECT_EQ((first ^ second) >> 32, 17u ^ 32000u);
    NetNode a, b;
    EXPECT_NE(a.GetNodeId(), 0u);
    // The id belongs to the node and does not change from call to call.
    EXPECT_EQ(a.GetNodeId(), a.GetNodeId());
}

// Dispatch: two recording processors on an unthreaded node, fed out-of-band datagrams.
struct Dispatching : testing::Test
{
    void SetUp() override
    {
        // The node starts before the two processors register, which puts the pinger ahead of them
        // in the list of services.
        ASSERT_TRUE(test.Start());
        test.node.RegisterService(&first);
        test.node.RegisterService(&second);
    }
    void Feed(const std::vector<std::string>& texts)
    {
        for (const std::string& text : texts)
            peer.SendBytes(test.GetEndpoint(), OutOfBand(text));
        // Polls once after all texts are sent, so one call may dispatch several messages.
        test.Poll();
    }
    // The order of these members matters. The log comes first because both processors are built on
    // it, and the node comes after the processors, so it is destroyed while the ones registered
    // with it still exist.
    std::vector<std::string> log;
    RecordingProcessor first{"first", log}, second{"second", log};
    TestNode test;
    RawPeer peer;
};

TEST_F(Dispatching, ProcessorsSeeMessagesInRegistrationOrderAndConsumedOnesStop)
{
    // The first processor consumes "mine", so neither the second processor nor the application
    // sees it. "yours" is refused by both and goes all the way.
    first.consume = [](const std::string& text) { return text == "mine"; };
    Feed({"mine", "yours"});
    // The pinger, registered at start, comes first and takes neither.
    EXPECT_EQ(log, (std::vector<std::string>{"first:mine", "first:yours", "second:yours"}));
    EXPECT_EQ(test.Texts<MessageIncomingOfflineData>(), std::vector<std::string>{"yours"});
    EXPECT_GT(first.updates, 0);
    EXPECT_EQ(first.updates, second.updates) << "every processor updates at every dispatch";
}

TEST_F(Dispatching, PostedOutputGoesToSubscribersFirst)
{
    RecordingProcessor subscriber("subscriber", log);
    subscriber.consume = [](const std::string& text) { return text == "taken"; };
    first.AddSubscriber(&subscriber);
    // Adding the same subscriber again has no effect: each posted message is logged once, and the
    // list holds one entry.
    first.AddSubscriber(&subscriber);
    first.toPost = {"taken", "left"};
    Feed({"incoming"});
    // The second processor is missing from the posted texts: output is offered to the poster's
    // subscribers, not to the other services. "taken" ends with the subscriber, while "left" goes
    // on to the application.
    EXPECT_EQ(log, (std::vector<std::string>{"first:incoming", "second:incoming", "subscriber:taken",
                                             "subscriber:left"}));
    // The application sees the transport's message first, then what the processors posted.
    EXPECT_EQ(test.Texts<MessageIncomingOfflineData>(), (std::vector<std::string>{"incoming", "left"}));
    EXPECT_EQ(first.GetSubscribers().size(), 1u);
    // The subscriber is local to this test and dies before the fixture's processor, so the list
    // that points to it is emptied here.
    test.node.UnregisterService(&first);
    EXPECT_TRUE(first.GetSubscribers().empty()) << "unregistering forgets the subscribers";
}

TEST_F(Dispatching, RegistrationIsOnceAndThePingerFollowsAfterARestart)
{
    // SetUp has registered this processor already. The second call is ignored, so its count of
    // registrations stays at 1.
    test.node.RegisterService(&first);
    EXPECT_EQ(first.registered, 1);
    // A reference to the node's own list, so the checks below follow each stop and start without
    // asking for it again.
    const std::vector<MessageProcessor*>& services = test.node.GetServices();
    ASSERT_EQ(services.size(), 3u);
    EXPECT_EQ(services[0], &test.node.GetPinger());
    test.node.Stop();
    EXPECT_EQ(services.size(), 2u) << "the pinger leaves with the transport, the others stay";
    ASSERT_TRUE(test.Start());
    ASSERT_EQ(services.size(), 3u);
    // The two processors kept their places through the stop and moved up to 0 and 1. The start
    // then appends the pinger, which now sees messages last.
    EXPECT_EQ(services[0], &first);
    EXPECT_EQ(services[1], &second);
    EXPECT_EQ(services[2], &test.node.GetPinger());
    EXPECT_EQ(first.GetNode(), &test.node);
    test.node.UnregisterAllServices();
    EXPECT_TRUE(services.empty());
    EXPECT_EQ(first.GetNode(), nullptr);
}

TEST_F(Dispatching, TheTableOfPeersIsKeptBeforeAnyProcessorSeesTheMessage)
{
    bool connectedWhenSeen = false;
    first.onMessage = [&](Message& message)
    {
        if (IsA(&message, MessageIncomingConnection::GetTypeInfo()))
            connectedWhenSeen = test.node.IsConnected(peer.GetEndpoint());
    };
    // Consumes every message, so nothing reaches the application. The table is filled all the
    // same, as it does not depend on what processors do with the message.
    first.consume = [](const std::string&) { return true; };
    peer.SendBytes(test.GetEndpoint(), peer.MakeRequest(test.GetEndpoint(), 5));
    test.Poll();
    EXPECT_TRUE(connectedWhenSeen);
    EXPECT_EQ(test.Count<MessageIncomingConnection>(), 0u) << "consumed";
    std::vector<Endpoint> endpoints;
    test.node.GetConnectedEndpoints(endpoints);
    EXPECT_EQ(endpoints, std::vector<Endpoint>{peer.GetEndpoint()});
    std::vector<std::pair<uint64_t, Endpoint>> nodes;
    test.node.GetRemoteNodes(nodes);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].first, 99u);
    // The peer disconnects: the entry goes.
    peer.SendBytes(test.GetEndpoint(), MakePacket(Header(PacketDisconnect, FlagReliable, 1)));
    test.Poll();
    EXPECT_FALSE(test.node.IsConnected(peer.GetEndpoint()));
    RemoteNode gone;
    EXPECT_FALSE(test.node.FindRemoteNode(peer.GetEndpoint(), gone));
}

TEST_F(Dispatching, ASendMadeByAStageDuringAFlushLeavesWithTheNextFlush)
{
    // Answers each out-of-band message from inside the chain's own run, while the message is still
    // on its way up.
    struct Echo : StagedMessageProcessor
    {
        void HandleUp(std::unique_ptr<Message> message) override
        {
            if (IsA(message.get(), MessageIncomingOfflineData::GetTypeInfo()))
                GetNode()->SendOutOfBand(static_cast<TransportMessage&>(*message).GetEndpoint(), "echo", 4);
            // Passes the message on. Without this call it would end here, and NextMessage below
            // would not return "ping".
            StagedMessageProcessor::HandleUp(std::move(message));
        }
    } echo;
    test.node.GetStageChain().AddStage(&echo);
    EXPECT_EQ(echo.GetNode(), &test.node);
    peer.SendBytes(test.GetEndpoint(), OutOfBand("ping"));
    EXPECT_EQ(TextOf(*test.node.NextMessage()), "ping");
    // The echo entered at the top while the run was already under way, so that run did not carry
    // it down. The Flush below takes it through the chain, and the transport's Update puts it on
    // the wire.
    EXPECT_EQ(test.node.GetStageChain().GetDownwardInput().size(), 1u) << "held at the top of the chain";
    EXPECT_TRUE(peer.Receive().empty());
    test.node.Flush();
    test.node.GetTransport()->Update();
    const std::vector<RawPacket> packets = peer.Receive();
    ASSERT_EQ(packets.size(), 1u);
    // The payload starts after the 20 bytes of the packet header.
    EXPECT_EQ(std::string(packets[0].bytes.begin() + 20, packets[0].bytes.end()), "echo");
    // The stage is local and dies before the node, so it must leave the chain first.
    test.node.GetStageChain().RemoveStage(&echo);
    EXPECT_EQ(echo.GetNode(), nullptr);
}
