// Sends the socket refuses (a full socket buffer): refused packets keep their sequence numbers and
// go out at a later update, refused acknowledgements are rebuilt, the handshake and fragments
// survive bursts of refusals, and a socket that refuses everything ends the connection.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ZorNet/LogSinkCapture.h"
#include "ZorNet/RefusingSendShim.h"
#include "ZorNet/Transport/LossReorderShim.h"
#include "ZorNet/TransportHarness.h"

using namespace NetTest;

namespace
{
// Two transports, each sending through a refusing shim and receiving through a loss shim.
struct Pair
{
    // The multipliers and offsets give the two directions different loss patterns from one seed:
    // seed 1 becomes 8 for a and 18 for b.
    Pair(uint32_t lossPercent = 0, uint32_t seed = 1)
        : lossA(lossPercent, lossPercent, seed * 7 + 1), lossB(lossPercent, lossPercent, seed * 13 + 5)
    {
        a.transport.SetSendFilter(&refuseA);
        b.transport.SetSendFilter(&refuseB);
        a.transport.SetReceiveFilter(&lossA);
        b.transport.SetReceiveFilter(&lossB);
    }
    // Messages tagged with their channel and index, sizes 1 to 3000, over channels 0, 1 and 2.
    static std::vector<std::string> Messages(int count, int seed)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < count; ++i)
        {
            // The first character is the channel, which SendAll and SameByChannel both read back,
            // and the index makes each text unique, so swapped or repeated messages show. For i =
            // 5 and seed 1 the tag is "2:5:" and the pattern length is (3665 + 97) % 3000 = 762.
            const std::string tag = std::to_string(i % 3) + ":" + std::to_string(i) + ":";
            texts.push_back(tag + Pattern(static_cast<size_t>((i * 733 + seed * 97) % 3000), i + seed));
        }
        return texts;
    }
    static void SendAll(Node& from, const Node& to, const std::vector<std::string>& texts)
    {
        for (const std::string& text : texts)
        {
            Buffer payload(text.data(), static_cast<uint32_t>(text.size()), true, true);
            // Turns the tag's digit back into a channel number, '2' - '0' = 2, so texts passed in
            // must start with a digit.
            from.transport.Send(to.GetEndpoint(), payload, true, static_cast<uint8_t>(text[0] - '0'), 0.0f,
                                "");
        }
    }
    // Each channel's texts arrived whole, once and in the order sent.
    static testing::AssertionResult SameByChannel(const std::vector<std::string>& received,
                                                  const std::vector<std::string>& sent)
    {
        // Order is compared within a channel only, since messages of different channels may
        // overtake each other. An empty text is filed under '?', a channel that is never sent, so
        // it can't pass unnoticed.
        std::map<char, std::vector<std::string>> got, expected;
        for (const std::string& text : received)
            got[text.empty() ? '?' : text[0]].push_back(text);
        for (const std::string& text : sent)
            expected[text[0]].push_back(text);
        if (got.size() != expected.size())
            return testing::AssertionFailure() << got.size() << " channels delivered of " << expected.size();
        for (const auto& [channel, texts] : expected)
        {
            // A channel that delivered nothing gets an empty list here and is reported as 0
            // arrived.
            const std::vector<std::string>& arrived = got[channel];
            // Equal counts rule out lost and repeated messages and keep the index below within
            // both lists.
            if (arrived.size() != texts.size())
                return testing::AssertionFailure() << "channel " << channel << ": " << arrived.size()
                                                   << " of " << texts.size() << " arrived";
            for (size_t i = 0; i < texts.size(); ++i)
            {
                if (arrived[i] != texts[i])
                    return testing::AssertionFailure()
                           << "channel " << channel << ": message " << i << " differs";
            }
        }
        return testing::AssertionSuccess();
    }
    // Sends count messages each way and runs until both sides have them all (or the rounds run
    // out); then lets refused packets go out with refusals off.
    void Exchange(int count, int rounds)
    {
        // Different seeds give the directions different texts, so a message handed to the wrong
        // side would not match.
        const std::vector<std::string> toB = Messages(count, 1), toA = Messages(count, 2);
        SendAll(a, b, toB);
        SendAll(b, a, toA);
        // Runs one round at a time and stops once both sides have enough messages, so the limit
        // costs time only when something is stuck.
        for (int i = 0;
             i < rounds && (a.ReceivedTexts().size() < toA.size() || b.ReceivedTexts().size() < toB.size());
             ++i)
            RunBoth(a, b, 1, 20);
        // Refusals and loss must be off before the last 60 rounds: a number whose packet is still
        // held back would look like a gap in the checks below. The extra rounds also give late
        // duplicates time to arrive, where they would spoil the counts.
        refuseA.SetRule(nullptr);
        refuseB.SetRule(nullptr);
        lossA.SetLossPercent(0);
        lossB.SetLossPercent(0);
        RunBoth(a, b, 60, 20);
        EXPECT_TRUE(SameByChannel(b.ReceivedTexts(), toB)) << "a to b";
        EXPECT_TRUE(SameByChannel(a.ReceivedTexts(), toA)) << "b to a";
        EXPECT_TRUE(refuseA.NumberedWithoutGaps());
        EXPECT_TRUE(refuseB.NumberedWithoutGaps());
        EXPECT_TRUE(a.Messages<MessageConnectionLost>().empty());
        EXPECT_TRUE(b.Messages<MessageConnectionLost>().empty());
    }

    Node a{1}, b{2};
    RefusingSendShim refuseA, refuseB;
    LossReorderShim lossA, lossB;
};

