// The ping every node answers, and random service payloads offered to every processor.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ZorNet/LogSinkCapture.h"
#include "ZorNet/Node/Service.h"
#include "ZorNet/Node/ServicePinger.h"
#include "ZorNet/NodeHarness.h"
#include "ZorNet/TransportHarness.h"

using namespace NetTest;

namespace
{
// Sends payloads from a raw peer to a started node and splits the outcome in two: answers go back
// to the peer, and messages no service took collect in the node's test wrapper.
struct Pinging : testing::Test
{
    void SetUp() override { ASSERT_TRUE(test.Start()); }
    void SendOutOfBand(const std::vector<uint8_t>& payload)
    {
        peer.SendBytes(test.GetEndpoint(), MakePacket(Header(PacketData, FlagOutOfBand), payload));
        test.Poll();
        // An answer sent out of band leaves with the transport's next update.
        test.Poll();
    }
    // The payloads of the out-of-band packets the peer got.
    std::vector<std::vector<uint8_t>> Answers()
    {
        std::vector<std::vector<uint8_t>> answers;
        for (const RawPacket& packet : peer.Receive())
        {
            // Other packets, such as replies to a connection request, are skipped. An empty result
            // therefore means that no out-of-band data came back, not that nothing was sent.
            if (packet.header.m_type == PacketData && packet.header.Has(FlagOutOfBand))
                answers.emplace_back(packet.bytes.begin() + 20, packet.bytes.end());
        }
        return answers;
    }
    TestNode test;
    RawPeer peer;
};
} // namespace

TEST_F(Pinging, APingIsAnsweredOutOfBandWithItsToken)
{
    // Service id 4, code 0, then a token of four bytes. The answer has code 1, repeats the token
    // byte for byte and ends with four more bytes, here zero.
    SendOutOfBand({4, 0, 0x78, 0x56, 0x34, 0x12});
    EXPECT_EQ(Answers(), (std::vector<std::vector<uint8_t>>{{4, 1, 0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0}}));
    EXPECT_TRUE(test.messages.empty()) << "the ping does not reach the application";
}

TEST_F(Pinging, AShortPingIsLoggedAndLeftToOthers)
{
    LogSinkCapture sink(LogLevelError, {"Services"});
    // One byte of the token is missing. The failed read is logged as an error, and the message is
    // not consumed, so it still reaches the application.
    SendOutOfBand({4, 0, 1, 2, 3});
    EXPECT_EQ(sink.Lines(), std::vector<std::string>{"[Error - Services ] Buffer Read error"});
    EXPECT_TRUE(Answers().empty());
    EXPECT_EQ(test.Count<MessageIncomingOfflineData>(), 1u);
}

TEST_F(Pinging, AnswersAndOtherPayloadsPassOn)
{
    // Three payloads the pinger must leave alone: an answer with code 1, a header cut after its
    // first byte, and a payload for service id 5.
    SendOutOfBand({4, 1, 9, 9, 9, 9, 0, 0, 0, 0});
    SendOutOfBand({4});
    SendOutOfBand({5, 0, 1, 2, 3, 4});
    EXPECT_TRUE(Answers().empty());
    EXPECT_EQ(test.Count<MessageIncomingOfflineData>(), 3u);
}

TEST_F(Pinging, APingOverAConnectionIsNotAnswered)
{
    peer.SendBytes(test.GetEndpoint(), peer.MakeRequest(test.GetEndpoint(), 3));
    test.Poll();
    // The length of 6 is given because the second byte is zero, at which a string built from the
    // bare literal would end.
    peer.SendBytes(test.GetEndpoint(), peer.MakeData(1, std::string("\x04\x00\x01\x02\x03\x04", 6)));
    test.Poll();
    EXPECT_TRUE(Answers().empty());
    EXPECT_EQ(test.Texts<MessageIncomingData>(),
              std::vector<std::string>{std::string("\x04\x00\x01\x02\x03\x04", 6)});
}

TEST_F(Pinging, RandomAndTruncatedPayloadsStayWithinBounds)
{
    std::vector<std::string> log;
    RecordingProcessor other("other", log);
    test.node.RegisterService(&other);
    // The fixed seed gives the same payloads in every run, so a failure can be repeated.
    std::mt19937 random(5);
    const std::vector<uint8_t> ping = {4, 0, 1, 2, 3, 4};
    size_t offered = 0;
    for (int round = 0; round < 400; ++round)
    {
        std::vector<uint8_t> payload;
        // Rounds 0 to 5 send the first 0 to 5 bytes of a valid ping, which covers every place
        // where it can be cut short.
        if (round < static_cast<int>(ping.size()))
            payload.assign(ping.begin(), ping.begin() + round);
        else
        {
            // Lengths run from 0 to 39 and byte values from 0 to 7. With so few values about one
            // payload in eight starts with the pinger's id, so its code is reached often.
            payload.resize(random() % 40);
            for (uint8_t& byte : payload)
                byte = static_cast<uint8_t>(random() % 8);
        }
        // Through the wire and straight to the pinger, as data over a connection and out of band.
        peer.SendBytes(test.GetEndpoint(), MakePacket(Header(PacketData, FlagOutOfBand), payload));
        MessageIncomingData data(
            peer.GetEndpoint(), 0,
            std::make_unique<Buffer>(payload.data(), static_cast<uint32_t>(payload.size()), true, true));
        // Data over a connection is refused whatever it holds, even a complete ping.
        EXPECT_FALSE(test.node.GetPinger().OnMessage(data));
        Buffer* body = nullptr;
        uint8_t code = 0;
        const bool isPing = ReadServiceHeader(data, ServiceIdPinger, body, code);
        // Both header bytes must be present: {4, 0} is recognized, {4} is not. Here the kind of
        // message makes no difference.
        EXPECT_EQ(isPing, payload.size() >= 2 && payload[0] == 4);
        if (round % 20 == 0)
        {
            // Emptied every 20 rounds so that packets do not pile up on either side. The answers
            // themselves are not looked at.
            test.Poll();
            Answers();
        }
        ++offered;
    }
    test.Poll();
    EXPECT_EQ(offered, 400u);
    EXPECT_FALSE(log.empty());
    test.node.UnregisterService(&other);
}
