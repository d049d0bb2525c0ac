// Whole sessions of facades on in-process nodes: joining and learning every member, routing of
// session data through the host, the loss of the host, refused joiners, orders and join answers
// that do not come from the host, strangers that claim a member's node id, and the host change
// of Poll.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ZorNet/FacadeHarness.h"
#include "ZorNet/LogSinkCapture.h"
#include "ZorNet/NodeHarness.h"
#include "ZorNet/Session/TaskJoinSession.h"
#include "ZorNet/Transport/TransportMessages.h"
#include "ZorNet/TransportHarness.h"

using namespace NetTest;

namespace
{
using Texts = std::vector<std::string>;

// The host is member 1 and the peers get 2, 3 and so on in the order they join. The tests rely on
// these numbers when they address data or compare member lists.
struct Sessions : testing::Test
{
    void SetUp() override { ASSERT_TRUE(host.facade.HostDirectly("Host", 0)); }
    // The host has index 0 and the peers follow in join order, which lets a test table pick its
    // sender by index.
    std::vector<Player*> All()
    {
        std::vector<Player*> all{&host};
        for (auto& peer : peers)
            all.push_back(peer.get());
        return all;
    }
    // The list of players is built anew for each call, so a peer added since the last one is
    // stepped too.
    bool Run(const std::function<bool()>& done, int rounds = 500) { return StepPlayers(All(), done, rounds); }
    // The condition is never true, so all 30 rounds run. Tests use this before they check that
    // something did not happen, where there is no event to wait for.
    void Settle()
    {
        Run([] { return false; }, 30);
    }
    // A new peer joins the host; waits for its answer.
    Player& Join(const std::string& name)
    {
        // The peer must be in the list before it joins, or Run would not step it. Holding it by
        // pointer keeps the returned reference valid when a later join makes the vector grow.
        peers.push_back(std::make_unique<Player>());
        Player& peer = *peers.back();
        EXPECT_TRUE(peer.facade.JoinEndpoint(name, host.GetEndpoint(), 0));
        // A refusal is an answer as well, so this helper also serves joiners that are turned away;
        // the caller checks the result code.
        EXPECT_TRUE(Run([&peer] { return !peer.Responses().empty(); }));
        Settle();
        return peer;
    }
    void ClearMessages()
    {
        for (Player* player : All())
            player->messages.clear();
    }

    Player host;
    std::vector<std::unique_ptr<Player>> peers;
};

// Feeds a session payload straight to a manager as data received from the endpoint and node.
void Deliver(ZorNet::P2PSessionManager& manager, const ZorNet::Endpoint& from, uint64_t nodeId,
             const std::vector<uint8_t>& bytes)
{
    ZorNet::MessageIncomingData message(
        from, nodeId,
        std::make_unique<ZorNet::Buffer>(bytes.data(), static_cast<uint32_t>(bytes.size()), true, true));
    // Calling the manager directly skips the transport, so a test can pair any endpoint with any
    // node id, including pairs no real connection would give.
    manager.OnMessage(message);
}

// Puts the code after the leading byte and then adds the body: code 7 with a body of one 32-bit
// number gives 6 bytes, starting 3, 7.
std::vector<uint8_t> Payload(uint8_t code, const ZorNet::Buffer& body)
{
    std::vector<uint8_t> bytes{3, code};
    bytes.insert(bytes.end(), body.GetData(), body.GetData() + body.GetSize());
    return bytes;
}

ZorNet::SessionMember Record(uint32_t id, uint64_t nodeId, bool host)
{
    ZorNet::SessionMember member;
    member.m_memberId = id;
    member.m_nodeId = nodeId;
    member.m_host = host;
    member.m_state = ZorNet::SessionMember::StateCreated;
    // The port follows from the id, so member 2 is at 20002. The Migration tests use this to tell
    // whose endpoint became the host's.
    member.m_endpoint = ZorNet::Endpoint::Loopback(static_cast<uint16_t>(20000 + id));
    return member;
}
} // namespace

TEST_F(Sessions, JoinerLearnsEveryMemberBeforeItsAnswer)
{
    Player& a = Join("Grimm");
    EXPECT_EQ(a.Created(), (Texts{"1 host", "2"}));
    EXPECT_EQ(a.Responses(), std::vector<uint32_t>{0});
    // The member messages have to come before the response, so that a program that sees its join
    // succeed already knows everyone, itself included.
    Texts order;
    for (const auto& message : a.messages)
    {
        if (ZorNet::IsA(message.get(), ZorNet::MessageCreateMember::GetTypeInfo()))
            order.push_back("create");
        else if (ZorNet::IsA(message.get(), ZorNet::MessageResponseJoinSession::GetTypeInfo()))
            order.push_back("response");
    }
    EXPECT_EQ(order, (Texts{"create", "create", "response"}));
    EXPECT_EQ(host.Created(), (Texts{"1 host", "2"}));
    EXPECT_EQ(a.Posted<ZorNet::MessageCreateMember>()[0]->m_member.m_name, "Host");
    EXPECT_EQ(a.facade.GetPeerManager().GetState(), ZorNet::P2PSessionManager::StateInSession);
    EXPECT_EQ(a.facade.GetPeerManager().GetHostNodeId(), host.facade.GetNode().GetNodeId());
    EXPECT_EQ(a.facade.GetPeerManager().GetMode(), ZorNet::P2PSessionManager::ModeAllToHost);

    Player& b = Join("Mira");
    EXPECT_EQ(b.Created(), (Texts{"1 host", "2", "3"}));
    EXPECT_EQ(a.Created(), (Texts{"1 host", "2", "3"})) << "the host announces the newcomer";
    EXPECT_EQ(a.Posted<ZorNet::MessageCreateMember>()[2]->m_member.m_name, "Mira");
}

