// The connectivity client against a server scripted by hand: alias registration and resolution,
// traversal requests and their tasks, punches, callbacks, and server codes from strangers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ZorNet/Connectivity/ClientConnectivity.h"
#include "ZorNet/Connectivity/ConnectivityMessages.h"
#include "ZorNet/Connectivity/ConnectivityTask.h"
#include "ZorNet/LogSinkCapture.h"
#include "ZorNet/ServerHarness.h"

using namespace NetTest;

namespace
{
// A real node runs the connectivity client as a service and exchanges packets with a scripted
// server and raw peers. Nothing answers by itself: a test sends the bytes of each reply, then
// calls Step so the node can process them and its clock can move. Results are seen in three
// places: messages the node posted, the client's active tasks, and packets that reached the server
// or a peer. Connectivity payloads start with the byte 2 and a code, followed by the fields of
// that code. Most tests connect the server first, because node and alias lookups are dropped
// without it.
struct Connectivity : testing::Test
{
    // The client learns the server's address before it is registered, so it is fully set up when
    // the node first steps it.
    void SetUp() override
    {
        ASSERT_TRUE(node.Start());
        client.SetServerEndpoint(server.GetEndpoint());
        node.node.RegisterService(&client);
    }
    // Members are destroyed in reverse order, the client before the node, so the node has to let
    // go of its pointer first.
    void TearDown() override { node.node.UnregisterService(&client); }
    // The first call starts the connection and returns false; once the server has accepted and the
    // node has stepped, the same call returns true.
    void ConnectServer()
    {
        EXPECT_FALSE(client.ConnectServer());
        Step(node);
        ASSERT_TRUE(server.Accept(node));
        Step(node, 2);
        ASSERT_EQ(client.GetServerState(), ClientConnectivity::ServerConnected);
        EXPECT_TRUE(client.ConnectServer());
        // The payloads are read and thrown away, so that a test's later comparison holds only what
        // the test itself caused.
        server.Payloads();
    }
    // A target record with the given id and one internal address.
    static Bytes Target(uint64_t nodeId, int32_t type, const Endpoint& internal,
                        const Endpoint& external = Endpoint())
    {
        ConnectivityTarget target;
        target.m_eTargetType = type;
        target.m_idNode = nodeId;
        target.m_endpointExternalAddress = external;
        // Port 0 stands for "no address given". The internal list then stays empty instead of
        // holding an unusable entry.
        if (internal.GetPort() != 0)
            target.m_vecInternalAddresses = {internal};
        Buffer buffer;
        target.Write(buffer);
        return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    }
    // Builds the server's message that names a target: code 8, the target record, then a byte that
    // is 1 when this node is to be the initiator and 0 when it is not.
    static Bytes Code8(const Bytes& target, uint8_t initiator)
    {
        Bytes payload = {2, 8};
        payload.insert(payload.end(), target.begin(), target.end());
        payload.push_back(initiator);
        return payload;
    }
    // Reading takes the payloads from the server, so a second call returns only newer ones.
    // Out-of-band payloads are left out, which keeps connectionless traffic from disturbing exact
    // comparisons.
    std::vector<Bytes> ReliablePayloads()
    {
        std::vector<Bytes> payloads;
        for (const ScriptedServer::Payload& payload : server.Payloads())
        {
            if (!payload.outOfBand)
                payloads.push_back(payload.bytes);
        }
        return payloads;
    }
    // The cast is unchecked. Alias registrations sit in the same task list, so use this only where
    // the test has started traversals; an index past the end throws.
    ConnectivityTask* Traversal(size_t index)
    {
        return static_cast<ConnectivityTask*>(client.GetActiveTasks().at(index).get());
    }

    TestNode node;
    ScriptedServer server;
    ClientConnectivity client;
};

Bytes AliasRequest(const std::string& alias)
{
    // Code 11 with action 0, then the alias. The server's answer repeats the action byte, which is
    // how the client matches it to the request.
    Bytes bytes = {2, 11, 0};
    PutString(bytes, alias);
    return bytes;
}
} // namespace

