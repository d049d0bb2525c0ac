// Sessions met through the connectivity server on 127.0.0.1: a host that registers an alias is
// joined by a peer that joins the alias, also when a stranger is already connected to the peer
// under the host's node id; an alias no node holds is asked for again every second until the
// join times out. Server, host and peer run unthreaded on driven clocks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ConnectivityServer.h"
#include "ZorNet/Connectivity/ConnectivityMessages.h"
#include "ZorNet/FacadeHarness.h"
#include "ZorNet/LogSinkCapture.h"
#include "ZorNet/NodeHarness.h"
#include "ZorNet/Session/TaskJoinSession.h"
#include "ZorNet/TransportHarness.h"

using namespace NetTest;

namespace
{
// Plays a registration and a join by alias end to end, with the server, the host and the peer in
// one process and one thread. Nothing moves unless Run is called: it steps the clocks and polls
// each node, so a test issues a request through a facade and then runs rounds until the matching
// message is posted. The host's registration must be answered before the peer asks for the alias,
// or the peer would first be told that it is unknown.
struct AliasSessions : testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        service = std::make_unique<ConnectivityServer>(server.GetEndpoint(), true);
        server.node.RegisterService(service.get());
    }
    void TearDown() override { server.node.UnregisterAllServices(); }
    // The condition is tested before each round and once more for the result, so it may be called
    // again after it has come true and must bear that. One round is 10 ms on all three clocks; the
    // default 2000 rounds are 20 s of driven time.
    bool Run(const std::function<bool()>& done, int rounds = 2000)
    {
        for (int i = 0; i < rounds && !done(); ++i)
        {
            server.now += 10;
            server.Poll();
            for (Player* player : {&host, &peer})
            {
                player->now += 10;
                player->Poll();
            }
        }
        return done();
    }

    // Members are destroyed in reverse order, so the service goes before the node it was
    // registered with. TearDown therefore unregisters it first, or the node would be left with a
    // pointer to a deleted service.
    TestNode server;
    std::unique_ptr<ConnectivityServer> service;
    Player host;
    Player peer;
};
} // namespace

TEST_F(AliasSessions, PeerJoiningTheAliasJoinsItsHost)
{
    ASSERT_TRUE(host.facade.HostWithAlias("Host", "deep-hall", server.GetEndpoint(), 0));
    EXPECT_TRUE(host.facade.IsConnectivityEnabled());
    ASSERT_TRUE(Run([this] { return !host.Posted<MessageAliasRegistrationResult>().empty(); }));
    EXPECT_EQ(host.Posted<MessageAliasRegistrationResult>()[0]->m_result, 0);

    ASSERT_TRUE(peer.facade.JoinAlias("Peer", "deep-hall", server.GetEndpoint(), 0));
    ASSERT_TRUE(Run([this] { return !peer.Responses().empty(); }));
    EXPECT_EQ(peer.Responses(), std::vector<uint32_t>{0});
    EXPECT_EQ(peer.Created(), (std::vector<std::string>{"1 host", "2"}));
    EXPECT_EQ(peer.facade.GetPeerManager().GetHostNodeId(), host.facade.GetNode().GetNodeId());
    // The host may learn of its second member some rounds after the peer has its answer, hence the
    // further run.
    ASSERT_TRUE(Run([this] { return host.Created().size() == 2; }));
}

TEST_F(AliasSessions, AStrangerConnectedUnderTheHostsIdDoesNotStandInForTheHost)
{
    ASSERT_TRUE(host.facade.HostWithAlias("Host", "deep-hall", server.GetEndpoint(), 0));
    ASSERT_TRUE(Run([this] { return !host.Posted<MessageAliasRegistrationResult>().empty(); }));
    const uint64_t hostId = host.facade.GetNode().GetNodeId();
    LogSinkCapture sink(LogLevelInfo, {"P2PSession"});
    ASSERT_TRUE(peer.facade.JoinAlias("Peer", "deep-hall", server.GetEndpoint(), 0));
    // Node ids are public: the stranger connects to the peer under the host's before the alias
    // is resolved.
    RawPeer stranger;
    stranger.SendBytes(peer.GetEndpoint(), stranger.MakeRequest(peer.GetEndpoint(), 77, 1200, hostId));
    // Twenty rounds are 200 ms: the stranger has to be connected while the alias is still being
    // resolved, or the test would not cover the clash of ids.
    ASSERT_TRUE(Run([&] { return peer.facade.GetNode().IsConnected(stranger.GetEndpoint()); }, 20));

    ASSERT_TRUE(Run([this] { return !peer.Responses().empty(); }));
    EXPECT_EQ(peer.Responses(), std::vector<uint32_t>{0});
    // Host and stranger claim the same node id, so only the endpoint tells which of them the peer
    // took as its host.
    EXPECT_EQ(peer.facade.GetPeerManager().GetHostEndpoint(), host.GetEndpoint());
    EXPECT_EQ(peer.facade.GetPeerManager().FindMemberById(1)->m_endpoint, host.GetEndpoint());
    EXPECT_EQ(sink.CountContaining("Refused connection from " + stranger.GetEndpoint().ToString() +
                                   " claiming node " + std::to_string(hostId)),
              1u);
    ASSERT_TRUE(Run([&] { return !peer.facade.GetNode().IsConnected(stranger.GetEndpoint()); }, 20));
    ASSERT_TRUE(Run([this] { return host.Created().size() == 2; }));
}

TEST_F(AliasSessions, UnknownAliasIsAskedForEverySecondUntilTheJoinTimesOut)
{
    ASSERT_TRUE(peer.facade.JoinAlias("Peer", "nobody", server.GetEndpoint(), 0));
    const uint32_t started = peer.now;
    std::vector<uint32_t> answered;
    bool sawUnknown = false;
    ASSERT_TRUE(Run(
        [&]
        {
            // Called once a round, this notes the peer's clock whenever the number of answers has
            // grown, which gives the times compared below to within one 10 ms step.
            const size_t count = peer.Posted<MessageAliasResolutionResult>().size();
            if (count > answered.size())
                answered.push_back(peer.now);
            // The task list can be empty once the join has ended, so it is checked before the
            // first task is read as the join.
            const auto& tasks = peer.facade.GetPeerManager().GetActiveTasks();
            if (!tasks.empty() &&
                static_cast<TaskJoinSession&>(*tasks[0]).m_result == TaskJoinSession::ResultAliasUnknown)
                sawUnknown = true;
            return !peer.Responses().empty();
        },
        2000));
    EXPECT_TRUE(sawUnknown) << "result 7 while the server knows no such alias";
    EXPECT_EQ(peer.Responses(), std::vector<uint32_t>{TaskJoinSession::ResultAliasUnresolved});
    EXPECT_GE(peer.now - started, 15000u);
    ASSERT_GE(answered.size(), 10u);
    for (size_t i = 1; i < answered.size(); ++i)
    {
        // The upper bound leaves 100 ms, ten rounds, for the question and its answer to travel.
        EXPECT_GE(answered[i] - answered[i - 1], 1000u) << i;
        EXPECT_LE(answered[i] - answered[i - 1], 1100u) << i;
    }
    for (const MessageAliasResolutionResult* result : peer.Posted<MessageAliasResolutionResult>())
        EXPECT_EQ(result->m_success, 0);
    EXPECT_EQ(peer.facade.GetPeerManager().GetState(), P2PSessionManager::StateOffline);
}