TEST_F(Sessions, DataIsRoutedThroughTheHostInAllToHost)
{
    Join("A");
    Join("B");
    struct Case
    {
        int sender; // 0 the host, 1 peer A (member 2), 2 peer B (member 3)
        uint32_t target;
        bool local;
        Texts atHost, atA, atB;
    };
    const uint32_t all = ZorNet::P2PSessionManager::kAllMembers;
    // A peer's message to all comes back to it even with local false, so with local true it sees
    // its data twice. Addressed to itself with local true, it sees it once. When peer A writes to
    // member 3, the host passes the data on but does not report it as its own.
    const std::vector<Case> cases = {
        {0, all, true, {"1:x"}, {"1:x"}, {"1:x"}},
        {0, all, false, {}, {"1:x"}, {"1:x"}},
        {0, 3, false, {}, {}, {"1:x"}},
        {1, all, false, {"2:x"}, {"2:x"}, {"2:x"}},
        {1, all, true, {"2:x"}, {"2:x", "2:x"}, {"2:x"}},
        {1, 2, true, {}, {"2:x"}, {}},
        {1, 3, false, {}, {}, {"2:x"}},
        {2, 1, true, {"3:x"}, {}, {}},
    };
    for (const Case& test : cases)
    {
        ClearMessages();
        Player* sender = All()[test.sender];
        ASSERT_TRUE(
            sender->facade.GetCurrentManager().SendSessionData(test.target, TextBuffer("x"), test.local));
        // A fixed number of rounds is used instead of waiting for the data, because a second copy
        // or a message at the wrong player has to have time to arrive.
        Settle();
        const std::string where =
            "sender " + std::to_string(test.sender) + " target " + std::to_string(test.target);
        EXPECT_EQ(host.Data(), test.atHost) << where;
        EXPECT_EQ(peers[0]->Data(), test.atA) << where;
        EXPECT_EQ(peers[1]->Data(), test.atB) << where;
    }
}

TEST_F(Sessions, HostPacketsArriveInOrder)
{
    Player& a = Join("A");
    a.messages.clear();
    Texts sent;
    // All forty messages are sent before anybody is stepped, so they are under way together and
    // have a chance to be mixed up.
    for (int i = 0; i < 40; ++i)
    {
        sent.push_back("1:turn " + std::to_string(i));
        host.facade.GetCurrentManager().SendSessionData(ZorNet::P2PSessionManager::kAllMembers,
                                                        TextBuffer("turn " + std::to_string(i)), false);
    }
    ASSERT_TRUE(Run([&a] { return a.Data().size() == 40; }));
    // Comparing the full lists catches a lost or repeated message as well as a changed order.
    EXPECT_EQ(a.Data(), sent);
}

