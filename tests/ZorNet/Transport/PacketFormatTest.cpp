/*
 * Fixes the bytes of the packet header and the handshake data, and the numbers of the congestion
 * control. It works on plain objects with times passed in as arguments, so no socket is involved.
 * CongestionControl is driven by three calls: OnSend records a sequence with its size and time,
 * OnAck removes what it covers, takes a round-trip sample and grows the window, and OnLoss empties
 * the list and shrinks the window to one packet. HasRoom then tells whether more may be sent.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ZorNet/Core/Buffer.h"
#include "ZorNet/LogSinkCapture.h"
#include "ZorNet/Transport/CongestionControl.h"
#include "ZorNet/Transport/ConnectionInitiationData.h"
#include "ZorNet/Transport/PacketHeader.h"

using namespace ZorNet;

TEST(PacketHeader, TwentyBytesLittleEndian)
{
    PacketHeader header;
    header.m_type = PacketData;
    header.m_flags = FlagReliable | FlagFragment | FlagAckValid;
    header.m_channel = 2;
    header.m_sequence = 0x01020304;
    header.m_fragment = 5;
    header.m_ack = 0xA0B0C0D0;
    uint8_t bytes[20];
    header.WriteTo(bytes);
    // Byte 0 is the type, 1 the flags, 3 the channel, 4 to 7 the sequence, 8 to 11 the fragment,
    // 12 to 15 the ack and 16 to 19 the header size. The differing bytes within sequence and ack
    // expose a wrong byte order.
    const std::vector<uint8_t> expected = {6, 0x0D, 0,    2,    4,    3,    2,  1, 5, 0,
                                           0, 0,    0xD0, 0xC0, 0xB0, 0xA0, 20, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 20), expected);

    PacketHeader parsed;
    ASSERT_TRUE(PacketHeader::Parse(bytes, 20, parsed));
    EXPECT_EQ(parsed.m_type, PacketData);
    EXPECT_EQ(parsed.m_flags, header.m_flags);
    EXPECT_EQ(parsed.m_channel, 2);
    EXPECT_EQ(parsed.m_sequence, 0x01020304u);
    EXPECT_EQ(parsed.m_fragment, 5u);
    EXPECT_EQ(parsed.m_ack, 0xA0B0C0D0u);

    EXPECT_FALSE(PacketHeader::Parse(bytes, 19, parsed)) << "shorter than 20 bytes";
    // Byte 16 is the low byte of the header size, so the size field alone makes the next parse
    // fail although 20 bytes are present.
    bytes[16] = 24;
    EXPECT_FALSE(PacketHeader::Parse(bytes, 20, parsed)) << "header size 24";
    EXPECT_FALSE(PacketHeader::Parse(nullptr, 20, parsed));
}

TEST(ConnectionInitiationData, WireFormWithTwoAddresses)
{
    ConnectionInitiationData data;
    data.m_address = Endpoint("10.0.0.2", 16998, false);
    data.m_nodeId = 0x1122334455667788ull;
    data.m_localPort = 16999;
    data.m_localAddresses = {Endpoint("192.168.1.4", 16999, false), Endpoint("10.0.0.9", 16999, false)};
    data.m_connectionId = 0xCAFE;
    Buffer buffer;
    ASSERT_TRUE(data.Write(&buffer));
    // 36 = 6 (address) + 8 (node id) + 2 (port) + 4 (count) + 2 * 6 (list) + 4 (connection id).
    EXPECT_EQ(buffer.GetSize(), 36u);
    EXPECT_EQ(data.GetWireSize(), 36u);
    const std::vector<uint8_t> expected = {
        0x66, 0x42, 10,   0,    0,    2,                             // address
        0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11,              // node id
        0x67, 0x42,                                                  // local port 16999
        2,    0,    0,    0,                                         // count
        0x67, 0x42, 192,  168,  1,    4,    0x67, 0x42, 10, 0, 0, 9, // addresses
        0xFE, 0xCA, 0,    0,                                         // connection id
    };
    EXPECT_EQ(std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize()), expected);

    buffer.SetPosition(0);
    ConnectionInitiationData read;
    ASSERT_TRUE(read.Read(&buffer));
    EXPECT_EQ(read.m_address, data.m_address);
    EXPECT_EQ(read.m_nodeId, data.m_nodeId);
    EXPECT_EQ(read.m_localPort, 16999);
    ASSERT_EQ(read.m_localAddresses.size(), 2u);
    EXPECT_EQ(read.m_localAddresses[1], data.m_localAddresses[1]);
    EXPECT_EQ(read.m_connectionId, 0xCAFEu);

    // Every truncation fails; a short address or list is logged.
    LogSinkCapture sink;
    for (uint32_t length = 0; length < buffer.GetSize(); ++length)
    {
        Buffer truncated(buffer.GetData(), length, true, true);
        ConnectionInitiationData partial;
        EXPECT_FALSE(partial.Read(&truncated)) << length;
    }
    EXPECT_TRUE(sink.Has("[Error - Buffer ] Error Reading from buffer"));

    // A count far beyond the bytes that follow is refused without reserving for it.
    Buffer huge(buffer.GetData(), buffer.GetSize(), true, true);
    // The count starts after 6 + 8 + 2 = 16 bytes. These four lines make it 4294967295, while just
    // 16 bytes follow it.
    huge.GetData()[16] = 0xFF;
    huge.GetData()[17] = 0xFF;
    huge.GetData()[18] = 0xFF;
    huge.GetData()[19] = 0xFF;
    ConnectionInitiationData bad;
    EXPECT_FALSE(bad.Read(&huge));
}

TEST(CongestionControl, WindowNumbers)
{
    CongestionControl fresh;
    // The first window is two packets of 1200 bytes, and the threshold is 256 of them.
    EXPECT_EQ(fresh.GetWindow(), 2400u);
    EXPECT_EQ(fresh.GetThreshold(), 307200u);
    fresh.OnSend(1, 1200, 0);
    EXPECT_TRUE(fresh.HasRoom());
    fresh.OnSend(2, 1200, 0);
    EXPECT_FALSE(fresh.HasRoom()) << "2400 bytes in flight fill the first window";
    fresh.OnSend(2, 1200, 10);
    EXPECT_EQ(fresh.GetInFlight(), 2400u) << "a resend still in flight is not counted twice";
    // The ack is cumulative: 2 covers 1 as well, so the window grows twice, from 2400 to 4800. The
    // mean is 40 because the resend at 10 adds no 30 ms sample.
    fresh.OnAck(2, 40);
    EXPECT_EQ(fresh.GetWindow(), 4800u) << "slow start: +1200 per acknowledged packet";
    EXPECT_EQ(fresh.GetInFlight(), 0u);
    EXPECT_EQ(fresh.GetMeanRoundTrip(), 40);

    struct LossCase
    {
        uint32_t inFlight;
        uint32_t threshold;
    };
    // A loss sets the threshold to half of the bytes in flight, but not below 2400: 10000 gives
    // 5000, while 3000 would give 1500 and is raised.
    for (const LossCase c : {LossCase{10000, 5000}, LossCase{3000, 2400}})
    {
        CongestionControl control;
        control.OnSend(1, c.inFlight, 0);
        control.OnLoss();
        EXPECT_EQ(control.GetThreshold(), c.threshold) << c.inFlight;
        EXPECT_EQ(control.GetWindow(), 1200u);
        EXPECT_EQ(control.GetInFlight(), 0u);
        EXPECT_EQ(control.GetInFlightCount(), 0u);
    }
}

TEST(CongestionControl, ResendsInAnyOrderCountTheirBytesOnce)
{
    CongestionControl control;
    control.OnSend(5, 100, 0);
    control.OnSend(6, 100, 0);
    // OnLoss empties the list, so the resends below count as new, but each sequence once: 2 * 100
    // bytes.
    control.OnLoss();
    // After the loss the older packets come back in another order, some twice.
    for (const uint32_t sequence : {6u, 5u, 5u, 6u})
        control.OnSend(sequence, 100, 10);
    EXPECT_EQ(control.GetInFlight(), 200u);
    EXPECT_EQ(control.GetInFlightCount(), 2u);
    control.OnAck(5, 20);
    control.OnSend(6, 100, 30);
    EXPECT_EQ(control.GetInFlight(), 100u) << "6 is still in flight";
    // With 5 and 6 acknowledged the list is empty, and then even 3, older than both, is counted.
    // Repeating 3 while 7 is also in flight adds nothing.
    control.OnAck(6, 40);
    control.OnSend(3, 100, 50);
    EXPECT_EQ(control.GetInFlight(), 100u) << "an emptied list takes any sequence";
    control.OnSend(7, 100, 50);
    control.OnSend(3, 100, 60);
    EXPECT_EQ(control.GetInFlight(), 200u);
}

TEST(CongestionControl, SlowStartEndsOnceThenGrowsLinearly)
{
    LogSinkCapture sink;
    CongestionControl control;
    uint32_t sequence = 0;
    // From 2400 the window gains 1200 per ack. At exactly 307200 the loop runs once more and
    // leaves at 308400.
    while (control.GetWindow() <= 307200)
    {
        control.OnSend(++sequence, 1200, 0);
        control.OnAck(sequence, 1);
    }
    EXPECT_EQ(control.GetPhase(), CongestionControl::PhaseAvoidance);
    EXPECT_EQ(sink.Count("[Debug - Transport ] Congestion Control - Slow END"), 1u);
    const uint32_t window = control.GetWindow();
    EXPECT_EQ(window, 308400u);
    // One step per window's worth of acknowledged bytes.
    for (uint32_t bytes = 0; bytes + 1200 < window; bytes += 1200)
    {
        control.OnSend(++sequence, 1200, 0);
        control.OnAck(sequence, 1);
    }
    // 256 acknowledged packets make 307200 bytes, short of the 308400 window, so nothing has
    // changed yet. The next packet completes the sum and brings one step.
    EXPECT_EQ(control.GetWindow(), window);
    control.OnSend(++sequence, 1200, 0);
    control.OnAck(sequence, 1);
    EXPECT_EQ(control.GetWindow(), window + 1200);
    control.OnSend(++sequence, 1200, 0);
    control.OnLoss();
    EXPECT_EQ(control.GetPhase(), CongestionControl::PhaseSlowStart);
    EXPECT_EQ(sink.Count("[Debug - Transport ] Congestion Control - Back to slow start"), 1u);
}

TEST(CongestionControl, ResendTimeoutFromMeanRoundTrip)
{
    struct Case
    {
        int samples;
        uint32_t roundTrip;
        uint32_t timeout;
    };
    // The timeout is four times the mean, held between 300 and 1000: 50 gives 200 and is raised,
    // 249 gives 996, 400 gives 1600 and is cut. With no sample it is 500, unlike samples of 0,
    // where the lower bound applies.
    const Case cases[] = {{0, 0, 500},   {1, 50, 300},   {1, 100, 400},
                          {1, 249, 996}, {1, 400, 1000}, {3, 0, 300}};
    for (const Case& c : cases)
    {
        CongestionControl control;
        for (int i = 0; i < c.samples; ++i)
        {
            control.OnSend(i + 1, 100, 1000);
            control.OnAck(i + 1, 1000 + c.roundTrip);
        }
        EXPECT_EQ(control.GetResendTimeout(), c.timeout) << c.roundTrip;
    }
    // The mean runs over the newest 64 samples.
    CongestionControl control;
    for (uint32_t i = 1; i <= 64; ++i)
    {
        control.OnSend(i, 10, 0);
        control.OnAck(i, 1000);
    }
    for (uint32_t i = 65; i <= 96; ++i)
    {
        control.OnSend(i, 10, 0);
        control.OnAck(i, 0);
    }
    // 32 samples of 1000 and 32 of 0 remain, so the mean is 500; over the whole 96 it would be
    // 666.
    EXPECT_EQ(control.GetMeanRoundTrip(), 500);
}

TEST(CongestionControl, RoundTripSampleAcrossTheClockWrap)
{
    struct Case
    {
        uint32_t sent;
        uint32_t acked;
        int32_t mean;
    };
    // The difference is taken modulo 2^32 and read as signed: 0x10 - 0xFFFFFFF0 is 32. 40 - 100 is
    // -60, and a negative result counts as 0.
    const Case cases[] = {
        {0xFFFFFFF0u, 0x00000010u, 32}, // sent before the wrap, acknowledged after it
        {0xFFFFFFFFu, 0x00000000u, 1},
        {100, 40, 0},                  // an acknowledgement stamped before the send
        {0x00000010u, 0xFFFFFFF0u, 0}, // the same across the wrap
    };
    for (const Case& c : cases)
    {
        CongestionControl control;
        control.OnSend(1, 100, c.sent);
        control.OnAck(1, c.acked);
        EXPECT_EQ(control.GetMeanRoundTrip(), c.mean) << c.sent << " -> " << c.acked;
    }
}

TEST(CongestionControl, InFlightPacketCountIsBounded)
{
    CongestionControl control;
    // One-byte packets keep the byte count below the window, so the limit on the number of packets
    // is what closes it.
    for (uint32_t i = 0; i < CongestionControl::kMaxPacketsInFlight; ++i)
        control.OnSend(i, 1, 0);
    EXPECT_LT(control.GetInFlight(), control.GetWindow());
    EXPECT_FALSE(control.HasRoom()) << "a peer's receive window bounds the packets in flight";
}
