// The shared part of the session managers on in-process nodes: member ids, routing of session
// data by sender and mode, delivery of direct and relayed data only from the members they claim
// to be, leaving a session, and the dump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZorNet/LogSinkCapture.h"
#include "ZorNet/NodeHarness.h"
#include "ZorNet/Session/P2PSessionManager.h"
#include "ZorNet/Session/SessionMessages.h"

using namespace NetTest;

namespace
{
// Builds a record that is already in the created state, so tests can fill a manager's list without
// going through a join.
SessionMember Member(uint32_t id, uint64_t nodeId, const Endpoint& endpoint, bool host)
{
    SessionMember member;
    member.m_memberId = id;
    member.m_nodeId = nodeId;
    member.m_endpoint = endpoint;
    member.m_host = host;
    member.m_state = SessionMember::StateCreated;
    return member;
}

Buffer Text(const std::string& text)
{
    return Buffer(text.data(), static_cast<uint32_t>(text.size()), true, true);
}

// A host and two peers connected to it, each manager knowing all three members.
struct Session : testing::Test
{
    void SetUp() override
    {
        for (TestNode* node : {&host, &a, &b})
            ASSERT_TRUE(node->Start());
        a.node.GetTransport()->Connect(host.GetEndpoint());
        b.node.GetTransport()->Connect(host.GetEndpoint());
        // Both ends of each connection are checked, since one side can count as connected before
        // the other does.
        ASSERT_TRUE(Run(
            [this]
            {
                return a.node.IsConnected(host.GetEndpoint()) && b.node.IsConnected(host.GetEndpoint()) &&
                       host.node.IsConnected(a.GetEndpoint()) && host.node.IsConnected(b.GetEndpoint());
            }));
        TestNode* nodes[] = {&host, &a, &b};
        P2PSessionManager* managers[] = {&hostManager, &aManager, &bManager};
        for (int i = 0; i < 3; ++i)
        {
            nodes[i]->node.RegisterService(managers[i]);
            managers[i]->SetState(i == 0 ? P2PSessionManager::StateHosting
                                         : P2PSessionManager::StateInSession);
            // Every manager gets the same three records: the host is member 1, a is 2 and b is 3.
            // The ids in the tests' raw payloads rely on this order.
            for (int j = 0; j < 3; ++j)
                managers[i]->AddMember(
                    Member(j + 1, nodes[j]->node.GetNodeId(), nodes[j]->GetEndpoint(), j == 0));
        }
        // Three rounds bring out what the set-up posted, and clearing it lets each test count just
        // its own messages.
        Run([] { return false; }, 3);
        for (TestNode* node : nodes)
            node->messages.clear();
    }
    // The managers are declared after the nodes and so destroyed before them; unregistering first
    // keeps the nodes from holding pointers to dead managers.
    void TearDown() override
    {
        for (TestNode* node : {&host, &a, &b})
            node->node.UnregisterAllServices();
    }
    // Each round moves all three clocks by 10 ms and polls host, a and b in that order. The
    // default 200 rounds are two seconds of driven time.
    bool Run(const std::function<bool()>& done, int rounds = 200)
    {
        for (int i = 0; i < rounds && !done(); ++i)
        {
            for (TestNode* node : {&host, &a, &b})
            {
                node->now += 10;
                node->Poll();
            }
        }
        return done();
    }
    // Lets 200 ms pass whatever happens, enough rounds for a payload to arrive or for its absence
    // to mean something.
    void Settle()
    {
        Run([] { return false; }, 20);
    }
    // "source:text" of every session data message the node received.
    static std::vector<std::string> Data(TestNode& node)
    {
        std::vector<std::string> data;
        // Comparing the full list, not just looking for an entry, also catches data delivered
        // twice.
        for (MessageSessionData* message : node.Posted<MessageSessionData>())
            data.push_back(std::to_string(message->m_source) + ":" +
                           std::string(reinterpret_cast<const char*>(message->m_data.GetData()),
                                       message->m_data.GetSize()));
        return data;
    }
    // Sends a raw session payload from one node to another.
    static void SendRaw(TestNode& from, TestNode& to, std::vector<uint8_t> bytes)
    {
        from.node.Send(to.GetEndpoint(), bytes.data(), static_cast<uint32_t>(bytes.size()));
    }

