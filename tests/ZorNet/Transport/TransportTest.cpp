/*
 * Runs whole transports over loopback sockets and checks what reaches the other side, what is
 * reported to the sender and when packets leave. Most tests drive one or two nodes by hand: a send
 * is queued, the clock is moved, and an update does the network work and collects the messages, so
 * timeouts of many seconds pass in an instant. Tests that need exact packets put a raw peer in
 * place of the second node. Two tests start the transport's own thread instead and wait in real
 * time, with limits so that a failure ends rather than hangs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ZorNet/LogSinkCapture.h"
#include "ZorNet/Transport/LossReorderShim.h"
#include "ZorNet/TransportHarness.h"

using namespace NetTest;

TEST(Transport, ReliableMessagesSurviveLossAndReordering)
{
    Node a(1), b(2);
    LossReorderShim shimA(20, 20, 11), shimB(20, 20, 23);
    // The filters go in before the connection is made, so the handshake has to survive loss and
    // reordering too.
    a.transport.SetReceiveFilter(&shimA);
    b.transport.SetReceiveFilter(&shimB);
    Connect(a, b);
    // The lengths run from 100 to 4467 bytes, so some messages fit one packet and others need up
    // to four fragments of 1180 bytes. Each has its own seed, which makes swapped or mixed
    // messages show up in the comparison.
    std::vector<std::string> sent = {Pattern(2500, 1)};
    for (int i = 0; i < 12; ++i)
        sent.push_back(Pattern(100 + i * 397, i + 2));
    for (const std::string& text : sent)
        a.Send(b.GetEndpoint(), text);
    // Stops as soon as everything has arrived, and gives up after 3000 rounds of 20 ms, a minute
    // on the nodes' clocks.
    for (int i = 0; i < 3000 && b.ReceivedTexts().size() < sent.size(); ++i)
        RunBoth(a, b, 1, 20);
    EXPECT_EQ(b.ReceivedTexts(), sent) << "every message whole, once, in order";
    // Without these counts the test could pass on a link where nothing was dropped or reordered.
    EXPECT_GT(shimA.GetDropped() + shimB.GetDropped(), 0u);
    EXPECT_GT(shimA.GetReordered() + shimB.GetReordered(), 0u);
    EXPECT_GT(a.transport.GetStatistics().m_resends, 0u);
    EXPECT_TRUE(b.Messages<MessageConnectionLost>().empty());
}

TEST(Transport, TrackedSendReportsProgressThenCompletion)
{
    Node a(1), b(2);
    Connect(a, b);
    a.messages.clear();
    // 2500 bytes travel as fragments of 1180, 1180 and 140. The first two acknowledgements bring
    // the total to 47.2 and 94.4 percent, each more than the step of 10 further on, so each gives
    // a progress report. The last fragment ends in the completion report instead.
    a.Send(b.GetEndpoint(), Pattern(2500, 3), true, "save", 10.0f);
    RunBoth(a, b, 30, 5);
    std::vector<MessageDataSendProgress*> progress;
    for (auto& message : a.messages)
    {
        // These are plain pointers into a.messages, which owns the reports, so that list must not
        // be cleared while they are in use.
        if (auto* report = dynamic_cast<MessageDataSendProgress*>(message.get()))
            progress.push_back(report);
    }
    ASSERT_EQ(progress.size(), 2u);
    EXPECT_EQ(progress[0]->m_acknowledged, 1180u);
    EXPECT_EQ(progress[1]->m_acknowledged, 2360u);
    EXPECT_NE(progress[1]->ToString().find("Sent % : 94.4"), std::string::npos) << progress[1]->ToString();
    std::vector<MessageDataSent*> done;
    for (MessageDataSent* sentReport : a.Messages<MessageDataSent>())
    {
        // Keeps progress reports out of the count, so that one final report for the whole message
        // is what remains.
        if (!dynamic_cast<MessageDataSendProgress*>(sentReport))
            done.push_back(sentReport);
    }
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0]->m_token, "save");
    EXPECT_EQ(done[0]->m_totalSize, 2500u);
    EXPECT_EQ(done[0]->GetNodeId(), 2u);
    EXPECT_EQ(b.ReceivedTexts(), std::vector<std::string>{Pattern(2500, 3)});
}

TEST(Transport, SilencePastTheTimeoutLosesTheConnectionOnce)
{
    LogSinkCapture sink(LogLevelDebug, {"Connections"});
    Node a(1), b(2);
    a.transport.SetConnectionTimeout(15000);
    Connect(a, b);
    // Taken right after the handshake, as the moment from which the silence is measured.
    const uint32_t lastHeard = a.now;
    // b goes quiet: only a is updated from here on.
    for (int i = 0; i < 40; ++i)
    {
        a.now += 500;
        a.Update();
        // The connection must still stand at exactly 15000 ms. The 40 steps reach 20000 ms, which
        // leaves ten more steps in which the loss has to appear.
        if (a.now - lastHeard <= 15000)
        {
            ASSERT_TRUE(a.Messages<MessageConnectionLost>().empty()) << a.now;
        }
    }
    // The updates go on after the loss, so a count of one also shows that it isn't reported again.
    ASSERT_EQ(a.Messages<MessageConnectionLost>().size(), 1u);
    EXPECT_EQ(a.Messages<MessageConnectionLost>()[0]->GetNodeId(), 2u);
    EXPECT_EQ(a.transport.GetRemoteNodeCount(), 0u);
    EXPECT_EQ(sink.CountContaining("Connection lost with Remote peer (Id : 2 Active endpoint : 127.0.0.1:"),
              1u);
}

TEST(Transport, QuietConnectionStaysAliveOnKeepAlives)
{
    Node a(1), b(2);
    a.transport.SetConnectionTimeout(15000);
    b.transport.SetConnectionTimeout(15000);
    Connect(a, b);
    a.Send(b.GetEndpoint(), "start");
    // 400 rounds of 100 ms make 40 seconds with no messages after the first, well over twice the
    // timeout. Traffic the transports create themselves must keep both sides connected.
    RunBoth(a, b, 400, 100);
    EXPECT_TRUE(a.Messages<MessageConnectionLost>().empty());
    EXPECT_TRUE(b.Messages<MessageConnectionLost>().empty());
    EXPECT_EQ(a.transport.GetRemoteNodeState(b.GetEndpoint()), RemoteNodeImpl::StateConnected);
}

TEST(Transport, OutOfBandDataNeedsNoConnection)
{
    LogSinkCapture sink(LogLevelError);
    Node a(1), b(2);
    // The string is a temporary that dies at the end of this statement, so the buffer needs its
    // own copy. 572 bytes is the longest payload accepted here, and the 573 bytes below are
    // refused with one logged error.
    Buffer fits(std::string(572, 'o').data(), 572, true, true);
    a.transport.SendOutOfBand(b.GetEndpoint(), fits);
    EXPECT_EQ(fits.GetSize(), 0u) << "the transport took the bytes";
    Buffer tooLong(std::string(573, 'o').data(), 573, true, true);
    a.transport.SendOutOfBand(b.GetEndpoint(), tooLong);
    // An ordinary reliable send to an endpoint without a connection also arrives as offline data,
    // which is why two such messages are expected. Their node id is 0, and neither side gains a
    // remote node from them.
    a.Send(b.GetEndpoint(), "to a stranger");
    RunBoth(a, b, 2, 1);
    const std::vector<MessageIncomingOfflineData*> offline = b.Messages<MessageIncomingOfflineData>();
    ASSERT_EQ(offline.size(), 2u);
    EXPECT_EQ(offline[0]->GetPayload()->GetSize(), 572u);
    EXPECT_EQ(offline[0]->GetEndpoint(), a.GetEndpoint());
    EXPECT_EQ(offline[0]->GetNodeId(), 0u);
    Buffer* text = offline[1]->GetPayload();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text->GetData()), text->GetSize()), "to a stranger");
    EXPECT_EQ(sink.Count("[Error - Transport ] Out of band buffer exceed mtu"), 1u);
    EXPECT_EQ(b.transport.GetRemoteNodeCount(), 0u);
}

TEST(Transport, ThreadedTransportsDeliverUpward)
{
    // The owners are declared before the transports and so destroyed after them, which matters
    // because each transport is given a pointer to its owner.
    Owner ownerA(1), ownerB(2);
    Transport a, b;
    ASSERT_TRUE(a.Init(&ownerA, 0, true));
    ASSERT_TRUE(b.Init(&ownerB, 0, true));
    EXPECT_FALSE(a.Init(&ownerA, 0, true)) << "a second start is refused";
    const Endpoint toB = Endpoint::Loopback(b.GetLocalPort());
    a.Connect(toB);
    Buffer payload(Pattern(5000, 9).data(), 5000, true, true);
    // Sent without waiting for the acceptance, so the transport has to hold the data until the
    // connection stands. The 5000 bytes need five fragments.
    a.Send(toB, payload, true, 0, 0.0f, "");
    std::vector<std::unique_ptr<Message>> fromB, fromA;
    std::string received;
    // Waits at least 5 ms a round on the real clock, for up to 500 rounds.
    for (int i = 0; i < 500 && received.empty(); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        b.TakeMessages(fromB);
        for (auto& message : fromB)
        {
            if (auto* data = dynamic_cast<MessageIncomingData*>(message.get()))
                received.assign(reinterpret_cast<const char*>(data->GetPayload()->GetData()),
                                data->GetPayload()->GetSize());
        }
    }
    EXPECT_EQ(received, Pattern(5000, 9));
    // The sender's messages are fetched once, at the end. The acceptance must be the first of
    // them, ahead of whatever the send produced.
    a.TakeMessages(fromA);
    ASSERT_FALSE(fromA.empty());
    EXPECT_TRUE(IsA(fromA[0].get(), MessageConnectionAccepted::GetTypeInfo()));
    a.StopThread();
    b.StopThread();
}

TEST(Transport, DirectUpdatesNeverOverlapTheThread)
{
    // Counts how many threads are inside the filter at once. The sleep stretches each pass, so
    // that two passes running side by side would almost surely meet here. The fields are atomic
    // because the test thread and the transport's thread both change them.
    struct OverlapProbe : DatagramFilter
    {
        void Filter(std::deque<Datagram*>&) override
        {
            if (++inside > 1)
                overlapped = true;
            ++passes;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            --inside;
        }
        std::atomic<int> inside{0};
        std::atomic<int> passes{0};
        std::atomic<bool> overlapped{false};
    } probe;
    Owner owner(1);
    Transport transport;
    // Set before Init starts the thread, so that the thread's first pass is counted as well. The
    // probe is declared before the transport and outlives it.
    transport.SetReceiveFilter(&probe);
    ASSERT_TRUE(transport.Init(&owner, 0, true));
    // These calls account for at most 200 passes if each filters once, so a higher count has to
    // come from the thread.
    for (int i = 0; i < 200; ++i)
        transport.Update();
    // Make sure the thread ran passes of its own beside the direct ones.
    for (int i = 0; i < 2000 && probe.passes <= 200; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    transport.StopThread();
    EXPECT_GT(probe.passes, 200);
    EXPECT_FALSE(probe.overlapped);
}

TEST(Transport, InitFailsOnABoundPort)
{
    // Limited to one category, because the socket logs its own error for the failed bind and the
    // lines are compared exactly below.
    LogSinkCapture sink(LogLevelError, {"Transport"});
    UdpSocket holder;
    ASSERT_TRUE(holder.Open(0));
    Owner owner(1);
    Transport transport;
    // The failed bind also prints to standard output, which is captured and thrown away to keep it
    // out of the test's output.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(transport.Init(&owner, holder.GetLocalPort(), true));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(sink.Lines(),
              std::vector<std::string>{
                  "[Error - Transport ] Transport Failed initialization - Could not open local port"});
    // A transport that failed to start can still be updated, and reports 0.
    EXPECT_EQ(transport.Update(), 0u);
}

TEST(Transport, ChannelsOneAndTwoStartAtSequenceZero)
{
    Node a(1), b(2);
    Connect(a, b);
    for (uint8_t channel : {uint8_t(1), uint8_t(2)})
    {
        for (const char* text : {"first", "second", "third"})
        {
            // The length leaves out the terminating zero, so the received text compares equal to
            // the literal.
            Buffer payload(text, static_cast<uint32_t>(std::strlen(text)), true, true);
            a.transport.Send(b.GetEndpoint(), payload, true, channel, 0.0f, "");
        }
    }
    RunBoth(a, b, 10, 10);
    EXPECT_EQ(b.ReceivedTexts(),
              (std::vector<std::string>{"first", "second", "third", "first", "second", "third"}));
    b.transport.InspectRemoteNode(a.GetEndpoint(),
                                  [](RemoteNodeImpl& remote)
                                  {
                                      // The three messages take sequences 0, 1 and 2, so 2 is the
                                      // last one received in order. Had the two channels shared
                                      // one counter, the second would end at 5.
                                      EXPECT_EQ(remote.GetChannel(1).GetInOrder(), 2u);
                                      EXPECT_EQ(remote.GetChannel(2).GetInOrder(), 2u);
                                  });
    a.transport.InspectRemoteNode(
        b.GetEndpoint(), [](RemoteNodeImpl& remote)
        { EXPECT_EQ(remote.GetChannel(1).GetQueueLength(), 0u) << "everything was acknowledged"; });
}

TEST(Transport, SendsOfAViewKeepTheirBytes)
{
    Node a(1), b(2);
    Connect(a, b);
    {
        // The bytes are overwritten and then freed before an update runs. The message arrives
        // intact if Send copied the view's bytes. The overwrite is needed because freed memory
        // might still hold the old values.
        std::vector<uint8_t> storage(700, 'v');
        Buffer view(storage.data(), 700, false, false);
        a.transport.Send(b.GetEndpoint(), view, true, 0, 0.0f, "");
        std::fill(storage.begin(), storage.end(), 'X');
    }
    Buffer owned(std::string(10, 'o').data(), 10, true, true);
    a.transport.Send(b.GetEndpoint(), owned, true, 0, 0.0f, "");
    // The buffer gives up its storage to the transport, so the caller must not read the payload
    // after the send.
    EXPECT_EQ(owned.GetData(), nullptr) << "owned bytes are taken over, not copied";
    RunBoth(a, b, 5, 10);
    EXPECT_EQ(b.ReceivedTexts(), (std::vector<std::string>{std::string(700, 'v'), std::string(10, 'o')}));
}

namespace
{
// The data packets among what the raw peer received, as (sequence, payload size) in arrival order.
std::vector<std::pair<uint32_t, size_t>> DataPackets(const std::vector<RawPacket>& packets)
{
    std::vector<std::pair<uint32_t, size_t>> data;
    // Acknowledgements and other packet types are left out, since the tests count messages rather
    // than all traffic.
    for (const RawPacket& packet : packets)
        if (packet.header.m_type == PacketData)
            data.emplace_back(packet.header.m_sequence, packet.bytes.size() - PacketHeader::kSize);
    return data;
}
} // namespace

TEST(Transport, ASendLeavesInTheUpdateThatRunsIt)
{
    Node node(1);
    RawPeer peer;
    peer.ConnectTo(node);
    // 1179 bytes is one less than a full fragment of 1180, so each message must leave as a single
    // packet. The peer acknowledges none of them, but just 30 ms pass in all, too little for a
    // resend to add to the count.
    for (const size_t size : {size_t(10), size_t(300), size_t(1179)})
    {
        node.Send(peer.GetEndpoint(), Pattern(size, 3));
        node.now += 10;
        node.Update();
        const auto data = DataPackets(peer.Receive());
        ASSERT_EQ(data.size(), 1u) << "size " << size;
        EXPECT_EQ(data[0].second, size);
    }
}

// The peer acknowledges nothing: three packets fill the window, and once they are due a new
// message waits behind the loss the first one registers, then follows its resend.
TEST(Transport, NewDataWaitsBehindADueResend)
{
    Node node(1);
    RawPeer peer;
    peer.ConnectTo(node);
    for (int i = 0; i < 3; ++i)
        node.Send(peer.GetEndpoint(), Pattern(1179, i));
    node.now += 10;
    node.Update();
    ASSERT_EQ(DataPackets(peer.Receive()).size(), 3u);
    // Long enough to make all three packets overdue. The new message is queued before the update,
    // so that one pass meets both the loss and the fresh data.
    node.now += 600;
    node.Send(peer.GetEndpoint(), Pattern(20, 9));
    node.Update();
    EXPECT_TRUE(DataPackets(peer.Receive()).empty()) << "the lost window holds everything back";
    // The previous update noted the loss without sending data, and this one sends the resend.
    node.now += 10;
    node.Update();
    const auto data = DataPackets(peer.Receive());
    ASSERT_FALSE(data.empty());
    // Sequence 1 with 1179 bytes is the first of the old messages. The new one has 20 bytes and
    // can't be mistaken for it.
    EXPECT_EQ(data[0], (std::pair<uint32_t, size_t>(1u, 1179u))) << "the resend goes first";
}