TEST_F(Connectivity, AnAliasRegisteredBeforeTheServerConnectionWaitsForIt)
{
    client.RegisterAlias("host");
    EXPECT_EQ(client.GetAlias(), "host");
    // Five hundred steps of 10 ms let five seconds pass unconnected, so a deadline counted from
    // the registration would differ clearly from one counted from the connection.
    Step(node, 500, 10);
    EXPECT_TRUE(ReliablePayloads().empty()) << "nothing before the connection";
    ASSERT_TRUE(server.Accept(node));
    // The acceptance is handled in the next step, which first moves the clock by 10 ms.
    const uint32_t acceptedAt = node.now + 10;
    Step(node);
    ASSERT_EQ(client.GetActiveTasks().size(), 1u);
    EXPECT_EQ(client.GetActiveTasks()[0]->GetDeadline(), acceptedAt + 10000) << "the deadline restarts";
    Step(node);
    EXPECT_EQ(ReliablePayloads(), std::vector<Bytes>{AliasRequest("host")});
    // Code 12, action 0, result 0, then the alias again.
    Bytes answer = {2, 12, 0, 0};
    PutString(answer, "host");
    server.SendReliable(node, answer);
    Step(node, 2);
    const std::vector<MessageAliasRegistrationResult*> results =
        node.Posted<MessageAliasRegistrationResult>();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->m_result, 0);
    EXPECT_EQ(results[0]->m_alias, "host");
    EXPECT_EQ(results[0]->ToString(),
              "Message Type : ZorNet::MessageAliasRegistrationResult Result  : 0 Action  : 0 Alias   : host");
    EXPECT_TRUE(client.GetActiveTasks().empty());
}

TEST_F(Connectivity, AnAnswerForAnotherActionIsIgnoredUntilTheTimeOut)
{
    ConnectServer();
    client.RegisterAlias("host");
    Step(node);
    EXPECT_EQ(ReliablePayloads(), std::vector<Bytes>{AliasRequest("host")});
    // Action 1 does not match the registration's action 0, so this answer must neither finish the
    // task nor post a result.
    server.SendReliable(node, {2, 12, 1, 0});
    Step(node, 2);
    EXPECT_TRUE(node.Posted<MessageAliasRegistrationResult>().empty());
    // One step of 10001 ms passes the ten-second deadline.
    Step(node, 1, 10001);
    const std::vector<MessageAliasRegistrationResult*> results =
        node.Posted<MessageAliasRegistrationResult>();
    ASSERT_EQ(results.size(), 1u);
    // Result 4 reports the time-out. The alias is empty because no accepted answer supplied one.
    EXPECT_EQ(results[0]->m_result, 4);
    EXPECT_EQ(results[0]->m_alias, "");
}

TEST_F(Connectivity, StatusAnswersPostOnlyRefusals)
{
    ConnectServer();
    client.ConnectToNode(77);
    Step(node);
    Bytes request = {2, 0};
    Put(request, 77, 8);
    request.push_back(1);
    EXPECT_EQ(ReliablePayloads(), std::vector<Bytes>{request});
    // Code 4 repeats the node id and ends with 1 for accepted or 0 for refused. Acceptance posts
    // nothing, since the outcome of the traversal is still open.
    Bytes accepted = {2, 4};
    Put(accepted, 77, 8);
    accepted.push_back(1);
    server.SendReliable(node, accepted);
    Step(node, 2);
    EXPECT_TRUE(node.Posted<MessageNatTraversalResult>().empty());
    Bytes refused = {2, 4};
    Put(refused, 77, 8);
    refused.push_back(0);
    server.SendReliable(node, refused);
    Step(node, 2);
    ASSERT_EQ(node.Posted<MessageNatTraversalResult>().size(), 1u);
    // The refusal is reported as result 1, unlike result 3 for a traversal that runs out of time.
    EXPECT_EQ(node.Posted<MessageNatTraversalResult>()[0]->m_result, 1);
    EXPECT_EQ(node.Posted<MessageNatTraversalResult>()[0]->m_peerNodeId, 77u);
    ASSERT_EQ(client.GetActiveTasks().size(), 1u) << "the task goes on waiting for its target";
    EXPECT_EQ(Traversal(0)->GetPhase(), ConnectivityTask::PhaseWaitingForTarget);
}