    TestNode host, a, b;
    P2PSessionManager hostManager, aManager, bManager;
};

using Vec = std::vector<std::string>;
} // namespace

TEST(SessionManagerIds, NextFreeMemberIdIsTheLowestFree)
{
    struct Case
    {
        std::vector<uint32_t> ids;
        uint32_t next;
    };
    // Ids start at 1, so an empty list gives 1. Gaps are found whatever the order of arrival: 4
    // and 2 leave 1 free, 3 and 1 leave 2, and without a gap the next id follows the highest.
    for (const Case& test :
         std::vector<Case>{{{1, 2, 4}, 3}, {{1, 2, 3}, 4}, {{}, 1}, {{4, 2}, 1}, {{3, 1}, 2}})
    {
        P2PSessionManager manager;
        for (uint32_t id : test.ids)
            manager.AddMember(Member(id, id, Endpoint(), false));
        EXPECT_EQ(manager.NextFreeMemberId(), test.next);
    }
}

TEST(SessionManagerIds, DumpNamesStatesAndModes)
{
    P2PSessionManager manager;
    EXPECT_EQ(manager.Dump(),
              "State :Offline\nConnectivity Mode :AllToHost\nSession Members :\nConnected Endpoints :\n");
    // No state has the value 7, so the dump must print its fallback text rather than fail.
    manager.SetState(7);
    manager.SetMode(P2PSessionManager::ModeUnset);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test; the member and endpoint sections are left out of it.
    EXPECT_EQ(manager.Dump().rfind("State :UNMATCHED ENUM VALUE\nConnectivity Mode :Unset\n", 0), 0u);
}

TEST_F(Session, HostBroadcastWithLocalDeliveryReachesEveryMemberOnce)
{
    // The last argument asks for local delivery, which is why the host gets its own broadcast too,
    // with itself, member 1, as source.
    ASSERT_TRUE(hostManager.SendSessionData(P2PSessionManager::kAllMembers, Text("turn 1"), true));
    Settle();
    EXPECT_EQ(Data(host), Vec{"1:turn 1"});
    EXPECT_EQ(Data(a), Vec{"1:turn 1"});
    EXPECT_EQ(Data(b), Vec{"1:turn 1"});
}

TEST_F(Session, PeerRoutesByTarget)
{
    // To itself with local delivery: one local message and nothing sent.
    ASSERT_TRUE(aManager.SendSessionData(2, Text("self"), true));
    // To the host: code 8 straight to it.
    ASSERT_TRUE(aManager.SendSessionData(1, Text("to host"), false));
    // To another peer in "AllToHost": code 9 to the host, naming the target.
    ASSERT_TRUE(aManager.SendSessionData(3, Text("to b"), false));
    Settle();
    EXPECT_EQ(Data(a), Vec{"2:self"});
    EXPECT_EQ(Data(host), Vec{"2:to host"});
    EXPECT_TRUE(Data(b).empty());
    // Code 9, target 3, a length of 4 in four bytes, then the text. The shared manager doesn't
    // consume this code, so it reaches the host's application as plain incoming data and b gets
    // nothing. The code 8 payload isn't in that list because the manager turned it into session
    // data.
    const std::vector<uint8_t> code9 = {3, 9, 3, 4, 0, 0, 0, 't', 'o', ' ', 'b'};
    EXPECT_EQ(host.Texts<MessageIncomingData>(), Vec{std::string(code9.begin(), code9.end())})
        << "the host side handles code 9";
}

TEST_F(Session, NothingIsSentOutsideASession)
{
    aManager.SetState(P2PSessionManager::StateConnectSessionPending);
    // Local delivery is asked for as well, so the refusal has to come before a's own copy is
    // posted.
    EXPECT_FALSE(aManager.SendSessionData(1, Text("early"), true));
    Settle();
    EXPECT_TRUE(Data(a).empty());
    EXPECT_TRUE(Data(host).empty());
}