// Serves as a burst trigger: the refusals begin with the first data packet that carries a piece of
// a larger message.
bool IsFragment(const PacketHeader& header)
{
    return header.m_type == PacketData && header.Has(FlagFragment);
}
} // namespace

TEST(BackPressure, FirstPacketOfEachChannelRefusedOnce)
{
    Pair pair;
    // The rules are set before Connect so that the handshake packets fall under them too.
    pair.refuseA.SetRule(RefusingSendShim::FirstOfEachChannel());
    pair.refuseB.SetRule(RefusingSendShim::FirstOfEachChannel());
    Connect(pair.a, pair.b);
    pair.Exchange(300, 3000);
    // The connection request, the reply and the first data of channels 1 and 2 were refused.
    EXPECT_EQ(pair.refuseA.CountRefused(), 3u);
    EXPECT_EQ(pair.refuseB.CountRefused(), 3u);
}

TEST(BackPressure, RandomRefusalsWithLossDeliverEverything)
{
    for (uint32_t seed : {1u, 2u, 3u})
    {
        SCOPED_TRACE(seed);
        Pair pair(10, seed);
        pair.refuseA.SetRule(RefusingSendShim::Random(5, seed));
        // The offset of 100 keeps the two sides from refusing in the same pattern.
        pair.refuseB.SetRule(RefusingSendShim::Random(5, seed + 100));
        Connect(pair.a, pair.b);
        pair.Exchange(120, 6000);
        // Makes sure the run was a hard one: without enough refusals and drops, full delivery
        // would prove little.
        EXPECT_GT(pair.refuseA.CountRefused() + pair.refuseB.CountRefused(), 20u);
        EXPECT_GT(pair.lossA.GetDropped() + pair.lossB.GetDropped(), 20u);
    }
}

TEST(BackPressure, BurstsOfRefusalsDuringHandshakeAndFragments)
{
    // Each case names the packet that sets off a burst of 50 refusals on either side and the exact
    // number of refusals expected there. An exact 50 shows that the sender kept trying until the
    // whole burst was used up.
    struct Case
    {
        const char* name;
        std::function<bool(const PacketHeader&)> triggerA, triggerB;
        size_t refusedA, refusedB;
    };
    // As a trigger, any fires on the first packet sent, which for a is the connection request;
    // never leaves that side without refusals.
    const auto any = [](const PacketHeader&) { return true; };
    const auto never = [](const PacketHeader&) { return false; };
    const std::vector<Case> cases = {
        {"handshake: the request", any, never, 50, 0},
        {"handshake: the reply", never, [](const PacketHeader& h) { return h.m_type == PacketConnectReply; },
         0, 50},
        {"fragments", IsFragment, IsFragment, 50, 50},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Pair pair;
        pair.refuseA.SetRule(RefusingSendShim::Burst(test.triggerA, 50));
        pair.refuseB.SetRule(RefusingSendShim::Burst(test.triggerB, 50));
        Connect(pair.a, pair.b);
        pair.Exchange(60, 3000);
        EXPECT_EQ(pair.refuseA.CountRefused(), test.refusedA);
        EXPECT_EQ(pair.refuseB.CountRefused(), test.refusedB);
    }
}

