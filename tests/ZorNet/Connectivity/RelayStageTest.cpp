// The relay client and stage against a relay server scripted by hand: opening a relayed path,
// data both ways, disconnection, the loss of the relay, refusals, relay payloads from nodes that
// were never asked, and a path opened by the other side before this one asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ZorNet/Connectivity/ClientConnectivity.h"
#include "ZorNet/Connectivity/ConnectivityMessages.h"
#include "ZorNet/Connectivity/ConnectivityTarget.h"
#include "ZorNet/Connectivity/RelayClient.h"
#include "ZorNet/Connectivity/RelayMessages.h"
#include "ZorNet/Node/StageChain.h"
#include "ZorNet/ServerHarness.h"

using namespace NetTest;

namespace
{
// The node moves through Step, against a relay whose answers each test scripts. The ghost lends
// its endpoint to the relayed peer, and its open socket lets a test show that nothing is sent
// there directly.
struct Relaying : testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(node.Start());
        node.node.RegisterService(&client);
        peerEndpoint = ghost.GetEndpoint();
    }
    // Members are destroyed in reverse order, so client goes before node. Unregistering here keeps
    // the node from holding a pointer to a dead client.
    void TearDown() override { node.node.UnregisterAllServices(); }
    // Asks the relay for node 77, accepts the connection and checks the request.
    void Request()
    {
        // There is no link to the relay yet, so the request first causes a connection. The open
        // request can go out once the relay has accepted it.
        client.RequestRelay(77, relay.GetEndpoint());
        Step(node);
        ASSERT_TRUE(relay.Accept(node));
        Step(node, 2);
        // Relay payloads here start with 6 and a kind: 0 asks to open, 1 answers, 2 carries data,
        // 3 asks to close, 4 reports a close.
        Bytes open = {6, 0};
        Put(open, 77, 8);
        std::vector<Bytes> sent;
        for (const ScriptedServer::Payload& payload : relay.Payloads())
            sent.push_back(payload.bytes);
        // Compares the full list, so a second request or a stray payload fails too. An ASSERT in a
        // helper returns from the helper alone; the calling test carries on.
        ASSERT_EQ(sent, std::vector<Bytes>{open});
    }
    // Plays the relay's answer for node 77: a status byte, then the endpoint under which the node
    // is to know the peer. Status 0 opens the path.
    void Announce(uint8_t status)
    {
        Bytes opened = {6, 1};
        Put(opened, 77, 8);
        opened.push_back(status);
        PutEndpoint(opened, peerEndpoint);
        relay.SendReliable(node, opened);
        Step(node, 2);
    }
    void Open()
    {
        Request();
        Announce(0);
        ASSERT_TRUE(node.node.IsConnected(peerEndpoint));
    }
    // Keeps the first copy of each payload in arrival order, so repeats cannot upset an exact
    // comparison. Tests that use it after Open expect just the later payloads, since Request has
    // already read the open request.
    std::vector<Bytes> RelayPayloads()
    {
        std::vector<Bytes> sent;
        for (const ScriptedServer::Payload& payload : relay.Payloads())
        {
            if (std::find(sent.begin(), sent.end(), payload.bytes) == sent.end())
                sent.push_back(payload.bytes);
        }
        return sent;
    }

    TestNode node;
    ScriptedServer relay;
    RawPeer ghost;
    Endpoint peerEndpoint;
    RelayClient client;
};
} // namespace

TEST_F(Relaying, AnAnnouncedPathIsAConnection)
{
    EXPECT_EQ(node.node.GetStageChain().GetStages(),
              std::vector<StagedMessageProcessor*>{&client.GetStage()});
    Open();
    const std::vector<MessageIncomingConnection*> connections = node.Posted<MessageIncomingConnection>();
    // One message for two connections: the link to the relay itself posts none of this type.
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_EQ(connections[0]->GetEndpoint(), peerEndpoint);
    EXPECT_EQ(connections[0]->GetNodeId(), 77u);
    RemoteNode entry;
    ASSERT_TRUE(node.node.FindRemoteNode(peerEndpoint, entry));
    // The peer's entry keeps the way to reach it: the relay's endpoint in m_spareEndpoint, with
    // m_spareWord at 1.
    EXPECT_EQ(entry.m_spareWord, 1u);
    EXPECT_EQ(entry.m_spareEndpoint, relay.GetEndpoint());
    const std::vector<MessageRelayResult*> results = node.Posted<MessageRelayResult>();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->m_status, 0);
    EXPECT_EQ(results[0]->m_relayed, peerEndpoint);
    EXPECT_TRUE(client.GetActiveTasks().empty());
}