TEST_F(Sessions, LostHostEndsTheSessionAndThePeerMayJoinAgain)
{
    Player& a = Join("A");
    Join("B");
    // Without this, the messages of the first join would still be in the lists compared below.
    a.messages.clear();
    // The host goes silent: the peer's connection times out.
    std::vector<Player*> peersOnly{peers[0].get(), peers[1].get()};
    // The host is left out of the stepped players. The limit is 1500 rounds because the connection
    // timeout must pass first, which needs more than the default 500.
    ASSERT_TRUE(StepPlayers(
        peersOnly, [&a] { return !a.Posted<ZorNet::MessageSessionEnd>().empty(); }, 1500));
    EXPECT_EQ(a.Posted<ZorNet::MessageSessionEnd>()[0]->m_reason, ZorNet::P2PSessionManager::LeaveHostLost);
    // The peer reports the end of every member, itself included, not only that of the host.
    EXPECT_EQ(a.Destroyed(), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(a.facade.GetPeerManager().GetState(), ZorNet::P2PSessionManager::StateOffline);
    EXPECT_TRUE(a.facade.GetPeerManager().GetMembers().empty());

    // Hosting again starts a new session with new numbering. A becomes member 2 once more, and B,
    // which does not rejoin, is not announced.
    ASSERT_TRUE(host.facade.HostDirectly("Host", 0));
    a.messages.clear();
    ASSERT_TRUE(a.facade.GetPeerManager().JoinByEndpoint(host.GetEndpoint()));
    ASSERT_TRUE(Run([&a] { return !a.Responses().empty(); }));
    EXPECT_EQ(a.Responses(), std::vector<uint32_t>{0});
    EXPECT_EQ(a.Created(), (Texts{"1 host", "2"}));
}

TEST_F(Sessions, AStrangerClaimingTheHostsOrAMembersNodeIdEndsNobody)
{
    Player& a = Join("A");
    const uint64_t hostId = host.facade.GetNode().GetNodeId();
    const uint64_t memberId = a.facade.GetNode().GetNodeId();
    LogSinkCapture sink(ZorNet::LogLevelInfo, {"P2PSession"});
    struct Claim
    {
        const char* what;
        Player* target;
        uint64_t nodeId;
    };
    const Claim claims[] = {
        {"the host's id at the peer", &a, hostId},
        {"the member's id at the host", &host, memberId},
        {"the peer's own id at the peer", &a, memberId},
    };
    for (const Claim& claim : claims)
    {
        SCOPED_TRACE(claim.what);
        // Each claim gets a new stranger with its own endpoint, so the refusal counted below can
        // only belong to this claim.
        RawPeer stranger;
        const ZorNet::Endpoint target = claim.target->GetEndpoint();
        stranger.SendBytes(target, stranger.MakeRequest(target, 77, 1200, claim.nodeId));
        Settle();
        // Had the request been taken, this disconnect would end a connection under the claimed
        // node id, and the session could mistake it for the loss of the real member.
        stranger.SendBytes(target, MakePacket(Header(ZorNet::PacketDisconnect, ZorNet::FlagReliable, 1)));
        // Past the host's next tick, which removes members whose connection was lost.
        Run([] { return false; }, 50);
        // The line must appear exactly once: the claim is seen and refused, and the disconnect
        // that follows causes no second report.
        EXPECT_EQ(sink.CountContaining("Refused connection from " + stranger.GetEndpoint().ToString() +
                                       " claiming node " + std::to_string(claim.nodeId)),
                  1u);
        EXPECT_FALSE(claim.target->facade.GetNode().IsConnected(stranger.GetEndpoint()));
    }
    // Checked on both sides: the peer has not ended its session, and the host has not removed the
    // member.
    EXPECT_TRUE(a.Posted<ZorNet::MessageSessionEnd>().empty());
    EXPECT_EQ(a.facade.GetPeerManager().GetState(), ZorNet::P2PSessionManager::StateInSession);
    EXPECT_EQ(a.facade.GetPeerManager().GetMembers().size(), 2u);
    EXPECT_TRUE(host.Destroyed().empty());
    EXPECT_EQ(host.facade.GetHostManager().GetMembers().size(), 2u);
    // The session still carries data both ways.
    ClearMessages();
    host.facade.GetCurrentManager().SendSessionData(2, TextBuffer("to A"), false);
    a.facade.GetCurrentManager().SendSessionData(1, TextBuffer("to host"), false);
    ASSERT_TRUE(Run([&] { return !a.Data().empty() && !host.Data().empty(); }));
    EXPECT_EQ(a.Data(), Texts{"1:to A"});
    EXPECT_EQ(host.Data(), Texts{"2:to host"});
}

TEST_F(Sessions, JoinersBeyondFourAndAfterAdmissionClosedAreRefusedWithFive)
{
    Join("A");
    Join("B");
    Join("C");
    // The host counts as a member, so with A, B and C the session has its four and D is one too
    // many.
    Player& d = Join("D");
    EXPECT_EQ(d.Responses(), std::vector<uint32_t>{5});
    EXPECT_TRUE(d.Created().empty());
    EXPECT_EQ(d.facade.GetPeerManager().GetState(), ZorNet::P2PSessionManager::StateOffline);
    EXPECT_EQ(host.facade.GetHostManager().GetMembers().size(), 4u);

    // Hosting again empties the member list. The refusal of E can then come only from the closed
    // admission and not from a full session.
    ASSERT_TRUE(host.facade.HostDirectly("Host", 0));
    host.facade.GetHostManager().SetAdmissionOpen(false);
    EXPECT_EQ(Join("E").Responses(), std::vector<uint32_t>{5});
    host.facade.GetHostManager().SetAdmissionOpen(true);
    EXPECT_EQ(Join("F").Responses(), std::vector<uint32_t>{0});
}

TEST_F(Sessions, OrdersNotFromTheHostChangeNothing)
{
    Player& a = Join("A");
    Player& b = Join("B");
    ZorNet::P2PSessionManagerPeer& manager = a.facade.GetPeerManager();
    // The real host's endpoint and node id are kept, so that the cases can use one of them while
    // changing the other.
    const ZorNet::Endpoint hostAt = manager.GetHostEndpoint();
    const uint64_t hostId = manager.GetHostNodeId();
    const ZorNet::Endpoint bAt = host.facade.GetHostManager().FindMemberById(3)->m_endpoint;
    const uint64_t bId = b.facade.GetNode().GetNodeId();
    const ZorNet::Endpoint stranger = ZorNet::Endpoint::Loopback(9);

    // Member 2 is the peer under test, so obeying this order would end its session, while the
    // order for member 3 would only shorten its member list.
    ZorNet::Buffer destroyA;
    destroyA.WriteU32(2);
    ZorNet::Buffer destroyB;
    destroyB.WriteU32(3);
    ZorNet::Buffer create;
    Record(4, 44, true).Write(&create);
    // An accepting answer: result 0, one further byte, the number of members as 32 bits, and then
    // that many member records, here one.
    ZorNet::Buffer accept;
    accept.WriteU8(0);
    accept.WriteU8(2);
    accept.WriteU32(1);
    Record(1, 44, true).Write(&accept);
    ZorNet::Buffer relayed;
    relayed.WriteU8(1);
    TextBuffer("fake").WriteTo(relayed);
    struct Case
    {
        const char* what;
        ZorNet::Endpoint from;
        uint64_t nodeId;
        std::vector<uint8_t> bytes;
    };
    // An order counts only if endpoint and node id both belong to the host and it came over the
    // connection. The rows break one of these conditions at a time or, for a stranger, both of the
    // first two.
    const std::vector<Case> cases = {
        {"a stranger's code 7 naming the peer", stranger, 44, Payload(7, destroyA)},
        {"a stranger's code 3", stranger, 44, Payload(3, accept)},
        {"a stranger's code 6", stranger, 44, Payload(6, create)},
        {"the host's node id from another endpoint", stranger, hostId, Payload(7, destroyA)},
        {"the host's endpoint with another node id", hostAt, 44, Payload(7, destroyB)},
        {"code 11 from a member not the host", bAt, bId, Payload(11, relayed)},
        {"code 7 out of band from the host", hostAt, hostId, Payload(7, destroyA)},
    };
    // Messages still under way from the two joins have to arrive before the list is cleared, or
    // they would look like the effect of a case.
    Settle();
    a.messages.clear();
    for (const Case& test : cases)
    {
        // The wording of the row chooses the way of delivery. If "out of band" were dropped from
        // its text, the row would go in as ordinary data from the host, and the peer would follow
        // it.
        if (std::string(test.what).find("out of band") != std::string::npos)
        {
            // An offline message carries an endpoint but no node id, so the manager has nothing to
            // compare with the host's id.
            ZorNet::MessageIncomingOfflineData offline(
                test.from, std::make_unique<ZorNet::Buffer>(
                               test.bytes.data(), static_cast<uint32_t>(test.bytes.size()), true, true));
            manager.OnMessage(offline);
        }
        else
            Deliver(manager, test.from, test.nodeId, test.bytes);
        Settle();
        EXPECT_EQ(manager.GetState(), ZorNet::P2PSessionManager::StateInSession) << test.what;
        EXPECT_EQ(manager.GetMembers().size(), 3u) << test.what;
        EXPECT_TRUE(a.messages.empty()) << test.what;
    }
    // The same order from the host itself is followed.
    Deliver(manager, hostAt, hostId, Payload(7, destroyB));
    Settle();
    // This is the counterpart to the cases above: the same payload for member 3 works when the
    // sender is right, so it was the sender and not the bytes that had it ignored.
    EXPECT_EQ(a.Destroyed(), std::vector<uint32_t>{3});
    EXPECT_EQ(manager.GetMembers().size(), 2u);
}

TEST_F(Sessions, HostRemovingThePeerEndsItsSessionWithReasonOne)
{
    Player& a = Join("A");
    ZorNet::P2PSessionManagerPeer& manager = a.facade.GetPeerManager();
    a.messages.clear();
    ZorNet::Buffer body;
    // Id 2 is the receiving peer itself. Removing another member leaves the session running, but
    // this one ends it.
    body.WriteU32(2);
    Deliver(manager, manager.GetHostEndpoint(), manager.GetHostNodeId(), Payload(7, body));
    Settle();
    ASSERT_EQ(a.Posted<ZorNet::MessageSessionEnd>().size(), 1u);
    EXPECT_EQ(a.Posted<ZorNet::MessageSessionEnd>()[0]->m_reason,
              ZorNet::P2PSessionManager::LeaveDestroyedByHost);
    EXPECT_EQ(manager.GetState(), ZorNet::P2PSessionManager::StateOffline);
}

TEST_F(Sessions, SecondJoinWhilePendingIsRefused)
{
    // The Join helper is not used here, because it waits for the answer and the first join has to
    // be still pending.
    peers.push_back(std::make_unique<Player>());
    Player& a = *peers.back();
    ASSERT_TRUE(a.facade.JoinEndpoint("A", host.GetEndpoint(), 0));
    LogSinkCapture sink(ZorNet::LogLevelInfo, {"P2PSession"});
    // Not "Offline" any more: refused silently.
    EXPECT_FALSE(a.facade.GetPeerManager().JoinByEndpoint(host.GetEndpoint()));
    // Forcing the state back while the join task still runs gets past the state check, so the
    // second attempt reaches the check for a pending task.
    a.facade.GetPeerManager().SetState(ZorNet::P2PSessionManager::StateOffline);
    EXPECT_FALSE(a.facade.GetPeerManager().JoinByEndpoint(host.GetEndpoint()));
    // Two attempts but one line, which shows that the first refusal logged nothing.
    EXPECT_EQ(sink.Count("[Info - P2PSession ] Join Already Pending - Retry Later"), 1u);
}

// A join task waiting for the host's answer, its node connected to a raw host.
struct JoinAnswer
{
    // False unless the join request reached the raw host.
    bool Begin()
    {
        // The raw host accepts connections but does not answer join requests by itself; the tests
        // write the answers byte by byte.
        if (!rawHost.Start() || !peer.facade.JoinEndpoint("A", rawHost.GetEndpoint(), 0))
            return false;
        hostId = rawHost.node.GetNodeId();
        return StepUntil([this] { return rawHost.Count<ZorNet::MessageIncomingData>() == 1; });
    }
    // Both clocks advance 10 ms a round, for at most 300 rounds or 3 seconds. A condition that is
    // never true therefore lets the full 3 seconds pass, and the result tells whether the
    // condition was met in the end.
    bool StepUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 300 && !done(); ++i)
        {
            rawHost.now += 10;
            rawHost.Poll();
            peer.now += 10;
            peer.Poll();
        }
        return done();
    }

    TestNode rawHost;
    Player peer;
    uint64_t hostId = 0;
};

