// Two nodes meeting through the connectivity and relay server on 127.0.0.1: alias registration
// and resolution, a stranger claiming a node's id, a traversal that connects them directly, the
// relay once the direct path is blocked both ways, and the end of the relayed paths when the
// server goes. All three nodes run unthreaded on one driven clock; the last case runs the server
// program in its own process.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "ConnectivityServer.h"
#include "ZorNet/Connectivity/ClientConnectivity.h"
#include "ZorNet/Connectivity/ConnectivityMessages.h"
#include "ZorNet/Connectivity/RelayClient.h"
#include "ZorNet/Connectivity/RelayMessages.h"
#include "ZorNet/NodeHarness.h"
#include "ZorNet/Transport/Datagram.h"
#include "ZorNet/Transport/LossReorderShim.h"
#include "ZorNet/TransportHarness.h"

using namespace NetTest;

namespace
{
// One node with its two client services. The filter is set in the constructor, before the node
// starts, so a test can later drop chosen datagrams through the shim. The node is declared first
// and so destroyed last, after the services and the shim it points to; the fixture's TearDown
// unregisters the services while all of them still live.
struct Peer
{
    Peer() { node.node.SetReceiveFilter(&shim); }
    TestNode node;
    ClientConnectivity client;
    RelayClient relay;
    LossReorderShim shim{0, 0, 1};
};

// Holds the server and both peers, already connected when a test body begins. Nothing moves by
// itself: time passes and messages travel only while RunUntil steps the nodes.
struct Meeting : testing::Test
{
    void SetUp() override
    {
        // The server starts first because its endpoint is handed to the service and to both
        // clients.
        ASSERT_TRUE(server.Start());
        service = std::make_unique<ConnectivityServer>(server.GetEndpoint(), true);
        server.node.RegisterService(service.get());
        for (Peer* peer : {&a, &b})
        {
            ASSERT_TRUE(peer->node.Start());
            peer->client.SetServerEndpoint(server.GetEndpoint());
            peer->node.node.RegisterService(&peer->client);
            peer->node.node.RegisterService(&peer->relay);
            peer->client.ConnectServer();
        }
        ASSERT_TRUE(
            RunUntil([this] { return a.client.IsConnectedToServer() && b.client.IsConnectedToServer(); }));
        // The server must know both before anything is asked of it.
        ASSERT_TRUE(RunUntil(
            [this]
            {
                RemoteNode entry;
                return server.node.FindRemoteNodeById(a.node.node.GetNodeId(), entry) &&
                       server.node.FindRemoteNodeById(b.node.node.GetNodeId(), entry);
            }));
    }
    void TearDown() override
    {
        a.node.node.UnregisterAllServices();
        b.node.node.UnregisterAllServices();
        server.node.UnregisterAllServices();
    }
    // The clock goes forward before the node is polled, so that timers see the new time in the
    // same round. The update is left out while the node has no transport.
    void Step(TestNode& node)
    {
        node.now += 10;
        node.Poll();
        if (node.node.GetTransport())
            node.node.GetTransport()->Update();
    }
    // Moves the one clock by 10 ms per round until the condition holds or the rounds run out.
    bool RunUntil(const std::function<bool()>& done, int rounds = 500)
    {
        // The condition is tested before the first step and once more after the last, so an effect
        // of the final round still counts. The default of 500 rounds is 5 seconds of the driven
        // clock; a condition that is always false runs exactly the given number of rounds.
        for (int i = 0; i < rounds && !done(); ++i)
        {
            // A test that stops the server clears this flag, and from then on only the two peers
            // are stepped.
            if (serverRunning)
                Step(server);
            Step(a.node);
            Step(b.node);
        }
        return done();
    }
    // Blocks the direct path both ways: each drops whatever comes from the other's endpoint.
    void BlockDirectPath()
    {
        // The rules outlive this method, so they hold copies of the endpoints. Datagrams from the
        // server do not match and still arrive, which is what leaves the relay open.
        const Endpoint fromB = b.node.GetEndpoint();
        const Endpoint fromA = a.node.GetEndpoint();
        a.shim.SetDropRule([fromB](const Datagram& datagram) { return datagram.m_endpoint == fromB; });
        b.shim.SetDropRule([fromA](const Datagram& datagram) { return datagram.m_endpoint == fromA; });
    }
    // Lets connections through but loses every punch and punch answer between the two.
    void BlockPunches()
    {
        auto rule = [](const Endpoint& other)
        {
            return [other](const Datagram& datagram)
            {
                const uint8_t* bytes = datagram.GetBytes();
                // Bytes 20 and 21 are read below, so the length test for 22 has to come before
                // them. Only kind 2 with 9 or 10 is dropped, so a connection request from the same
                // endpoint gets through.
                return datagram.m_endpoint == other && datagram.GetLength() >= 22 && bytes[20] == 2 &&
                       (bytes[21] == 9 || bytes[21] == 10);
            };
        };
        a.shim.SetDropRule(rule(b.node.GetEndpoint()));
        b.shim.SetDropRule(rule(a.node.GetEndpoint()));
    }
    static std::vector<MessageIncomingConnection*> RelayedConnections(Peer& peer, uint64_t nodeId)
    {
        std::vector<MessageIncomingConnection*> found;
        for (MessageIncomingConnection* message : peer.node.Posted<MessageIncomingConnection>())
        {
            // A relayed connection is told from a direct one by the value 1 in m_spareWord; the
            // node id alone would match both.
            if (message->GetNodeId() == nodeId && message->GetNode().m_spareWord == 1)
                found.push_back(message);
        }
        return found;
    }
    static bool Received(Peer& peer, const Endpoint& from, const std::string& text)
    {
        for (MessageIncomingData* message : peer.node.Posted<MessageIncomingData>())
        {
            // The sender's endpoint must match as well as the text, so data that came by another
            // path is not taken for this one.
            if (message->GetEndpoint() == from && TextOf(*message) == text)
                return true;
        }
        return false;
    }

