// Sessions that only the relay carries, on 127.0.0.1: host and peer take no datagram but the
// server's, so every alias join goes through the relay. Each join must succeed whichever side
// asks the relay first, the members' packets must cross intact both ways, and a host that dies
// must still end the peer's session. Server, host and peer run unthreaded on driven clocks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ConnectivityServer.h"
#include "ZorNet/Connectivity/ConnectivityMessages.h"
#include "ZorNet/FacadeHarness.h"
#include "ZorNet/NodeHarness.h"
#include "ZorNet/Transport/Datagram.h"
#include "ZorNet/Transport/LossReorderShim.h"

using namespace NetTest;

namespace
{
using Texts = std::vector<std::string>;

constexpr int kJoins = 10;
constexpr int kPackets = 100;
// Coarse steps keep the test short: the relay is asked only after 9 s.
constexpr uint32_t kStepMs = 25;

struct RelayedSessions : testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        // A dead node is noticed sooner than with the default time-out.
        server.node.SetConnectionTimeout(8000);
        service = std::make_unique<ConnectivityServer>(server.GetEndpoint(), true);
        server.node.RegisterService(service.get());
        // The direct path is blocked: only the server's datagrams reach the players.
        const Endpoint relay = server.GetEndpoint();
        const auto onlyFromServer = [relay](const Datagram& datagram)
        { return datagram.m_endpoint != relay; };
        hostFilter.SetDropRule(onlyFromServer);
        peerFilter.SetDropRule(onlyFromServer);
        host.facade.GetNode().SetReceiveFilter(&hostFilter);
        peer.facade.GetNode().SetReceiveFilter(&peerFilter);
    }
    void TearDown() override { server.node.UnregisterAllServices(); }
    // One round: the server, then the players (in the order given), each clock by its step.
    bool Run(const std::function<bool()>& done, int rounds, bool hostToo = true)
    {
        for (int i = 0; i < rounds && !done(); ++i)
        {
            server.now += kStepMs;
            server.Poll();
            for (Player* player : order)
            {
                if (player == &host && !hostToo)
                    continue;
                player->now += player == &host ? hostStep : peerStep;
                player->Poll();
            }
        }
        return done();
    }

    // Declared before the players, whose nodes use them until deleted.
    LossReorderShim hostFilter{0, 0, 1};
    LossReorderShim peerFilter{0, 0, 2};
    TestNode server;
    std::unique_ptr<ConnectivityServer> service;
    Player host;
    Player peer;
    std::vector<Player*> order{&host, &peer};
    // A faster clock makes its side ask the relay first.
    uint32_t hostStep = kStepMs;
    uint32_t peerStep = kStepMs;
};

Texts Numbered(const std::string& prefix, uint32_t source)
{
    Texts texts;
    for (int i = 0; i < kPackets; ++i)
        texts.push_back(std::to_string(source) + ":" + prefix + std::to_string(i) +
                        std::string(40, 'a' + i % 26));
    return texts;
}
} // namespace

TEST_F(RelayedSessions, TenAliasJoinsGoThroughTheRelayCarryTheirPacketsAndSeeTheHostDie)
{
    const std::string relayed = ConnectivityServer::kRelayedAddress;
    for (int join = 0; join < kJoins; ++join)
    {
        SCOPED_TRACE("join " + std::to_string(join));
        // Each side asks the relay first in turn, and is polled first in turn.
        hostStep = join % 2 == 0 ? kStepMs + 5 : kStepMs;
        peerStep = join % 2 == 0 ? kStepMs : kStepMs + 5;
        order = join % 4 < 2 ? std::vector<Player*>{&host, &peer} : std::vector<Player*>{&peer, &host};
        host.messages.clear();
        peer.messages.clear();
        const std::string alias = "relayed-hall-" + std::to_string(join);
        ASSERT_TRUE(host.facade.HostWithAlias("Host", alias, server.GetEndpoint(), 0));
        ASSERT_TRUE(Run([this] { return !host.Posted<MessageAliasRegistrationResult>().empty(); }, 200));
        ASSERT_TRUE(peer.facade.JoinAlias("Peer", alias, server.GetEndpoint(), 0));
        ASSERT_TRUE(Run([this] { return !peer.Responses().empty(); }, 1200));
        ASSERT_EQ(peer.Responses(), std::vector<uint32_t>{0});
        ASSERT_TRUE(Run([this] { return host.Created().size() == 2; }, 200));
        EXPECT_EQ(peer.Created(), (Texts{"1 host", "2"}));

        // Both see the other at the endpoint the relay gave it.
        const Endpoint hostAt = peer.facade.GetPeerManager().GetHostEndpoint();
        EXPECT_EQ(hostAt.GetAddress(), relayed);
        EXPECT_EQ(peer.facade.GetPeerManager().FindMemberById(1)->m_endpoint, hostAt);
        const SessionMember* peerMember = host.facade.GetHostManager().FindMemberById(2);
        ASSERT_NE(peerMember, nullptr);
        EXPECT_EQ(peerMember->m_endpoint.GetAddress(), relayed);

        const Texts toPeer = Numbered("to peer ", 1);
        const Texts toHost = Numbered("to host ", 2);
        for (int i = 0; i < kPackets; ++i)
        {
            const std::string& down = toPeer[i];
            const std::string& up = toHost[i];
            ASSERT_TRUE(
                host.facade.GetCurrentManager().SendSessionData(2, TextBuffer(down.substr(2)), false));
            ASSERT_TRUE(peer.facade.GetCurrentManager().SendSessionData(1, TextBuffer(up.substr(2)), false));
        }
        ASSERT_TRUE(
            Run([&] { return peer.Data().size() >= toPeer.size() && host.Data().size() >= toHost.size(); },
                1000));
        EXPECT_EQ(peer.Data(), toPeer);
        EXPECT_EQ(host.Data(), toHost);

        // The host dies without a word (it is not run any more): the relay server's connection
        // to it times out, and the relay ends the peer's path to it.
        ASSERT_TRUE(Run([this] { return !peer.Posted<MessageSessionEnd>().empty(); }, 800, false));
        EXPECT_EQ(peer.Posted<MessageSessionEnd>()[0]->m_reason, P2PSessionManager::LeaveHostLost);
        EXPECT_EQ(peer.facade.GetPeerManager().GetState(), P2PSessionManager::StateOffline);
    }
    EXPECT_GT(hostFilter.GetDropped() + peerFilter.GetDropped(), 0u) << "the direct path was tried";
}