TEST(JoinAnswer, OnlyTheHostsAnswerCountsAndARefusalKeepsItsResult)
{
    JoinAnswer join;
    ASSERT_TRUE(join.Begin());
    TestNode& rawHost = join.rawHost;
    Player& peer = join.peer;
    const uint64_t hostId = join.hostId;
    const auto StepUntil = [&join](const std::function<bool()>& done) { return join.StepUntil(done); };
    ZorNet::Buffer accept;
    accept.WriteU8(0);
    accept.WriteU8(2);
    accept.WriteU32(1);
    Record(1, 44, true).Write(&accept);
    ZorNet::P2PSessionManagerPeer& manager = peer.facade.GetPeerManager();
    // This answer has the host's node id but comes from another endpoint, and the next has the
    // host's endpoint with another node id. Neither may finish the join.
    Deliver(manager, ZorNet::Endpoint::Loopback(9), hostId, Payload(3, accept));
    Deliver(manager, rawHost.GetEndpoint(), 44, Payload(3, accept));
    StepUntil([] { return false; });
    EXPECT_TRUE(peer.Responses().empty());
    // The size is asserted before the cast, which relies on the join being the one active task.
    ASSERT_EQ(manager.GetActiveTasks().size(), 1u);
    EXPECT_EQ(static_cast<ZorNet::TaskJoinSession&>(*manager.GetActiveTasks()[0]).m_joinState,
              ZorNet::TaskJoinSession::ConnectedToHost);

    // Code 3 with result 4 instead of 0, so no member list follows.
    const std::vector<uint8_t> refusal{3, 3, 4, 1};
    rawHost.node.Send(peer.GetEndpoint(), refusal.data(), 4);
    ASSERT_TRUE(StepUntil([&peer] { return !peer.Responses().empty(); }));
    EXPECT_EQ(peer.Responses(), std::vector<uint32_t>{4}) << "the host's refusal, not the state's result";
    EXPECT_EQ(manager.GetState(), ZorNet::P2PSessionManager::StateOffline);
}