    TestNode server;
    bool serverRunning = true;
    // The server node is given only the raw pointer, so the service must stay alive until TearDown
    // has unregistered it.
    std::unique_ptr<ConnectivityServer> service;
    Peer a;
    Peer b;
};

TEST_F(Meeting, AliasIsRegisteredAndResolvedToItsNode)
{
    a.client.RegisterAlias("keep-of-ash");
    ASSERT_TRUE(RunUntil([this] { return a.node.Count<MessageAliasRegistrationResult>() == 1; }));
    const MessageAliasRegistrationResult& registered = *a.node.Posted<MessageAliasRegistrationResult>()[0];
    EXPECT_EQ(registered.m_result, 0);
    EXPECT_EQ(registered.m_alias, "keep-of-ash");

    b.client.RegisterAlias("keep-of-ash");
    ASSERT_TRUE(RunUntil([this] { return b.node.Count<MessageAliasRegistrationResult>() == 1; }));
    EXPECT_EQ(b.node.Posted<MessageAliasRegistrationResult>()[0]->m_result, 1) << "held by another node";

    b.client.ResolveAlias("keep-of-ash");
    b.client.ResolveAlias("no-such-keep");
    // Both questions are sent before any answer is awaited; the checks below rely on the answers
    // coming in the order of asking.
    ASSERT_TRUE(RunUntil([this] { return b.node.Count<MessageAliasResolutionResult>() == 2; }));
    const auto resolved = b.node.Posted<MessageAliasResolutionResult>();
    EXPECT_EQ(resolved[0]->m_alias, "keep-of-ash");
    EXPECT_NE(resolved[0]->m_success, 0);
    EXPECT_EQ(resolved[0]->m_nodeId, a.node.node.GetNodeId());
    EXPECT_EQ(resolved[1]->m_alias, "no-such-keep");
    EXPECT_EQ(resolved[1]->m_success, 0);
}

TEST_F(Meeting, AStrangerClaimingAConnectedNodesIdIsRefusedAndEndsNothingOfIt)
{
    a.client.RegisterAlias("keep-of-ash");
    ASSERT_TRUE(RunUntil([this] { return a.node.Count<MessageAliasRegistrationResult>() == 1; }));
    RawPeer stranger;
    const uint64_t claimed = a.node.node.GetNodeId();
    // A hand-made connection request that carries the id of the first node but comes from another
    // endpoint.
    stranger.SendBytes(server.GetEndpoint(), stranger.MakeRequest(server.GetEndpoint(), 6, 1200, claimed));
    // The condition never holds, so this simply lets 20 rounds, 200 ms of the clock, pass for the
    // server to handle the request.
    RunUntil([] { return false; }, 20);
    EXPECT_FALSE(server.node.IsConnected(stranger.GetEndpoint()));
    // The alias still leads to the node, and a traversal toward it reaches the node itself.
    b.client.ResolveAlias("keep-of-ash");
    ASSERT_TRUE(RunUntil([this] { return b.node.Count<MessageAliasResolutionResult>() == 1; }));
    EXPECT_NE(b.node.Posted<MessageAliasResolutionResult>()[0]->m_success, 0);
    b.client.ConnectToNode(claimed);
    ASSERT_TRUE(RunUntil([this] { return b.node.Count<MessageNatTraversalResult>() == 1; }));
    EXPECT_EQ(b.node.Posted<MessageNatTraversalResult>()[0]->m_result, 0);
    // The endpoint shows that the id still leads to the first node and not to the stranger.
    EXPECT_EQ(b.node.Posted<MessageNatTraversalResult>()[0]->m_peerEndpoint, a.node.GetEndpoint());
}

TEST_F(Meeting, TraversalConnectsTheNodesDirectly)
{
    a.client.ConnectToNode(b.node.node.GetNodeId());
    // Both sides must report a result, although only one asked, and the connection itself must
    // stand before data is sent.
    ASSERT_TRUE(RunUntil(
        [this]
        {
            return a.node.Count<MessageNatTraversalResult>() == 1 &&
                   b.node.Count<MessageNatTraversalResult>() == 1 &&
                   a.node.node.IsConnected(b.node.GetEndpoint());
        }));
    const MessageNatTraversalResult& atA = *a.node.Posted<MessageNatTraversalResult>()[0];
    const MessageNatTraversalResult& atB = *b.node.Posted<MessageNatTraversalResult>()[0];
    EXPECT_EQ(atA.m_result, 0);
    EXPECT_EQ(atA.m_peerNodeId, b.node.node.GetNodeId());
    EXPECT_EQ(atA.m_peerEndpoint, b.node.GetEndpoint());
    EXPECT_EQ(atB.m_result, 0);
    EXPECT_EQ(atB.m_peerNodeId, a.node.node.GetNodeId());
    EXPECT_EQ(a.node.Count<MessageConnectivityStarted>(), 1u);

    ASSERT_TRUE(a.node.node.Send(b.node.GetEndpoint(), "torch", 5));
    EXPECT_TRUE(RunUntil([this] { return Received(b, a.node.GetEndpoint(), "torch"); }));
}

TEST_F(Meeting, UnansweredPunchesEndInTheCallbackConnection)
{
    BlockPunches();
    const uint32_t start = a.node.now;
    a.client.ConnectToNode(b.node.node.GetNodeId());
    // After 5 s the initiator asks for a callback; the server has the peer connect to it.
    ASSERT_TRUE(RunUntil([this] { return a.node.Count<MessageNatTraversalResult>() == 1; }, 800));
    EXPECT_GT(a.node.now - start, 5000u);
    const MessageNatTraversalResult& result = *a.node.Posted<MessageNatTraversalResult>()[0];
    EXPECT_EQ(result.m_result, 0);
    EXPECT_EQ(result.m_delay, 0u) << "the peer connected to us";
    EXPECT_EQ(result.m_peerEndpoint, b.node.GetEndpoint());
    // Checked from both ends: the callback makes one connection that each node knows under the
    // other's real endpoint.
    EXPECT_TRUE(a.node.node.IsConnected(b.node.GetEndpoint()));
    EXPECT_TRUE(b.node.node.IsConnected(a.node.GetEndpoint()));
}

TEST_F(Meeting, TraversalToAnUnknownNodeIsRefused)
{
    // No node with this id has connected to the server. The asking node gets result 1, and the
    // other node hears nothing of it.
    a.client.ConnectToNode(12345);
    ASSERT_TRUE(RunUntil([this] { return a.node.Count<MessageNatTraversalResult>() == 1; }));
    EXPECT_EQ(a.node.Posted<MessageNatTraversalResult>()[0]->m_result, 1);
    EXPECT_EQ(b.node.Count<MessageNatTraversalResult>(), 0u);
}

TEST_F(Meeting, BlockedPathIsRelayedAndEndsWithTheServer)
{
    // With everything between the two dropped, neither punches nor a callback connection can
    // succeed, so only the relay remains. That comes after the direct attempts have run out, hence
    // the 1200 rounds, 12 seconds, below.
    BlockDirectPath();
    const uint64_t idA = a.node.node.GetNodeId();
    const uint64_t idB = b.node.node.GetNodeId();
    a.client.ConnectToNode(idB);
    ASSERT_TRUE(RunUntil(
        [&] { return !RelayedConnections(a, idB).empty() && !RelayedConnections(b, idA).empty(); }, 1200));
    // The relayed peer connecting ends the traversal as a success at its relayed endpoint.
    ASSERT_EQ(a.node.Count<MessageNatTraversalResult>(), 1u);
    EXPECT_EQ(a.node.Posted<MessageNatTraversalResult>()[0]->m_result, 0);
    EXPECT_EQ(a.node.Posted<MessageNatTraversalResult>()[0]->m_peerEndpoint,
              RelayedConnections(a, idB)[0]->GetEndpoint());
    EXPECT_GT(a.node.now - 1000, 9000u);
    const Endpoint bAtA = RelayedConnections(a, idB)[0]->GetEndpoint();
    const Endpoint aAtB = RelayedConnections(b, idA)[0]->GetEndpoint();
    // A relayed peer appears under the server's special address instead of its real one, and the
    // two sides get different endpoints.
    EXPECT_EQ(bAtA.GetAddress(), ConnectivityServer::kRelayedAddress);
    EXPECT_NE(bAtA, aAtB);

    // Sending to a relayed peer is the same call as sending to a direct one; only the endpoint
    // differs. The answer must arrive from the relayed endpoint too.
    ASSERT_TRUE(a.node.node.Send(bAtA, "over the wall", 13));
    ASSERT_TRUE(b.node.node.Send(aAtB, "and back", 8));
    EXPECT_TRUE(
        RunUntil([&] { return Received(b, aAtB, "over the wall") && Received(a, bAtA, "and back"); }));

    // The server dies without a word: after a short connection time-out each side loses the
    // server and the peer it carried.
    ASSERT_EQ(a.node.Count<MessageConnectionLost>(), 0u);
    // Only this node gets the short time-out, so only its losses are checked. The 400 rounds below
    // are 4 seconds, twice the time-out.
    a.node.node.SetConnectionTimeout(2000);
    // Taken before the server stops, for the comparison at the end.
    const Endpoint serverEndpoint = server.GetEndpoint();
    server.node.UnregisterAllServices();
    server.node.Stop();
    serverRunning = false;
    ASSERT_TRUE(RunUntil([&] { return a.node.Count<MessageConnectionLost>() >= 2; }, 400));
    // Another half second, so that a loss reported twice would show up in the list.
    RunUntil([] { return false; }, 50);
    std::vector<std::string> lost;
    for (MessageConnectionLost* message : a.node.Posted<MessageConnectionLost>())
        lost.push_back(message->GetEndpoint().ToString());
    // Exactly two losses, in this order: the relayed peer first, then the server that carried it.
    EXPECT_EQ(lost, (std::vector<std::string>{bAtA.ToString(), serverEndpoint.ToString()}));
}

// The program itself: started on a free loopback port, it registers an alias, and its loss is
// seen after the connection time-out once it is killed.
uint16_t FreeLoopbackPort()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    // The port is left at 0, so bind lets the system choose a free one and getsockname reads it
    // back. The socket is closed again so that the program can bind the same port.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

TEST(ConnectivityProgram, RegistersAnAliasAndIsLostWhenKilled)
{
    const uint16_t port = FreeLoopbackPort();
    const std::string program = VORLUND_BINARY_DIR "/tools/connectivity/vorlund_connectivity";
    const std::string portText = std::to_string(port);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // execl returns only if the program could not be started. The child then leaves at once
        // with 127 and never runs the rest of the test.
        execl(program.c_str(), program.c_str(), "--port", portText.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    TestNode node(true);
    // Has to stay well below the limit of the wait below, or the loss would not be seen in time.
    node.node.SetConnectionTimeout(500);
    ClientConnectivity client;
    client.SetServerEndpoint(Endpoint::Loopback(port));
    ASSERT_TRUE(node.Start());
    node.node.RegisterService(&client);
    // Asked without calling ConnectServer and perhaps before the program listens; the answer must
    // still arrive.
    client.RegisterAlias("deep-hall");
    auto wait = [&](const std::function<bool()>& done)
    {
        // Real time passes here, since the server runs in its own process: 1500 rounds of at least
        // 2 ms give 3 seconds or more.
        for (int i = 0; i < 1500 && !done(); ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            node.Poll();
        }
        return done();
    };
    // The result is kept and checked only after the child is killed and reaped. A failed ASSERT
    // returns from the test at once and would leave the server process running.
    const bool registered = wait([&] { return node.Count<MessageAliasRegistrationResult>() == 1; });
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(registered);
    EXPECT_EQ(node.Posted<MessageAliasRegistrationResult>()[0]->m_result, 0);
    EXPECT_TRUE(wait([&] { return node.Count<MessageConnectionLost>() == 1; }));
    EXPECT_FALSE(client.IsConnectedToServer());
    // The client is destroyed before the node, so the node must let go of it first.
    node.node.UnregisterAllServices();
}
} // namespace