TEST_F(Session, DataIsTakenOnlyFromTheMemberItClaims)
{
    // The host's record of A names another endpoint: A's data is no member's.
    hostManager.FindMemberByNode(a.node.GetNodeId())->m_endpoint = Endpoint::Loopback(1);
    LogSinkCapture sink(LogLevelDebug, {"P2PSession"});
    // Code 8 carries no sender id, just a length of 2 and the text: the receiver works out the
    // member from the connection it came by.
    SendRaw(a, host, {3, 8, 2, 0, 0, 0, 'h', 'i'});
    Settle();
    EXPECT_TRUE(Data(host).empty());
    EXPECT_EQ(sink.CountContaining("Skipping Session message from unknown member"), 1u);
}

TEST_F(Session, RelayedDataOnlyFromTheHost)
{
    // A direct connection is needed so that a's forged payload reaches b at all.
    a.node.GetTransport()->Connect(b.GetEndpoint());
    ASSERT_TRUE(Run([this] { return b.node.IsConnected(a.GetEndpoint()); }));
    // Claims source 1, the host, but comes from a. The next one names source 2 and comes from the
    // host, so it alone is delivered.
    SendRaw(a, b, {3, 11, 1, 4, 0, 0, 0, 'f', 'a', 'k', 'e'});
    SendRaw(host, b, {3, 11, 2, 4, 0, 0, 0, 'r', 'e', 'a', 'l'});
    SendRaw(host, b, {3, 11, 9, 4, 0, 0, 0, 'n', 'o', 'n', 'e'});
    // A direct payload that promises 9 bytes and brings 3.
    SendRaw(host, b, {3, 8, 9, 0, 0, 0, 'c', 'u', 't'});
    Settle();
    EXPECT_EQ(Data(b), Vec{"2:real"}) << "no source 9 exists and a cut block is not empty data";
}

TEST_F(Session, LeavingPostsTheEndAndTheMembersForAnyReasonButTheApplication)
{
    aManager.LeaveSession(P2PSessionManager::LeaveByApplication);
    bManager.LeaveSession(P2PSessionManager::LeaveHostLost);
    Settle();
    EXPECT_EQ(a.Count<MessageSessionEnd>(), 1u);
    EXPECT_EQ(a.Count<MessageDestroyMember>(), 0u);
    ASSERT_EQ(b.Count<MessageSessionEnd>(), 1u);
    // The end message carries the reason given to LeaveSession, here 2 for the lost host.
    EXPECT_EQ(b.Posted<MessageSessionEnd>()[0]->m_reason, 2u);
    std::vector<uint32_t> destroyed;
    for (MessageDestroyMember* message : b.Posted<MessageDestroyMember>())
        destroyed.push_back(message->m_member.m_memberId);
    // All members are reported as destroyed, b's own record (3) among them. After a's leave by the
    // application just the end is posted.
    EXPECT_EQ(destroyed, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(aManager.GetState(), P2PSessionManager::StateOffline);
    EXPECT_TRUE(bManager.GetMembers().empty());
    // Leaving also drops the connection to the host.
    EXPECT_FALSE(b.node.IsConnected(host.GetEndpoint()));
}

TEST(SessionManagerIds, CopiedSessionIsHostedWithMembersSortedById)
{
    P2PSessionManager peer;
    peer.SetMode(P2PSessionManager::ModeAllToAll);
    peer.SetLocalName("Grimm");
    peer.GetLocalUserData().Set("ud", 2);
    // Member 3 goes in before member 1, so the order checked below can't come from the order of
    // insertion.
    peer.AddMember(Member(3, 30, Endpoint(), false));
    peer.AddMember(Member(1, 10, Endpoint(), true));
    P2PSessionManager host;
    host.CopySessionFrom(peer);
    // The copy takes over as host: it is hosting at once, without a call to SetState, and keeps
    // the mode, local name and user data of the peer's session.
    EXPECT_EQ(host.GetState(), P2PSessionManager::StateHosting);
    ASSERT_EQ(host.GetMembers().size(), 2u);
    EXPECT_EQ(host.GetMembers()[0].m_memberId, 1u);
    EXPECT_EQ(host.GetMembers()[1].m_memberId, 3u);
    EXPECT_EQ(host.GetMode(), P2PSessionManager::ModeAllToAll);
    EXPECT_EQ(host.GetLocalName(), "Grimm");
    EXPECT_EQ(host.GetLocalUserData().GetLength(), 2u);
}