TEST(JoinAnswer, TheRequestGoesAgainEverySecondUntilTheHostAnswers)
{
    JoinAnswer join;
    ASSERT_TRUE(join.Begin());
    const std::string request = join.rawHost.Texts<ZorNet::MessageIncomingData>()[0];
    const uint32_t firstAt = join.peer.now;
    // Three requests are the first one and two repeats, so two retry intervals must have passed.
    // The 100 ms of slack allow ten rounds for sending and delivery.
    ASSERT_TRUE(join.StepUntil([&join] { return join.rawHost.Count<ZorNet::MessageIncomingData>() == 3; }));
    EXPECT_GE(join.peer.now - firstAt, 2 * ZorNet::TaskJoinSession::kJoinRetryMs);
    EXPECT_LE(join.peer.now - firstAt, 2 * ZorNet::TaskJoinSession::kJoinRetryMs + 100);
    EXPECT_EQ(join.rawHost.Texts<ZorNet::MessageIncomingData>(), (Texts{request, request, request}));
    // Answered, the join is over and nothing more is asked.
    ZorNet::Buffer accept;
    accept.WriteU8(0);
    accept.WriteU8(2);
    accept.WriteU32(1);
    Record(1, join.hostId, true).Write(&accept);
    // This answer goes out through the raw host's own node, so it reaches the peer from the
    // endpoint and under the node id that the join task expects.
    const std::vector<uint8_t> answer = Payload(3, accept);
    join.rawHost.node.Send(join.peer.GetEndpoint(), answer.data(), static_cast<uint32_t>(answer.size()));
    ASSERT_TRUE(join.StepUntil([&join] { return !join.peer.Responses().empty(); }));
    EXPECT_EQ(join.peer.Responses(), std::vector<uint32_t>{0});
    // Counts only data with the text of the request, so other traffic does not disturb the
    // comparison.
    const auto requests = [&join, &request]
    {
        const Texts texts = join.rawHost.Texts<ZorNet::MessageIncomingData>();
        return std::count(texts.begin(), texts.end(), request);
    };
    const auto asked = requests();
    // The 3 seconds cover more than one retry interval, so a task that was still alive would have
    // asked again.
    join.StepUntil([] { return false; });
    EXPECT_EQ(requests(), asked);
}