TEST_F(Connectivity, PunchesAreAnsweredOnlyForThisNode)
{
    RawPeer puncher;
    // The first punch names a node id that is not this one and must stay unanswered; the second
    // names this node.
    for (uint64_t id : {node.node.GetNodeId() + 1, node.node.GetNodeId()})
    {
        Bytes punch = {2, 9};
        Put(punch, id, 8);
        Put(punch, 0xABCD, 4);
        puncher.SendBytes(node.GetEndpoint(), MakePacket(Header(PacketData, FlagOutOfBand), punch));
    }
    Step(node, 2);
    std::vector<Bytes> answers;
    // The first 20 bytes of each packet are skipped to compare the payload alone.
    for (const RawPacket& packet : puncher.Receive())
        answers.emplace_back(packet.bytes.begin() + 20, packet.bytes.end());
    Bytes answer = {2, 10};
    Put(answer, node.node.GetNodeId(), 8);
    // The number sent in the punch comes back unchanged. A sender that puts its clock there can
    // work out the delay from the answer.
    Put(answer, 0xABCD, 4);
    EXPECT_EQ(answers, std::vector<Bytes>{answer});
}

TEST_F(Connectivity, ConnectRequestsFromTheServerOnly)
{
    ConnectServer();
    RawPeer other, stranger;
    // Code 16 asks the node to connect to the endpoint that follows.
    Bytes toServer = {2, 16}, toOther = {2, 16};
    PutEndpoint(toServer, server.GetEndpoint());
    PutEndpoint(toOther, other.GetEndpoint());
    server.SendReliable(node, toServer);
    Step(node, 2);
    EXPECT_TRUE(node.Posted<MessageIncomingData>().empty()) << "consumed";
    for (const RawPacket& packet : server.ReceiveAll())
        EXPECT_NE(packet.header.m_type, PacketConnectRequest) << "already connected";
    // From a stranger the same code changes nothing; from the server it opens the connection.
    stranger.SendBytes(node.GetEndpoint(), MakePacket(Header(PacketData, FlagOutOfBand), toOther));
    // The stranger also tries to plant a traversal target. Had it been believed, a task would
    // exist and the peer would receive punches.
    stranger.SendBytes(node.GetEndpoint(), MakePacket(Header(PacketData, FlagOutOfBand),
                                                      Code8(Target(5, 2, other.GetEndpoint()), 1)));
    Step(node, 3);
    EXPECT_TRUE(other.Receive().empty());
    EXPECT_TRUE(client.GetActiveTasks().empty());
    // The same bytes now work although they are again sent out of band, so it is the sender's
    // address that decides and not the way of sending.
    server.SendOutOfBand(node, toOther);
    Step(node, 2);
    const std::vector<RawPacket> packets = other.Receive();
    ASSERT_FALSE(packets.empty());
    EXPECT_EQ(packets[0].header.m_type, PacketConnectRequest);
}

// The server connection is never opened here. These three requests leave no task behind, unlike an
// alias registration, which is kept until the server is connected.
TEST_F(Connectivity, NothingIsAskedWithoutTheServer)
{
    client.ConnectToNode(77);
    client.ConnectToEndpoint(Endpoint::Loopback(9));
    client.ResolveAlias("x");
    Step(node, 2);
    EXPECT_TRUE(server.ReceiveAll().empty());
    EXPECT_TRUE(client.GetActiveTasks().empty());
    LogSinkCapture sink(LogLevelError, {"NatTraversal"});
    // This client was never registered with a node. Both calls below log the error once, and the
    // second also returns false, which gives the two lines counted.
    ClientConnectivity detached;
    detached.ConnectToNode(1);
    EXPECT_FALSE(detached.IsConnectedToServer());
    EXPECT_EQ(sink.Count("[Error - NatTraversal ] ClientConnectivity -Not attached To Node"), 2u);
}

TEST_F(Connectivity, TargetsFindTheirWaitingTasks)
{
    ConnectServer();
    RawPeer peer;
    client.ConnectToNode(77);
    client.ConnectToEndpoint(peer.GetEndpoint());
    Step(node);
    // A target for another node starts a task of its own.
    server.SendReliable(node, Code8(Target(88, 2, Endpoint()), 0));
    Step(node, 2);
    ASSERT_EQ(client.GetActiveTasks().size(), 3u);
    EXPECT_EQ(Traversal(0)->GetPhase(), ConnectivityTask::PhaseWaitingForTarget);
    EXPECT_EQ(Traversal(1)->GetPhase(), ConnectivityTask::PhaseWaitingForTarget);
    EXPECT_EQ(Traversal(2)->GetPhase(), ConnectivityTask::PhasePunching);
    EXPECT_FALSE(Traversal(2)->IsInitiator());
    EXPECT_TRUE(node.Posted<MessageConnectivityStarted>().empty());
    // By id for the type-0 task, by address and port for the type-1 task.
    server.SendReliable(node, Code8(Target(77, 2, Endpoint()), 1));
    // This target has id 99 and the peer as its external address, so it can match the second task
    // by address alone.
    server.SendReliable(node, Code8(Target(99, 2, Endpoint(), peer.GetEndpoint()), 1));
    Step(node, 2);
    ASSERT_EQ(client.GetActiveTasks().size(), 3u);
    EXPECT_EQ(Traversal(0)->GetPhase(), ConnectivityTask::PhasePunching);
    EXPECT_EQ(Traversal(1)->GetPhase(), ConnectivityTask::PhasePunching);
    // The task was started from an address and takes the node id from the target it was given.
    EXPECT_EQ(Traversal(1)->GetTarget().m_idNode, 99u);
    // The unrequested target for 88 had posted no start message, so these two belong to the two
    // tasks the test asked for.
    ASSERT_EQ(node.Posted<MessageConnectivityStarted>().size(), 2u);
    EXPECT_EQ(node.Posted<MessageConnectivityStarted>()[1]->m_external, peer.GetEndpoint());
}

