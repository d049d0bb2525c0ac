// The hosting session manager against raw peers on in-process nodes: admission and the member
// list a joiner gets, the announcements to the others, relaying in "AllToHost", the removal of
// lost members, the member limit, closed admission, repeated requests and strangers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ZorNet/NodeHarness.h"
#include "ZorNet/Session/P2PSessionManagerHost.h"
#include "ZorNet/Session/SessionMessages.h"

using namespace NetTest;

namespace
{
using Bytes = std::vector<uint8_t>;

// The four peers are bare nodes with no session manager of their own, so tests write session
// payloads by hand and read the raw answers. Messages pile up in each node and are not cleared, so
// every count covers the test from its start.
struct Hosting : testing::Test
{
    void SetUp() override
    {
        // The clock is set before Start so that nothing is timed from the default 1000 when a
        // derived fixture picks another start.
        host.now = startMs;
        ASSERT_TRUE(host.Start());
        host.node.RegisterService(&manager);
        manager.SetLocalName("Host");
        manager.OpenSession(true);
        for (auto& peer : peers)
        {
            peer = std::make_unique<TestNode>();
            peer->now = startMs;
            ASSERT_TRUE(peer->Start());
            peer->node.GetTransport()->Connect(host.GetEndpoint());
        }
        // Only the host's view of the connections is awaited, because joins are judged by the
        // host.
        ASSERT_TRUE(Run(
            [this]
            {
                for (auto& peer : peers)
                    if (!host.node.IsConnected(peer->GetEndpoint()))
                        return false;
                return true;
            }));
    }
    // The node holds a plain pointer to the manager, and the manager, declared after the node, is
    // destroyed first, so it has to be unregistered here.
    void TearDown() override { host.node.UnregisterAllServices(); }
    // The condition is tested before each round and once more at the end, so one that already
    // holds moves no clock. The default 100 rounds are 1000 ms of driven time.
    bool Run(const std::function<bool()>& done, int rounds = 100)
    {
        for (int i = 0; i < rounds && !done(); ++i)
        {
            host.now += 10;
            host.Poll();
            for (auto& peer : peers)
            {
                peer->now += 10;
                peer->Poll();
            }
        }
        return done();
    }
    // Runs a condition that can't hold, so all 30 rounds (300 ms) pass. Tests that expect silence
    // need this as much as those that expect an answer.
    void Settle()
    {
        Run([] { return false; }, 30);
    }
    void Send(TestNode& from, Bytes bytes)
    {
        from.node.Send(host.GetEndpoint(), bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    void Join(TestNode& peer, const std::string& name)
    {
        SessionMember self;
        // The request claims the host role, yet the first test expects the joiner's record back
        // with m_host false: the host must not take this flag from a joiner.
        self.m_host = true;
        self.m_local = true;
        self.m_nodeId = peer.node.GetNodeId();
        self.m_name = name;
        Buffer request = SessionPayload(P2PSessionManager::CodeJoinRequest);
        self.Write(&request);
        peer.node.Send(host.GetEndpoint(), request);
        Settle();
    }
    // The session payloads the peer received with the given code, header included.
    static std::vector<Bytes> Received(TestNode& peer, uint8_t code)
    {
        std::vector<Bytes> found;
        for (const std::string& text : peer.Texts<MessageIncomingData>())
        {
            // Byte 0 is 3 for a session payload and byte 1 its code. The size is tested first
            // because other data may be shorter, and the cast keeps codes above 127 comparable
            // where char is signed.
            if (text.size() >= 2 && text[0] == 3 && static_cast<uint8_t>(text[1]) == code)
                found.emplace_back(text.begin(), text.end());
        }
        return found;
    }
    // Ids come in the order of the manager's list, so the expectations also check that a reused id
    // takes its sorted place.
    std::vector<uint32_t> MemberIds() const
    {
        std::vector<uint32_t> ids;
        for (const SessionMember& member : manager.GetMembers())
            ids.push_back(member.m_memberId);
        return ids;
    }

    // Where every clock starts.
    uint32_t startMs = 1000;
    TestNode host;
    P2PSessionManagerHost manager;
    std::unique_ptr<TestNode> peers[4];
};

// Clocks that pass their 32-bit wrap a few seconds into the session.
struct HostingNearTheWrap : Hosting
{
    // The constructor runs before SetUp reads startMs. From 4294962295, steps of 10 ms pass zero
    // at the 501st, where the clock reads 9.
    HostingNearTheWrap() { startMs = 0xFFFFFFFFu - 5000; }
};
} // namespace

TEST_F(Hosting, FirstJoinerGetsIdTwoAndBothRecords)
{
    Join(*peers[0], "Grimm");
    std::vector<std::pair<uint32_t, std::string>> created;
    for (MessageCreateMember* message : host.Posted<MessageCreateMember>())
        created.emplace_back(message->m_member.m_memberId, message->m_member.m_name);
    EXPECT_EQ(created, (std::vector<std::pair<uint32_t, std::string>>{{1, "Host"}, {2, "Grimm"}}));

    const std::vector<Bytes> responses = Received(*peers[0], P2PSessionManager::CodeJoinResponse);
    ASSERT_EQ(responses.size(), 1u);
    Buffer response(responses[0].data(), static_cast<uint32_t>(responses[0].size()), true, true);
    // Skips the leading 3 and the code. Then come result, mode, a 32-bit count and that many
    // member records.
    response.SetPosition(2);
    // Starts at 9 so that a value left unread can't pass for the expected 0.
    uint8_t result = 9;
    uint8_t mode = 9;
    uint32_t count = 0;
    ASSERT_TRUE(response.ReadU8(result) && response.ReadU8(mode) && response.ReadU32(count));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(mode, P2PSessionManager::ModeAllToHost);
    ASSERT_EQ(count, 2u);
    SessionMember hostRecord;
    SessionMember joinerRecord;
    ASSERT_TRUE(hostRecord.Read(&response));
    ASSERT_TRUE(joinerRecord.Read(&response));
    EXPECT_EQ(response.GetRemaining(), 0u);
    EXPECT_EQ(hostRecord.m_memberId, 1u);
    EXPECT_TRUE(hostRecord.m_host);
    // m_local is told from the receiver's side: false for the host's record, true for the joiner's
    // own.
    EXPECT_FALSE(hostRecord.m_local);
    EXPECT_EQ(hostRecord.m_endpoint, host.GetEndpoint()) << "the host as the joiner sees it";
    EXPECT_EQ(joinerRecord.m_memberId, 2u);
    EXPECT_TRUE(joinerRecord.m_local);
    EXPECT_FALSE(joinerRecord.m_host);
    EXPECT_EQ(joinerRecord.m_endpoint, peers[0]->GetEndpoint());
}

TEST_F(Hosting, ArrivalsAreAnnouncedToTheOthersAndBroadcastsRelayed)
{
    Join(*peers[0], "A");
    Join(*peers[1], "B");
    // A, already a member, is told of B, while B gets no separate announcement.
    EXPECT_EQ(Received(*peers[0], P2PSessionManager::CodeCreateMember).size(), 1u);
    EXPECT_EQ(Received(*peers[1], P2PSessionManager::CodeCreateMember).size(), 0u);
    // A is member 2 and B member 3. Code 10 is a broadcast: a four-byte little-endian length, here
    // 3, then the text. Code 9 below puts a target id, 3, before its length of 2.
    Send(*peers[1], {3, 10, 3, 0, 0, 0, 'a', 'x', 'e'});
    Send(*peers[0], {3, 9, 3, 2, 0, 0, 0, 'h', 'i'});
    Settle();
    // Relayed data is code 11 with the sender's id, 3, put in front of the length.
    const Bytes fromB = {3, 11, 3, 3, 0, 0, 0, 'a', 'x', 'e'};
    EXPECT_EQ(Received(*peers[0], P2PSessionManager::CodeRelayedData), std::vector<Bytes>{fromB});
    // The two senders' payloads may come in either order.
    std::vector<Bytes> atB = Received(*peers[1], P2PSessionManager::CodeRelayedData);
    // Sorting compares bytes in order, so source 2 comes before source 3 at the third byte.
    std::sort(atB.begin(), atB.end());
    EXPECT_EQ(atB, (std::vector<Bytes>{Bytes{3, 11, 2, 2, 0, 0, 0, 'h', 'i'}, fromB}))
        << "the sender gets its broadcast back, and A's message to it";
    // A's message was addressed to member 3, so the host's application sees just the broadcast.
    ASSERT_EQ(host.Count<MessageSessionData>(), 1u);
    EXPECT_EQ(host.Posted<MessageSessionData>()[0]->m_source, 3u);
}

TEST_F(Hosting, StrangersAndCutBodiesChangeNothing)
{
    Join(*peers[0], "A");
    // In turn: a broadcast from a connected peer that never joined, a message to member 7 who
    // doesn't exist, a length of 9 with one byte behind it, and a code 2 payload with two zero
    // bytes as its body.
    Send(*peers[1], {3, 10, 3, 0, 0, 0, 'a', 'x', 'e'});
    Send(*peers[0], {3, 9, 7, 2, 0, 0, 0, 'h', 'i'});
    Send(*peers[0], {3, 10, 9, 0, 0, 0, 'c'});
    Send(*peers[1], {3, 2, 0, 0});
    Settle();
    EXPECT_EQ(Received(*peers[0], P2PSessionManager::CodeRelayedData).size(), 0u);
    EXPECT_EQ(host.Count<MessageSessionData>(), 0u);
    EXPECT_EQ(MemberIds(), (std::vector<uint32_t>{1, 2}));
}

TEST_F(Hosting, AtMostFourMembersAndNoneOnceAdmissionIsClosed)
{
    Join(*peers[0], "A");
    Join(*peers[0], "A again");
    EXPECT_EQ(Received(*peers[0], P2PSessionManager::CodeJoinResponse).size(), 2u) << "answered again";
    EXPECT_EQ(MemberIds(), (std::vector<uint32_t>{1, 2}));
    Join(*peers[1], "B");
    manager.SetAdmissionOpen(false);
    Join(*peers[2], "C");
    manager.SetAdmissionOpen(true);
    Join(*peers[2], "C");
    Join(*peers[3], "D");
    EXPECT_EQ(MemberIds(), (std::vector<uint32_t>{1, 2, 3, 4}));
    for (TestNode* refused : {peers[2].get(), peers[3].get()})
    {
        const std::vector<Bytes> responses = Received(*refused, P2PSessionManager::CodeJoinResponse);
        ASSERT_FALSE(responses.empty());
        // C's first answer came from closed admission and D's from the full session, and both
        // carry result 5. The four bytes are the whole answer, with no count or records.
        EXPECT_EQ(responses[0], (Bytes{3, 3, 5, 2}));
    }
}

TEST_F(Hosting, LostMemberIsRemovedAtTheNextTickAndItsIdReused)
{
    Join(*peers[0], "A");
    Join(*peers[1], "B");
    Join(*peers[2], "C");
    peers[0]->node.Disconnect(host.GetEndpoint());
    ASSERT_TRUE(Run([this] { return host.Count<MessageDestroyMember>() == 1; }, 200));
    EXPECT_EQ(host.Posted<MessageDestroyMember>()[0]->m_member.m_memberId, 2u);
    EXPECT_EQ(MemberIds(), (std::vector<uint32_t>{1, 3, 4}));
    // Code 7 carries the lost member's id, 2, in four bytes.
    EXPECT_EQ(Received(*peers[1], P2PSessionManager::CodeDestroyMember),
              std::vector<Bytes>{(Bytes{3, 7, 2, 0, 0, 0})});
    // Id 2 is the lowest free one again, so D gets it rather than 5.
    Join(*peers[3], "D");
    EXPECT_EQ(MemberIds(), (std::vector<uint32_t>{1, 2, 3, 4}));
}

TEST_F(Hosting, OpeningTwiceKeepsTheSessionAndClosingEndsIt)
{
    Join(*peers[0], "A");
    manager.OpenSession(true);
    EXPECT_EQ(MemberIds(), (std::vector<uint32_t>{1, 2}));
    manager.OpenSession(false);
    EXPECT_EQ(manager.GetState(), P2PSessionManager::StateOffline);
    EXPECT_TRUE(manager.GetMembers().empty());
    // Closing a closed session must not post a second end. Settle then polls the host, without
    // which no posted message would be counted.
    manager.OpenSession(false);
    Settle();
    EXPECT_EQ(host.Count<MessageSessionEnd>(), 1u);
}

TEST_F(HostingNearTheWrap, APendingJoinerWaitsItsFifteenSecondsAcrossTheWrap)
{
    manager.SetMode(P2PSessionManager::ModeAllToAll);
    Join(*peers[0], "A");
    ASSERT_TRUE(Run([this] { return manager.CountCreatedMembers() == 2; }));
    // A reports no connection to anyone, so the next joiner never reaches every member.
    Send(*peers[0], {3, 5, 0, 0, 0, 0});
    Join(*peers[1], "B");
    ASSERT_EQ(MemberIds(), (std::vector<uint32_t>{1, 2, 3}));
    // B is listed as third member while still pending. It joins at most 2600 ms after the start,
    // so its start time lies before the wrap at 5001 ms.
    const uint32_t joinedAt = manager.GetMembers()[2].m_startTime;
    // Before the wrap the clock is above 0x80000000, so this holds only once it has started again
    // from zero.
    ASSERT_TRUE(Run([this] { return host.now > 0 && host.now < 0x80000000u; }, 1000)) << "past the wrap";
    // Unsigned subtraction stays right across the wrap: with joinedAt 4294963295 and now 9, the
    // difference is 4010.
    Run([this, joinedAt] { return host.now - joinedAt >= 14000; }, 2000);
    EXPECT_TRUE(Received(*peers[1], P2PSessionManager::CodeJoinResponse).empty()) << "still pending";
    ASSERT_TRUE(
        Run([this] { return !Received(*peers[1], P2PSessionManager::CodeJoinResponse).empty(); }, 200));
    // Result 4 sets the expired wait apart from the refusal with result 5. The 200 rounds allow
    // 2000 ms from about 14000, and the check below rules out an answer before 15000.
    EXPECT_EQ(Received(*peers[1], P2PSessionManager::CodeJoinResponse)[0], (Bytes{3, 3, 4, 1}));
    EXPECT_GE(host.now - joinedAt, 15000u);
    EXPECT_EQ(MemberIds(), (std::vector<uint32_t>{1, 2}));
}
