// The lockstep driver's session on real UDP sockets on 127.0.0.1: a host and two peers in one
// process, each on its own unthreaded node with a driven clock: members in join order, packets
// to one member and to all with the right sender, forged senders, and the end of a member.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Src/Net/NetSessionZorNet.h"
#include "ZorNet/Node/NetNode.h"
#include "ZorNet/NodeHarness.h"
#include "ZorNet/Session/P2PSessionManagerFacade.h"

namespace
{
using Gnar::CNetSession;
using Gnar::CNetSessionZorNet;
using Gnar::NetSessionMessage;
using Texts = std::vector<std::string>;

// Runs three sessions over real sockets in one thread, so that a test decides when time passes and
// packets are taken. A Member owns a session, the clock its node reads and the messages polled so
// far. The fixture connects the host, then a, then b, and Run moves the clocks and polls until a
// condition holds. A test usually clears the messages, acts, lets the traffic settle and compares
// what each member collected.
struct Member
{
    explicit Member(const std::string& name)
    {
        ZorNet::NetNode& node = session.GetFacade().GetNode();
        node.SetThreaded(false);
        // The clock captures this, so a Member must stay where it was built; a copy or move would
        // leave the node reading the old object.
        node.SetClock([this] { return now; });
        node.SetLocalAddresses({"127.0.0.1"});
        session.SetPlayerName(name);
        // Measured on the driven clock: at 10 ms a round, 12000 ms are 1200 rounds of Run.
        session.SetConnectionTimeoutMs(12000);
    }
    // Messages are appended and kept, so Members and Packets can be asked repeatedly until Clear
    // drops them.
    void Poll()
    {
        NetSessionMessage message;
        while (session.Poll(message))
            messages.push_back(message);
    }
    // "created 2 Name", "created 1 Name host", "destroyed 3" in arrival order.
    Texts Members() const
    {
        Texts texts;
        for (const NetSessionMessage& message : messages)
        {
            if (message.m_eType == NetSessionMessage::EType::MemberCreated)
                texts.push_back("created " + std::to_string(message.m_iMemberId) + " " + message.m_sName +
                                (message.m_bIsHost ? " host" : ""));
            else if (message.m_eType == NetSessionMessage::EType::MemberDestroyed)
                texts.push_back("destroyed " + std::to_string(message.m_iMemberId));
        }
        return texts;
    }
    // "sender:bytes" of every packet received.
    Texts Packets() const
    {
        Texts texts;
        for (const NetSessionMessage& message : messages)
        {
            if (message.m_eType == NetSessionMessage::EType::SessionData)
                texts.push_back(std::to_string(message.m_iMemberId) + ":" +
                                std::string(message.m_kData.begin(), message.m_kData.end()));
        }
        return texts;
    }
    // Meaningful once the session has hosted or joined, because port 0 leaves the choice of port
    // to the system.
    ZorNet::Endpoint GetEndpoint() { return ZorNet::Endpoint::Loopback(session.GetLocalPort()); }

    // Declared before the session so that it outlives it; the node's clock reads this value.
    uint32_t now = 1000;
    CNetSessionZorNet session;
    std::vector<NetSessionMessage> messages;
};

struct ZorNetSession : testing::Test
{
    void SetUp() override
    {
        // Port 0 takes a free port, so parallel runs do not collide; the peers ask the host for
        // the real number.
        ASSERT_TRUE(host.session.Host(0));
        ASSERT_TRUE(a.session.Join(0, "127.0.0.1", host.session.GetLocalPort()));
        // Waiting until a knows the host and itself before b joins fixes the ids: a is 2 and b is
        // 3.
        ASSERT_TRUE(Run([this] { return a.Members().size() == 2; }));
        ASSERT_TRUE(b.session.Join(0, "127.0.0.1", host.session.GetLocalPort()));
        ASSERT_TRUE(Run([this] { return b.Members().size() == 3 && a.Members().size() == 3; }));
        Settle();
    }
    // The condition is tested before each round, so one that already holds costs no time. The
    // default 600 rounds are 6000 ms on the driven clocks. The result is the condition's state at
    // the end, false when the rounds ran out.
    bool Run(const std::function<bool()>& done, int rounds = 600)
    {
        for (int i = 0; i < rounds && !done(); ++i)
        {
            for (Member* member : {&host, &a, &b})
            {
                member->now += 10;
                member->Poll();
            }
            // The stranger exists in one test, but its node needs the same clock and polling to
            // connect.
            if (stranger)
            {
                stranger->now += 10;
                stranger->Poll();
            }
        }
        return done();
    }
    void Settle()
    {
        // A condition that never holds forces all 30 rounds, 300 ms. That gives expected packets
        // time to arrive and unwanted ones time to show up.
        Run([] { return false; }, 30);
    }
    void Clear()
    {
        // Joins and leaves are dropped along with the packets, so Members then lists just later
        // events.
        for (Member* member : {&host, &a, &b})
            member->messages.clear();
    }
    static bool Send(Member& from, int32_t target, const std::string& text, bool localCopy)
    {
        return from.session.Send(target, reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                 localCopy);
    }

    Member host{"Host"};
    Member a{"Ada"};
    Member b{"Bo"};
    std::unique_ptr<NetTest::TestNode> stranger;
};
} // namespace

TEST_F(ZorNetSession, EveryoneSeesTheMembersInJoinOrder)
{
    const Texts all = {"created 1 Host host", "created 2 Ada", "created 3 Bo"};
    EXPECT_EQ(host.Members(), all);
    EXPECT_EQ(a.Members(), all);
    EXPECT_EQ(b.Members(), all);
    EXPECT_EQ(host.session.GetLocalMemberId(), 1);
    EXPECT_EQ(a.session.GetLocalMemberId(), 2);
    EXPECT_EQ(b.session.GetLocalMemberId(), 3);
    EXPECT_TRUE(host.session.IsHostMode());
    EXPECT_FALSE(a.session.IsHostMode());
    EXPECT_TRUE(b.session.HasActiveManager());
    EXPECT_EQ(a.session.GetMemberName(3), "Bo");
    EXPECT_EQ(a.session.GetMemberName(4), "");
}