TEST_F(Relaying, DataTravelsThroughTheRelayBothWays)
{
    Open();
    node.node.Send(peerEndpoint, "hi", 2);
    Step(node, 2);
    // Outgoing data names its target by node id, then gives a four-byte length and the bytes: "hi"
    // makes 2 + 8 + 4 + 2 = 16 bytes.
    Bytes wrapped = {6, 2};
    Put(wrapped, 77, 8);
    Put(wrapped, 2, 4);
    wrapped.push_back('h');
    wrapped.push_back('i');
    EXPECT_EQ(RelayPayloads(), std::vector<Bytes>{wrapped});
    EXPECT_TRUE(ghost.Receive().empty()) << "nothing goes to the relayed endpoint itself";

    // Incoming data names its sender by endpoint. The 77 expected in the posted message is not in
    // this payload, so it has to come from the opened path.
    Bytes in = {6, 2};
    PutEndpoint(in, peerEndpoint);
    Put(in, 2, 4);
    in.push_back('y');
    in.push_back('o');
    Bytes stranger = {6, 2};
    PutEndpoint(stranger, Endpoint::Loopback(4));
    Put(stranger, 1, 4);
    stranger.push_back('x');
    Bytes longer = {6, 2};
    PutEndpoint(longer, peerEndpoint);
    Put(longer, 500, 4);
    relay.SendReliable(node, in);
    relay.SendReliable(node, stranger);
    relay.SendReliable(node, longer);
    Step(node, 2);
    const std::vector<MessageIncomingData*> data = node.Posted<MessageIncomingData>();
    ASSERT_EQ(data.size(), 1u) << "unknown senders and lengths past the payload are dropped";
    EXPECT_EQ(TextOf(*data[0]), "yo");
    EXPECT_EQ(data[0]->GetEndpoint(), peerEndpoint);
    EXPECT_EQ(data[0]->GetNodeId(), 77u);
}

TEST_F(Relaying, DisconnectingARelayedPeerClosesItsPath)
{
    Open();
    node.node.Disconnect(peerEndpoint);
    Step(node, 2);
    Bytes close = {6, 3};
    Put(close, 77, 8);
    EXPECT_EQ(RelayPayloads(), std::vector<Bytes>{close});
    ASSERT_EQ(node.Posted<MessageDisconnection>().size(), 1u);
    EXPECT_EQ(node.Posted<MessageDisconnection>()[0]->GetEndpoint(), peerEndpoint);
    EXPECT_FALSE(node.node.IsConnected(peerEndpoint));
    EXPECT_TRUE(ghost.Receive().empty());
}

TEST_F(Relaying, LosingTheRelayEndsEveryPathItCarried)
{
    Open();
    // The relay stays silent over one long step. The loss of the relay is reported for the path it
    // carried as well, and the peer's message comes first.
    Step(node, 1, 16000);
    Step(node);
    const std::vector<MessageConnectionLost*> lost = node.Posted<MessageConnectionLost>();
    ASSERT_EQ(lost.size(), 2u);
    EXPECT_EQ(lost[0]->GetEndpoint(), peerEndpoint);
    EXPECT_EQ(lost[0]->GetNodeId(), 77u);
    EXPECT_EQ(lost[1]->GetEndpoint(), relay.GetEndpoint());
    EXPECT_FALSE(node.node.IsConnected(peerEndpoint));
}

TEST_F(Relaying, ARefusalEndsTheRequestWithItsStatus)
{
    Request();
    Announce(7);
    EXPECT_TRUE(node.Posted<MessageIncomingConnection>().empty());
    ASSERT_EQ(node.Posted<MessageRelayResult>().size(), 1u);
    EXPECT_EQ(node.Posted<MessageRelayResult>()[0]->m_status, 7);
    EXPECT_TRUE(client.GetActiveTasks().empty());
}

TEST_F(Relaying, ARelayThatNeverAnswersFailsTheRequest)
{
    // The relay never accepts, so this status comes from the client's side and not from an answer.
    client.RequestRelay(77, relay.GetEndpoint());
    Step(node, 1, 10001);
    Step(node);
    ASSERT_EQ(node.Posted<MessageRelayResult>().size(), 1u);
    EXPECT_EQ(node.Posted<MessageRelayResult>()[0]->m_status, 2) << "never connected";
}

TEST_F(Relaying, UnregisteringClosesEveryPath)
{
    Open();
    // Taking the client away sends the same close request as a disconnect, so the relay learns
    // that the path is over.
    node.node.UnregisterService(&client);
    Step(node, 2);
    Bytes close = {6, 3};
    Put(close, 77, 8);
    EXPECT_EQ(RelayPayloads(), std::vector<Bytes>{close});
    EXPECT_TRUE(node.node.GetStageChain().GetStages().empty());
}