TEST(JoinAnswer, ResultsOfAnUnansweredOrUnreadableJoin)
{
    struct Case
    {
        std::vector<uint8_t> answer;
        uint32_t result;
    };
    // No answer: timed out after the request (3); a member list cut short (6).
    for (const Case& test : std::vector<Case>{{{}, 3}, {{3, 3, 0, 2, 1, 0, 0, 0, 7}, 6}})
    {
        // Each case needs its own pair of nodes, because a finished join leaves its response in
        // the peer's list.
        JoinAnswer join;
        ASSERT_TRUE(join.Begin());
        if (!test.answer.empty())
            join.rawHost.node.Send(join.peer.GetEndpoint(), test.answer.data(),
                                   static_cast<uint32_t>(test.answer.size()));
        // StepUntil stops after 3 seconds, too early for the timeout. This loop allows 1700 rounds
        // of 10 ms, 17 seconds. The short answer announces one member but has a single byte of its
        // record, so it fails without waiting for that.
        for (int i = 0; i < 1700 && join.peer.Responses().empty(); ++i)
        {
            join.rawHost.now += 10;
            join.rawHost.Poll();
            join.peer.now += 10;
            join.peer.Poll();
        }
        EXPECT_EQ(join.peer.Responses(), std::vector<uint32_t>{test.result});
    }
}

TEST(JoinTask, AliasWithoutAConnectivityClientFailsWithSixAtTheDeadline)
{
    Player peer;
    ASSERT_TRUE(peer.facade.GetNode().Start(0));
    peer.facade.SwitchToPeer();
    ZorNet::P2PSessionManagerPeer& manager = peer.facade.GetPeerManager();
    ASSERT_TRUE(manager.JoinByAlias("deep-hall"));
    // The two jumps end 14990 ms and 15010 ms after the start of the join, just before and just
    // after a deadline of 15 seconds.
    peer.now += 14990;
    peer.Poll();
    EXPECT_TRUE(peer.Responses().empty());
    peer.now += 20;
    peer.Poll();
    EXPECT_EQ(peer.Responses(), std::vector<uint32_t>{6});
    EXPECT_EQ(manager.GetState(), ZorNet::P2PSessionManager::StateOffline);
}

// Posts the messages it is given at its next update (the node hands them to Poll).
class Poster : public ZorNet::MessageProcessor
{
public:
    void Update() override
    {
        for (auto& message : pending)
            PostMessage(std::move(message));
        // The loop has moved the messages out and left null pointers behind, which the next update
        // would post if they stayed.
        pending.clear();
    }
    std::vector<std::unique_ptr<ZorNet::Message>> pending;
};

struct Migration : testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(player.facade.GetNode().Start(0));
        player.facade.SetExtraPeerService(&poster);
        player.facade.SwitchToPeer();
        ZorNet::P2PSessionManagerPeer& manager = player.facade.GetPeerManager();
        // The session is set up by hand, with no host at the other end. All-to-all is chosen so
        // that a test can see whether the mode is carried over to a new host.
        manager.SetState(ZorNet::P2PSessionManager::StateInSession);
        manager.SetMode(ZorNet::P2PSessionManager::ModeAllToAll);
        // The local member is added first although its id is the highest, so a list that comes out
        // as 1, 2, 3 cannot just be the order of adding.
        manager.AddMember(Record(3, player.facade.GetNode().GetNodeId(), false));
        manager.AddMember(Record(1, 10, true));
        manager.AddMember(Record(2, 20, false));
        manager.SetHost(Record(1, 10, true));
    }
    // The poster is declared after the player and so is destroyed before it. The facade has to let
    // go of its pointer while the poster still exists.
    void TearDown() override { player.facade.SetExtraPeerService(nullptr); }
    // Returns the migration message once the facade has acted on it and handed it out, or null if
    // ten polls did not bring it. Messages polled before it are dropped.
    std::unique_ptr<ZorNet::Message> Migrate(uint32_t id, uint64_t nodeId)
    {
        // The record does not have the host flag set, so whoever becomes host gets that flag from
        // the manager and not from the message.
        poster.pending.push_back(std::make_unique<ZorNet::MessageHostMigrate>(Record(id, nodeId, false)));
        // The members' own messages come first.
        for (int i = 0; i < 10; ++i)
        {
            player.now += 10;
            auto message = player.facade.Poll();
            if (message && ZorNet::IsA(message.get(), ZorNet::MessageHostMigrate::GetTypeInfo()))
                return message;
        }
        return nullptr;
    }

    Player player;
    Poster poster;
};

