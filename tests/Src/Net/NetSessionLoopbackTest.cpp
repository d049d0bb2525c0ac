// The in-process session: member numbering, announcements of joins and leaves, and the routing
// of packets through the host with the sender stamped.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Src/Net/NetSessionLoopback.h"

namespace
{
using Gnar::CNetSession;
using Gnar::CNetSessionLoopback;
using Gnar::NetSessionMessage;
using EType = NetSessionMessage::EType;

// What a member polled, one word each: "+2h Ann" (created, host), "-3" (destroyed), "2:ab" (data
// from member 2).
std::vector<std::string> Drain(CNetSessionLoopback& session)
{
    std::vector<std::string> seen;
    NetSessionMessage message;
    // The queue is emptied completely, so a later call reports just what happened since this one.
    while (session.Poll(message))
    {
        const std::string id = std::to_string(message.m_iMemberId);
        if (message.m_eType == EType::MemberCreated)
            seen.push_back("+" + id + (message.m_bIsHost ? "h " : " ") + message.m_sName);
        else if (message.m_eType == EType::MemberDestroyed)
            seen.push_back("-" + id);
        else
            seen.push_back(id + ":" + std::string(message.m_kData.begin(), message.m_kData.end()));
    }
    return seen;
}

using Seen = std::vector<std::string>;

// Three named sessions on one hub, none of them hosting or joined until a test or Connect does it.
// When they join in index order, the member id is the index plus one.
class NetSessionLoopbackTest : public ::testing::Test
{
protected:
    NetSessionLoopbackTest()
    {
        const char* names[] = {"Ann", "Bo", "Cy"};
        for (const char* name : names)
        {
            // The shared hub is what lets the sessions find each other without sockets.
            m_kMembers.push_back(std::make_unique<CNetSessionLoopback>(m_pHub));
            m_kMembers.back()->SetPlayerName(name);
        }
    }
    CNetSessionLoopback& operator[](size_t i) { return *m_kMembers[i]; }
    // The host must come first, because a join without a host fails. The joins' announcements are
    // drained at the end so that a test sees just its own traffic.
    void Connect()
    {
        ASSERT_TRUE((*this)[0].Host(16998));
        ASSERT_TRUE((*this)[1].Join(16999, "127.0.0.1", 16998));
        ASSERT_TRUE((*this)[2].Join(16999, "127.0.0.1", 16998));
        for (auto& member : m_kMembers)
            Drain(*member);
    }
    bool Send(size_t from, int32_t target, const std::string& text, bool localCopy)
    {
        return (*this)[from].Send(target, reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                  localCopy);
    }