TEST_F(Connectivity, AnUnansweredTraversalPunchesFiftyRoundsThenFails)
{
    ConnectServer();
    RawPeer silent;
    // The server's message alone starts this task; the client never asked for node 88.
    server.SendReliable(node, Code8(Target(88, 2, silent.GetEndpoint()), 0));
    Step(node);
    ASSERT_EQ(client.GetActiveTasks().size(), 1u);
    const uint32_t startedAt = node.now;
    size_t punches = 0;
    // The loop covers 10.5 seconds in small steps, long enough for every round and the failure
    // after them. Packets are collected as it goes.
    while (node.now - startedAt < 10500)
    {
        Step(node, 1, 10);
        for (const RawPacket& packet : silent.Receive())
            punches += packet.bytes.size() > 21 && packet.bytes[20] == 2 && packet.bytes[21] == 9 ? 1 : 0;
    }
    // The range leaves some slack around the fifty rounds, since the count depends on how rounds
    // fall on the steps.
    EXPECT_GE(punches, 45u);
    EXPECT_LE(punches, 51u);
    const std::vector<MessageNatTraversalResult*> results = node.Posted<MessageNatTraversalResult>();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->m_peerNodeId, 88u);
    EXPECT_EQ(results[0]->m_result, 3);
    EXPECT_TRUE(ReliablePayloads().empty()) << "no callback for a non-initiator";
}

TEST_F(Connectivity, AWaitingTaskThatNeverGetsItsTargetFails)
{
    ConnectServer();
    client.ConnectToNode(66);
    Step(node);
    // The request for node 66 is taken out here, so the loop at the end sees only what was sent
    // afterwards.
    ReliablePayloads();
    Step(node, 1, 10001);
    Step(node);
    const std::vector<MessageNatTraversalResult*> results = node.Posted<MessageNatTraversalResult>();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->m_peerNodeId, 66u);
    // Waiting in vain for a target fails with the same result as punching in vain.
    EXPECT_EQ(results[0]->m_result, 3);
    for (const ScriptedServer::Payload& payload : server.Payloads())
        EXPECT_FALSE(payload.outOfBand) << "no punch without a target";
}

TEST_F(Connectivity, TheInitiatorAsksACallbackThenSucceedsOnTheAnswer)
{
    ConnectServer();
    RawPeer target;
    client.ConnectToNode(77);
    Step(node);
    server.SendReliable(node, Code8(Target(77, 2, target.GetEndpoint()), 1));
    // About five seconds pass with no punch answered, which makes the initiator ask the server for
    // a callback while its task is still alive.
    Step(node, 52, 100);
    Bytes callback = {2, 15};
    Put(callback, 77, 8);
    // The callback request carries the target's id and this node's own port.
    Put(callback, node.node.GetTransport()->GetLocalPort(), 2);
    // The server never acknowledges, so the request is among resends of the first one.
    const std::vector<Bytes> payloads = ReliablePayloads();
    EXPECT_EQ(std::count(payloads.begin(), payloads.end(), callback), 1);
    // The target answers a punch.
    Bytes answer = {2, 10};
    Put(answer, 77, 8);
    // The echoed time lies 30 ms in the past and the following steps add more, so the measured
    // delay must be at least 30.
    Put(answer, node.now - 30, 4);
    // Drops the punches received so far, so the search below looks only at packets sent after the
    // answer.
    target.Receive();
    target.SendBytes(node.GetEndpoint(), MakePacket(Header(PacketData, FlagOutOfBand), answer));
    Step(node, 3);
    const std::vector<MessageNatTraversalResult*> results = node.Posted<MessageNatTraversalResult>();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->m_result, 0);
    EXPECT_EQ(results[0]->m_peerEndpoint, target.GetEndpoint());
    EXPECT_GE(results[0]->m_delay, 30u);
    bool connects = false;
    // Any packet may be the connection request, as it can arrive among others.
    for (const RawPacket& packet : target.Receive())
        connects = connects || packet.header.m_type == PacketConnectRequest;
    EXPECT_TRUE(connects) << "the initiator opens the connection";
}