TEST(BackPressure, EveryOtherSendRefusedOnAQuietConnection)
{
    // Keep-alives and their acknowledgements are numbered once however often they are refused.
    Pair pair;
    pair.a.transport.SetConnectionTimeout(15000);
    pair.b.transport.SetConnectionTimeout(15000);
    Connect(pair.a, pair.b);
    // Set only after Connect, so the handshake goes through untouched and the refusals hit the
    // quiet connection alone.
    pair.refuseA.SetRule(RefusingSendShim::EveryNth(2));
    pair.refuseB.SetRule(RefusingSendShim::EveryNth(2));
    pair.a.Send(pair.b.GetEndpoint(), "start");
    // 400 rounds of 100 ms make 40 seconds, well past the 15 second time-out, with a single
    // message sent at the start. The connection lasts only if enough keep-alives get through.
    RunBoth(pair.a, pair.b, 400, 100);
    size_t refusedKeepAlives = 0;
    for (const RefusingSendShim::Attempt& attempt : pair.refuseA.GetAttempts())
    {
        // A keep-alive is an acknowledgement packet that is also marked reliable; plain
        // acknowledgements lack that flag and are not counted.
        if (attempt.refused && attempt.header.m_type == PacketAck && attempt.header.Has(FlagReliable))
            ++refusedKeepAlives;
    }
    EXPECT_GT(refusedKeepAlives, 0u);
    // Lets a packet refused in the last round go out before the numbering is checked.
    pair.refuseA.SetRule(nullptr);
    pair.refuseB.SetRule(nullptr);
    RunBoth(pair.a, pair.b, 20, 100);
    EXPECT_TRUE(pair.refuseA.NumberedWithoutGaps());
    EXPECT_TRUE(pair.refuseB.NumberedWithoutGaps());
    EXPECT_EQ(pair.b.ReceivedTexts(), std::vector<std::string>{"start"});
    EXPECT_TRUE(pair.a.Messages<MessageConnectionLost>().empty());
    EXPECT_TRUE(pair.b.Messages<MessageConnectionLost>().empty());
}

TEST(BackPressure, RefusedConnectRequestsStepTheSizeOncePerTransmission)
{
    // Every other request is refused; the ones that go out still come three at 1200 bytes, three
    // at 1000, then 576, and each one that went out after the first counts as one resend.
    Node node(1);
    // This peer never answers, so the node goes on repeating its connection request.
    RawPeer silent;
    RefusingSendShim refuse;
    refuse.SetRule(RefusingSendShim::EveryNth(2));
    node.transport.SetSendFilter(&refuse);
    node.transport.Connect(silent.GetEndpoint());
    for (int i = 0; i < 80; ++i)
    {
        // The test moves the clock itself: 80 steps of 200 ms cover 16 seconds without any
        // waiting.
        node.now += 200;
        node.Update();
    }
    std::vector<uint32_t> sizes;
    for (const RefusingSendShim::Attempt& attempt : refuse.GetAttempts())
    {
        EXPECT_EQ(attempt.header.m_type, PacketConnectRequest);
        // Refused or resent, the request keeps number 0; a retry must not use up a new one.
        EXPECT_EQ(attempt.header.m_sequence, 0u);
        // Only packets that went out count towards the size steps. If refused attempts counted as
        // well, the size would drop before three requests of 1200 bytes had been sent.
        if (!attempt.refused)
            sizes.push_back(attempt.length);
    }
    // The comparison below takes the first eight entries, so there have to be that many.
    ASSERT_GE(sizes.size(), 8u);
    EXPECT_EQ(std::vector<uint32_t>(sizes.begin(), sizes.begin() + 8),
              (std::vector<uint32_t>{1200, 1200, 1200, 1000, 1000, 1000, 576, 576}));
    EXPECT_GT(refuse.CountRefused(), 5u);
    // The first transmission is no resend: eight packets sent would mean seven resends.
    EXPECT_EQ(node.transport.GetStatistics().m_resends, sizes.size() - 1);
    // What the peer received matches what the shim let through, so a refused packet never reached
    // the wire.
    EXPECT_EQ(silent.Receive().size(), sizes.size());
}