    // Declared before the members: it must exist when the constructor hands it to them, and
    // members are destroyed in reverse order, so they go first.
    std::shared_ptr<CNetSessionLoopback::Hub> m_pHub = CNetSessionLoopback::CreateHub();
    std::vector<std::unique_ptr<CNetSessionLoopback>> m_kMembers;
};

TEST_F(NetSessionLoopbackTest, TheHostNumbersMembersInJoinOrderAndAnnouncesThem)
{
    // Nobody hosts yet, so the join fails and the local id stays -1.
    EXPECT_FALSE((*this)[1].Join(16999, "127.0.0.1", 16998));
    EXPECT_EQ((*this)[1].GetLocalMemberId(), -1);
    ASSERT_TRUE((*this)[0].Host(16998));
    // A second host is refused while the first one holds the hub.
    EXPECT_FALSE((*this)[1].Host(16998));
    EXPECT_TRUE((*this)[0].IsHostMode());
    EXPECT_EQ(Drain((*this)[0]), (Seen{"+1h Ann"}));
    // The wrong port finds no host. The failed attempt leaves the session able to join properly on
    // the next line.
    EXPECT_FALSE((*this)[1].Join(16999, "127.0.0.1", 17000));
    ASSERT_TRUE((*this)[1].Join(16999, "127.0.0.1", 16998));
    ASSERT_TRUE((*this)[2].Join(16999, "127.0.0.1", 16998));
    EXPECT_FALSE((*this)[1].IsHostMode());
    EXPECT_EQ((*this)[2].GetLocalMemberId(), 3);
    // The host drained its own creation earlier, so just the two joins are left.
    EXPECT_EQ(Drain((*this)[0]), (Seen{"+2 Bo", "+3 Cy"}));
    // A joiner hears of the members already present as well as of itself and of those who come
    // later, in id order.
    EXPECT_EQ(Drain((*this)[1]), (Seen{"+1h Ann", "+2 Bo", "+3 Cy"}));
    EXPECT_EQ(Drain((*this)[2]), (Seen{"+1h Ann", "+2 Bo", "+3 Cy"}));
    EXPECT_EQ((*this)[2].GetMemberName(2), "Bo");
    EXPECT_EQ((*this)[2].GetMemberName(7), "");

    // A leaver is announced to those who stay; the next joiner takes the lowest free id.
    (*this)[1].Stop();
    EXPECT_EQ((*this)[1].GetLocalMemberId(), -1);
    EXPECT_FALSE((*this)[1].HasActiveManager());
    EXPECT_EQ(Drain((*this)[0]), (Seen{"-2"}));
    EXPECT_EQ(Drain((*this)[2]), (Seen{"-2"}));
    // The leaver gets no message about its own departure.
    EXPECT_TRUE(Drain((*this)[1]).empty());
    ASSERT_TRUE((*this)[1].Join(16999, "127.0.0.1", 16998));
    EXPECT_EQ((*this)[1].GetLocalMemberId(), 2);
}

TEST_F(NetSessionLoopbackTest, PacketsGoThroughTheHostStampedWithTheirSender)
{
    Connect();
    struct Case
    {
        // The name labels failures; from is an index into the fixture, while target is a member
        // id, so index 1 sends as member 2. The last three lists are what each member must poll.
        const char* name;
        size_t from;
        int32_t target;
        bool localCopy;
        Seen host, second, third;
    };
    const int32_t kAll = CNetSession::kAllMembers;
    // The local copy matters when the sender is among the targets: host to member 3 with a copy
    // gives the host nothing. A member sending to itself gets one packet with or without it. A
    // peer's packet to all reaches the peer again as "2:x".
    const Case cases[] = {
        {"host to one", 0, 3, true, {}, {}, {"1:x"}},
        {"host to all with copy", 0, kAll, true, {"1:x"}, {"1:x"}, {"1:x"}},
        {"host to all", 0, kAll, false, {}, {"1:x"}, {"1:x"}},
        {"host to itself with copy", 0, 1, true, {"1:x"}, {}, {}},
        {"peer to host with copy", 1, 1, true, {"2:x"}, {}, {}},
        {"peer to peer, relayed", 1, 3, false, {}, {}, {"2:x"}},
        {"peer to all comes back to it", 1, kAll, false, {"2:x"}, {"2:x"}, {"2:x"}},
        {"peer to itself with copy", 2, 3, true, {}, {}, {"3:x"}},
        {"peer to itself, relayed", 2, 3, false, {}, {}, {"3:x"}},
        {"to nobody", 0, 9, false, {}, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Sending succeeds even for target 9, which no member has; the packet just arrives
        // nowhere.
        EXPECT_TRUE(Send(c.from, c.target, "x", c.localCopy));
        EXPECT_EQ(Drain((*this)[0]), c.host);
        EXPECT_EQ(Drain((*this)[1]), c.second);
        EXPECT_EQ(Drain((*this)[2]), c.third);
    }
    // Outside a session nothing is sent.
    (*this)[2].Stop();
    EXPECT_FALSE(Send(2, kAll, "x", true));
}

TEST_F(NetSessionLoopbackTest, WhenTheHostLeavesEveryMemberHearsTheSessionEnd)
{
    Connect();
    (*this)[0].Stop();
    // Those left behind hear of each member's end, their own included, in id order. A member that
    // stops by itself hears nothing.
    EXPECT_EQ(Drain((*this)[1]), (Seen{"-1", "-2", "-3"}));
    EXPECT_EQ(Drain((*this)[2]), (Seen{"-1", "-2", "-3"}));
    EXPECT_EQ((*this)[1].GetLocalMemberId(), -1);
    EXPECT_FALSE(Send(1, 1, "x", false));
    // The hub is free for a new host.
    EXPECT_TRUE((*this)[2].Host(16998));
    // Numbering starts again at 1, and member 3 of the ended session could host without calling
    // Stop first.
    EXPECT_EQ((*this)[2].GetLocalMemberId(), 1);
}

TEST_F(NetSessionLoopbackTest, AnAliasFindsItsHost)
{
    ASSERT_TRUE((*this)[0].HostWithAlias(16998, "4711", "127.0.0.1", 16998));
    // Address and port match here, so the alias alone decides the refusal.
    EXPECT_FALSE((*this)[1].JoinByAlias(16998, "4712", "127.0.0.1", 16998));
    EXPECT_TRUE((*this)[1].JoinByAlias(16998, "4711", "127.0.0.1", 16998));
    EXPECT_EQ((*this)[1].GetLocalMemberId(), 2);
    // Destroying a member leaves the session.
    m_kMembers[1].reset();
    // The host takes the departure from its queue before the name is looked up.
    Drain((*this)[0]);
    EXPECT_EQ((*this)[0].GetMemberName(2), "");
}
} // namespace