TEST_F(Connectivity, AliasesResolveAndShortAnswersAreDropped)
{
    ConnectServer();
    client.ResolveAlias("lobby");
    Step(node);
    Bytes request = {2, 13};
    PutString(request, "lobby");
    EXPECT_EQ(ReliablePayloads(), std::vector<Bytes>{request});
    Bytes known = {2, 14};
    PutString(known, "lobby");
    known.push_back(1);
    Put(known, 4242, 8);
    server.SendReliable(node, known);
    // Three bytes are missing from the eight-byte node id at the end, so the read fails inside the
    // last field and no result may be posted.
    Bytes cut(known.begin(), known.end() - 3);
    LogSinkCapture sink(LogLevelError, {"NatTraversal"});
    server.SendReliable(node, cut);
    // A valid list of one node, id 5, sent after the broken answer to show that a failed read does
    // not disturb the next message.
    Bytes nodes = {2, 7};
    Put(nodes, 1, 4);
    Put(nodes, 5, 8);
    PutEndpoint(nodes, Endpoint::Loopback(5));
    server.SendReliable(node, nodes);
    Step(node, 2);
    const std::vector<MessageAliasResolutionResult*> results = node.Posted<MessageAliasResolutionResult>();
    // Two answers with code 14 were sent; the shortened one yields the log line checked below
    // instead of a second result.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->m_success, 1);
    EXPECT_EQ(results[0]->m_nodeId, 4242u);
    EXPECT_EQ(sink.Lines(), std::vector<std::string>{"[Error - NatTraversal ] Buffer Read error"});
    ASSERT_EQ(node.Posted<MessageConnectivityRegisteredNodes>().size(), 1u);
    EXPECT_EQ(node.Posted<MessageConnectivityRegisteredNodes>()[0]->m_nodes[0].second, Endpoint::Loopback(5));
}

TEST_F(Connectivity, AStrangerClaimingTheTargetsIdNeitherAnswersNorConnectsForIt)
{
    ConnectServer();
    RawPeer target, stranger;
    client.ConnectToNode(77);
    Step(node);
    server.SendReliable(node, Code8(Target(77, 2, target.GetEndpoint()), 1));
    Step(node, 2);
    ASSERT_EQ(client.GetActiveTasks().size(), 1u);
    // From an address the task never punched: an answer and a connection carrying the id.
    Bytes answer = {2, 10};
    Put(answer, 77, 8);
    Put(answer, node.now, 4);
    stranger.SendBytes(node.GetEndpoint(), MakePacket(Header(PacketData, FlagOutOfBand), answer));
    // The connection request claims id 77, the node the task is looking for, but comes from an
    // address the server never named.
    stranger.SendBytes(node.GetEndpoint(), stranger.MakeRequest(node.GetEndpoint(), 4, 1200, 77));
    Step(node, 3);
    // The connection itself is accepted. What it must not do is complete the traversal for node
    // 77.
    EXPECT_TRUE(node.node.IsConnected(stranger.GetEndpoint()));
    EXPECT_TRUE(node.Posted<MessageNatTraversalResult>().empty());
    ASSERT_EQ(client.GetActiveTasks().size(), 1u) << "still punching";
    // The target itself connects at the address punched.
    target.SendBytes(node.GetEndpoint(), target.MakeRequest(node.GetEndpoint(), 5, 1200, 77));
    Step(node, 3);
    const std::vector<MessageNatTraversalResult*> results = node.Posted<MessageNatTraversalResult>();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->m_result, 0);
    EXPECT_EQ(results[0]->m_peerEndpoint, target.GetEndpoint());
    // No answer means no echoed time, so there is no delay to report.
    EXPECT_EQ(results[0]->m_delay, 0u);
}