TEST_F(Migration, NamingTheLocalMemberMakesItTheHost)
{
    auto message = Migrate(3, player.facade.GetNode().GetNodeId());
    ASSERT_TRUE(message) << "the message is still handed on";
    EXPECT_TRUE(player.facade.IsHostRole());
    EXPECT_EQ(player.facade.GetPeerManager().GetState(), ZorNet::P2PSessionManager::StateOffline);
    // The members have moved: the peer manager is left empty, and the host manager holds all three
    // below.
    EXPECT_TRUE(player.facade.GetPeerManager().GetMembers().empty());
    ZorNet::P2PSessionManagerHost& host = player.facade.GetHostManager();
    EXPECT_EQ(host.GetState(), ZorNet::P2PSessionManager::StateHosting);
    EXPECT_EQ(host.GetMode(), ZorNet::P2PSessionManager::ModeAllToAll);
    std::vector<uint32_t> ids;
    for (const ZorNet::SessionMember& member : host.GetMembers())
        ids.push_back(member.m_memberId);
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 3}));
    // The node must serve the new manager and drop the old one, or session data would go on
    // reaching the manager that is now offline.
    const auto& services = player.facade.GetNode().GetServices();
    EXPECT_NE(std::find(services.begin(), services.end(), &host), services.end());
    EXPECT_EQ(std::find(services.begin(), services.end(), &player.facade.GetPeerManager()), services.end());
}

TEST_F(Migration, NamingAnotherMemberMovesTheHostFlag)
{
    ASSERT_TRUE(Migrate(2, 20));
    ZorNet::P2PSessionManagerPeer& manager = player.facade.GetPeerManager();
    EXPECT_FALSE(player.facade.IsHostRole());
    EXPECT_EQ(manager.GetHostNodeId(), 20u);
    EXPECT_EQ(manager.GetHostEndpoint(), ZorNet::Endpoint::Loopback(20002));
    // Collecting every flagged member shows that member 1 has lost the flag as well as that member
    // 2 has gained it. Two hosts in the list would fail.
    std::vector<uint32_t> hosts;
    for (const ZorNet::SessionMember& member : manager.GetMembers())
        if (member.m_host)
            hosts.push_back(member.m_memberId);
    EXPECT_EQ(hosts, std::vector<uint32_t>{2});
}

TEST(Facade, MigrationInTheHostRoleChangesNothingAndHostingTwiceStartsAfresh)
{
    Player player;
    ASSERT_TRUE(player.facade.HostDirectly("Host", 0));
    // The second call must replace the session and not add to it, so there is still one member,
    // the host.
    ASSERT_TRUE(player.facade.HostDirectly("Host", 0));
    ZorNet::P2PSessionManagerHost& host = player.facade.GetHostManager();
    EXPECT_EQ(host.GetMembers().size(), 1u);
    // A host that is told to become host keeps its member list as it is.
    player.facade.UpgradeToHost();
    EXPECT_EQ(host.GetMembers().size(), 1u);
    EXPECT_EQ(player.facade.Dump().rfind(
                  "****** P2PSessionManagerFacade ******\nHost Flag : 1\nPeerManager :\nState :Offline\n", 0),
              0u);
    EXPECT_NE(player.facade.Dump().find("HostManager :\nState :Hosting\n"), std::string::npos);
    EXPECT_EQ(player.facade.GetNode().GetConnectionTimeout(), 12000u);
    player.facade.Stop();
    EXPECT_TRUE(player.facade.GetNode().GetServices().empty());
    EXPECT_EQ(host.GetState(), ZorNet::P2PSessionManager::StateOffline);
}