TEST_F(ZorNetSession, PacketsCarryTheirSender)
{
    struct Case
    {
        Member* from;
        int32_t target;
        bool localCopy;
        Texts atHost, atA, atB;
    };
    const int32_t all = CNetSession::kAllMembers;
    // A peer's packet to all comes back to it through the host; with a local copy it also has
    // that copy.
    const std::vector<Case> cases = {
        {&host, all, true, {"1:p"}, {"1:p"}, {"1:p"}},
        {&host, all, false, {}, {"1:p"}, {"1:p"}},
        {&host, 2, true, {}, {"1:p"}, {}},
        {&a, 1, true, {"2:p"}, {}, {}},
        {&a, 3, false, {}, {}, {"2:p"}},
        {&a, all, false, {"2:p"}, {"2:p"}, {"2:p"}},
        {&b, all, true, {"3:p"}, {"3:p"}, {"3:p", "3:p"}},
        {&b, 3, true, {}, {}, {"3:p"}},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& test = cases[i];
        // Without this, a row would also see the packets of the rows before it.
        Clear();
        ASSERT_TRUE(Send(*test.from, test.target, "p", test.localCopy)) << i;
        Settle();
        // Whole lists are compared, so a duplicate fails as well as a loss. When b sends to all
        // with a copy it must hold "3:p" twice, but sending to itself with a copy gives it once.
        EXPECT_EQ(host.Packets(), test.atHost) << i;
        EXPECT_EQ(a.Packets(), test.atA) << i;
        EXPECT_EQ(b.Packets(), test.atB) << i;
    }
}

TEST_F(ZorNetSession, ForgedSendersAreIgnored)
{
    // A peer straight to another peer, not through the host.
    ZorNet::NetNode& bNode = b.session.GetFacade().GetNode();
    bNode.GetTransport()->Connect(a.GetEndpoint());
    // The link must be up before the forged bytes go out; otherwise they might never arrive, and
    // the empty lists below would prove nothing.
    ASSERT_TRUE(Run([&] { return bNode.IsConnected(a.GetEndpoint()); }));
    // A stranger that claims to forward from the host and to be member 1.
    stranger = std::make_unique<NetTest::TestNode>();
    ASSERT_TRUE(stranger->Start());
    stranger->node.GetTransport()->Connect(a.GetEndpoint());
    stranger->node.GetTransport()->Connect(host.GetEndpoint());
    ASSERT_TRUE(Run(
        [&] {
            return stranger->node.IsConnected(a.GetEndpoint()) &&
                   stranger->node.IsConnected(host.GetEndpoint());
        }));
    Clear();
    // The three packets end in different letters, so a failure shows which one got through.
    const std::vector<uint8_t> direct = {3, 8, 1, 0, 0, 0, 'd'};
    const std::vector<uint8_t> relayed = {3, 11, 1, 1, 0, 0, 0, 'r'};
    const std::vector<uint8_t> toAll = {3, 10, 1, 0, 0, 0, 't'};
    // Sending on the node goes around the session's own Send, which would route through the host.
    bNode.Send(a.GetEndpoint(), direct.data(), static_cast<uint32_t>(direct.size()));
    bNode.Send(a.GetEndpoint(), relayed.data(), static_cast<uint32_t>(relayed.size()));
    for (const auto* bytes : {&direct, &relayed})
        stranger->node.Send(a.GetEndpoint(), bytes->data(), static_cast<uint32_t>(bytes->size()));
    // The host gets the packet to all in place of the relayed one.
    for (const auto* bytes : {&direct, &toAll})
        stranger->node.Send(host.GetEndpoint(), bytes->data(), static_cast<uint32_t>(bytes->size()));
    Settle();
    EXPECT_TRUE(a.Packets().empty());
    EXPECT_TRUE(host.Packets().empty());
    EXPECT_TRUE(b.Packets().empty());
    // The same session still carries real packets.
    ASSERT_TRUE(Send(b, 2, "real", false));
    Settle();
    EXPECT_EQ(a.Packets(), Texts{"3:real"});
}

TEST_F(ZorNetSession, StoppedMembersAreDestroyedOnTheOthers)
{
    // The joins from SetUp must go first, because the wait below ends at the first member event on
    // a.
    Clear();
    b.session.Stop();
    EXPECT_FALSE(b.session.HasActiveManager());
    EXPECT_EQ(b.session.GetLocalMemberId(), -1);
    // 1500 rounds are 15000 ms, longer than the 12000 ms connection timeout, so the wait also
    // covers a departure noticed by timeout alone.
    ASSERT_TRUE(Run([this] { return !a.Members().empty(); }, 1500));
    EXPECT_EQ(host.Members(), Texts{"destroyed 3"});
    EXPECT_EQ(a.Members(), Texts{"destroyed 3"});

    Clear();
    host.session.Stop();
    ASSERT_TRUE(Run([this] { return a.Members().size() == 2; }, 1500));
    // Member 3 left earlier, so a hears of the host's end and of its own.
    EXPECT_EQ(a.Members(), (Texts{"destroyed 1", "destroyed 2"}));
    EXPECT_FALSE(a.session.HasActiveManager());
    // After the session's end a send fails, even with a local copy asked for.
    EXPECT_FALSE(Send(a, CNetSession::kAllMembers, "late", true));
}