TEST(BackPressure, ARefusedAcknowledgementIsRebuiltFromTheCurrentState)
{
    Node node(1);
    RawPeer peer;
    RefusingSendShim refuse;
    node.transport.SetSendFilter(&refuse);
    peer.ConnectTo(node);
    peer.SendBytes(node.GetEndpoint(), MakePacket(Header(PacketAck, FlagAckValid, 0, 0)));
    node.Update();
    // The acknowledgement of data 1 is refused; by the next update data 2 has arrived too.
    refuse.SetRule(RefusingSendShim::Burst([](const PacketHeader& h) { return h.m_type == PacketAck; }, 1));
    peer.SendBytes(node.GetEndpoint(), peer.MakeData(1, "one"));
    node.Update();
    // Without this refusal the test would prove nothing, as the first acknowledgement would simply
    // have gone out.
    ASSERT_EQ(refuse.CountRefused(), 1u);
    peer.SendBytes(node.GetEndpoint(), peer.MakeData(2, "two"));
    node.Update();
    std::vector<RawPacket> acks;
    for (RawPacket& packet : peer.Receive())
    {
        if (packet.header.m_type == PacketAck)
            acks.push_back(packet);
    }
    ASSERT_EQ(acks.size(), 1u) << "one acknowledgement, not the stale one beside a new one";
    // The single acknowledgement names 2, the newest data; one kept from the refused attempt would
    // still say 1.
    EXPECT_EQ(acks[0].header.m_ack, 2u);
    EXPECT_EQ(node.ReceivedTexts(), (std::vector<std::string>{"one", "two"}));
}

TEST(BackPressure, ASocketRefusingEverythingLosesTheConnectionOnce)
{
    // Created before the pair, so it is already capturing when the connection is made and lost.
    LogSinkCapture sink(LogLevelDebug, {"Connections"});
    Pair pair;
    pair.a.transport.SetConnectionTimeout(15000);
    Connect(pair.a, pair.b);
    // Refusals start after the handshake, and the time is noted at once because the loss is
    // measured from here.
    pair.refuseA.RefuseAll(true);
    const uint32_t refusedFrom = pair.a.now;
    // b goes on sending, so a keeps hearing from it: only the refusals can end the connection.
    for (int i = 0; i < 50; ++i)
    {
        pair.b.Send(pair.a.GetEndpoint(), "still here");
        RunBoth(pair.a, pair.b, 1, 500);
        // Checks only that the loss does not come early; the exact round in which it comes is left
        // open.
        if (pair.a.now - refusedFrom < 15000)
        {
            ASSERT_TRUE(pair.a.Messages<MessageConnectionLost>().empty()) << pair.a.now;
        }
    }
    // Has to stop the test on failure, since the next line reads the first entry.
    ASSERT_EQ(pair.a.Messages<MessageConnectionLost>().size(), 1u);
    EXPECT_EQ(pair.a.Messages<MessageConnectionLost>()[0]->GetNodeId(), 2u);
    EXPECT_EQ(pair.a.transport.GetRemoteNodeCount(), 0u);
    // The text stops before the port, which differs from run to run.
    EXPECT_EQ(sink.CountContaining("Connection lost with Remote peer (Id : 2 Active endpoint : 127.0.0.1:"),
              1u);
}