TEST_F(Relaying, RelayPayloadsFromANodeNeverAskedAreDropped)
{
    RawPeer stranger;
    // The stranger becomes a real connection first. Its payloads are then dropped because the
    // client never asked it for a path, not because it is unknown to the node.
    stranger.SendBytes(node.GetEndpoint(), stranger.MakeRequest(node.GetEndpoint(), 3));
    Step(node);
    Bytes opened = {6, 1};
    Put(opened, 77, 8);
    opened.push_back(0);
    PutEndpoint(opened, peerEndpoint);
    Bytes closed = {6, 4};
    Put(closed, 77, 8);
    PutEndpoint(closed, node.GetEndpoint());
    stranger.SendBytes(node.GetEndpoint(), stranger.MakeData(1, AsText(opened)));
    stranger.SendBytes(node.GetEndpoint(), stranger.MakeData(2, AsText(closed)));
    Step(node, 2);
    EXPECT_FALSE(node.node.IsConnected(peerEndpoint));
    EXPECT_TRUE(node.node.IsConnected(stranger.GetEndpoint()));
    EXPECT_TRUE(node.Posted<MessageIncomingData>().empty());
    EXPECT_TRUE(node.Posted<MessageDisconnection>().empty());
}

TEST_F(Relaying, RandomPayloadsStayWithinBounds)
{
    Open();
    ClientConnectivity connectivity;
    connectivity.SetServerEndpoint(relay.GetEndpoint());
    node.node.RegisterService(&connectivity);
    // The fixed seed gives the same payloads on each run.
    std::mt19937 random(9);
    for (int round = 0; round < 300; ++round)
    {
        Bytes payload(random() % 48);
        for (uint8_t& byte : payload)
            byte = static_cast<uint8_t>(random() % 12);
        // Steers half the rounds past the first-byte check when a second byte exists: rounds 0, 4
        // and 8 get 6 for relay payloads, rounds 2, 6 and 10 get 2 for the connectivity service.
        if (payload.size() >= 2 && round % 2 == 0)
            payload[0] = round % 4 == 0 ? 6 : 2;
        relay.SendReliable(node, payload);
        relay.SendOutOfBand(node, payload);
        if (round % 10 == 0)
            Step(node);
    }
    Step(node, 3);
    // The run itself is the main check: a read past a payload would show as a crash or a sanitizer
    // report.
    EXPECT_FALSE(node.messages.empty());
    // This service is a local that dies before TearDown runs, so it has to be unregistered here.
    node.node.UnregisterService(&connectivity);
}

TEST_F(Relaying, APathOpenedForTheNodeThisNodeIsAboutToAskForIsTaken)
{
    ClientConnectivity connectivity;
    connectivity.SetServerEndpoint(relay.GetEndpoint());
    node.node.RegisterService(&connectivity);
    // False because no server connection exists yet. The call starts one, which the scripted relay
    // then accepts in the server's role.
    EXPECT_FALSE(connectivity.ConnectServer());
    Step(node);
    ASSERT_TRUE(relay.Accept(node));
    Step(node, 2);
    // The server's record of node 77: reachable through this relay, so a traversal toward it
    // punches and would ask the relay after 9 s.
    ConnectivityTarget target;
    target.m_idNode = 77;
    target.m_vecInternalAddresses = {ghost.GetEndpoint()};
    target.m_bConnectThroughRelayOnFailure = true;
    target.m_fallBackRelay = relay.GetEndpoint();
    Buffer record;
    target.Write(record);
    Bytes code8 = {2, 8};
    code8.insert(code8.end(), record.GetData(), record.GetData() + record.GetSize());
    code8.push_back(0);
    relay.SendReliable(node, code8);
    Step(node, 2);
    // One traversal toward 77 is now waiting and the relay has not been asked, which is the state
    // an early announcement must meet.
    ASSERT_EQ(connectivity.GetActiveTasks().size(), 1u);
    EXPECT_FALSE(client.IsAskedRelay(relay.GetEndpoint()));

    // The other side asked first: the relay announces both its path and one to a node no task
    // waits for.
    Bytes other = {6, 1};
    Put(other, 78, 8);
    other.push_back(0);
    PutEndpoint(other, Endpoint::Loopback(7));
    relay.SendReliable(node, other);
    Step(node, 2);
    EXPECT_FALSE(node.node.IsConnected(Endpoint::Loopback(7))) << "nobody is about to ask for 78";
    Announce(0);
    ASSERT_TRUE(node.node.IsConnected(peerEndpoint));
    // Taking the announced path also marks the relay as asked, although this node sent no request
    // of its own.
    EXPECT_TRUE(client.IsAskedRelay(relay.GetEndpoint()));
    const std::vector<MessageNatTraversalResult*> results = node.Posted<MessageNatTraversalResult>();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->m_result, 0);
    EXPECT_EQ(results[0]->m_peerNodeId, 77u);
    EXPECT_EQ(results[0]->m_peerEndpoint, peerEndpoint);
    EXPECT_TRUE(connectivity.GetActiveTasks().empty());
    node.node.UnregisterService(&connectivity);
}