TEST_F(Sessions, AllToAllAdmitsAJoinerConnectedToEveryMemberAndTimesOutOneThatIsNot)
{
    // The mode is set before anybody joins, because a peer learns it from the host with its
    // answer, as the check on A's mode shows.
    host.facade.GetHostManager().SetMode(ZorNet::P2PSessionManager::ModeAllToAll);
    Player& a = Join("A");
    EXPECT_EQ(a.Responses(), std::vector<uint32_t>{0});
    EXPECT_EQ(a.facade.GetPeerManager().GetMode(), ZorNet::P2PSessionManager::ModeAllToAll);
    Player& b = Join("B");
    EXPECT_EQ(b.Responses(), std::vector<uint32_t>{0}) << "connected to A, then accepted";
    EXPECT_EQ(b.Created(), (Texts{"1 host", "2", "3"}));
    ASSERT_TRUE(Run([&a] { return a.Created().size() == 3; }));
    EXPECT_TRUE(b.facade.GetNode().IsConnectedToNode(a.facade.GetNode().GetNodeId()));

    // A joiner that never reaches the members stays pending and is refused with 4.
    TestNode stranger;
    ASSERT_TRUE(stranger.Start());
    // Connects to the host only. The request below is written by hand, and the stranger does
    // nothing about reaching A and B, which all-to-all requires.
    stranger.node.GetTransport()->Connect(host.GetEndpoint());
    ZorNet::SessionMember self;
    self.m_nodeId = stranger.node.GetNodeId();
    ZorNet::Buffer request = ZorNet::SessionPayload(ZorNet::P2PSessionManager::CodeJoinRequest);
    self.Write(&request);
    // The stranger is not among the players that Run steps, so the condition itself steps it once
    // a round. It is true when the latest data starts with the two bytes of a join answer.
    const auto step = [&]
    {
        stranger.now += 10;
        stranger.Poll();
        // The braces make a string of the two characters 3 and 3; with parentheses it would be
        // three copies of one character.
        return !stranger.Texts<ZorNet::MessageIncomingData>().empty() &&
               stranger.Texts<ZorNet::MessageIncomingData>().back().rfind(std::string{3, 3}, 0) == 0;
    };
    // Until the connection stands, each check also steps the stranger through the right-hand side;
    // afterwards that side is skipped.
    ASSERT_TRUE(Run([&] { return stranger.node.IsConnected(host.GetEndpoint()) || step(); }));
    stranger.node.Send(host.GetEndpoint(), request);
    // The refusal comes only when the host gives up waiting, so this takes far more rounds than
    // the default.
    ASSERT_TRUE(Run(step, 1700));
    EXPECT_EQ(stranger.Texts<ZorNet::MessageIncomingData>().back(), (std::string{3, 3, 4, 1}));
    std::vector<uint32_t> ids;
    for (const ZorNet::SessionMember& member : host.facade.GetHostManager().GetMembers())
        ids.push_back(member.m_memberId);
    // The host must not keep the refused joiner as a member, not even a pending one.
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(Sessions, AllToAllAJoinerReachesEachMemberAtItsOwnConnectionNotAStrangersClaimingItsId)
{
    host.facade.GetHostManager().SetMode(ZorNet::P2PSessionManager::ModeAllToAll);
    Player& a = Join("A");
    const uint64_t aId = a.facade.GetNode().GetNodeId();
    // The node keeps its connections by endpoint: a stranger whose port sorts before A's is the
    // first connection under A's id that a search by id alone would find.
    std::unique_ptr<RawPeer> stranger = std::make_unique<RawPeer>();
    // A new stranger is created before the old one is released, so the old port is still taken and
    // each try brings a different one.
    for (int i = 0; i < 64 && stranger->GetEndpoint().GetPort() > a.GetEndpoint().GetPort(); ++i)
        stranger = std::make_unique<RawPeer>();
    LogSinkCapture sink(ZorNet::LogLevelInfo, {"P2PSession"});

    // The stranger is connected to the joiner under A's id before the joiner meets A.
    peers.push_back(std::make_unique<Player>());
    // The Join helper would run the join to its end. Here the stranger's request has to go out
    // between the start of the join and the first step.
    Player& b = *peers.back();
    ASSERT_TRUE(b.facade.JoinEndpoint("B", host.GetEndpoint(), 0));
    stranger->SendBytes(b.GetEndpoint(), stranger->MakeRequest(b.GetEndpoint(), 77, 1200, aId));
    ASSERT_TRUE(Run([&b] { return !b.Responses().empty(); }));
    EXPECT_EQ(b.Responses(), std::vector<uint32_t>{0});
    Settle();

    // Member 2 is A as B knows it. Its endpoint shows which of the two connections under A's id
    // was taken for the member.
    const ZorNet::SessionMember* aAtB = b.facade.GetPeerManager().FindMemberById(2);
    ASSERT_NE(aAtB, nullptr);
    EXPECT_EQ(aAtB->m_endpoint, a.GetEndpoint());
    EXPECT_EQ(sink.CountContaining("Refused connection from " + stranger->GetEndpoint().ToString() +
                                   " claiming node " + std::to_string(aId)),
              1u);
    EXPECT_FALSE(b.facade.GetNode().IsConnected(stranger->GetEndpoint()));
    ClearMessages();
    // The data is addressed by member id alone, so it reaches A only if B has tied member 2 to A's
    // own connection. It arrives marked with 3, the id of B.
    b.facade.GetCurrentManager().SendSessionData(2, TextBuffer("to A"), false);
    ASSERT_TRUE(Run([&a] { return !a.Data().empty(); }));
    EXPECT_EQ(a.Data(), Texts{"3:to A"});
}
