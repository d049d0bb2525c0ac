/*
 * Checks message objects and the RemoteNode record on their own, with no transport running. A
 * message's type record points to its parent's record, and IsA answers by following that chain.
 * The dump tests fix the exact text, derived percentages and rates included. RemoteNode works out
 * its NAT answer once and keeps it until Reset, so the order of calls matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ZorNet/Transport/RemoteNode.h"
#include "ZorNet/Transport/TransportMessages.h"

using namespace ZorNet;

TEST(Message, TypeRecordsWalkParents)
{
    const Endpoint peer = Endpoint::Loopback(4000);
    const MessageConnectionLost lost(peer, 5);
    const MessageDataSendProgress progress(peer, 1, "t", 10, 5, 5, 5);
    struct Case
    {
        const TypedObject* object;
        const MessageTypeInfo& type;
        bool expected;
    };
    const Case cases[] = {
        {&lost, TransportMessage::GetTypeInfo(), true},
        {&lost, Message::GetTypeInfo(), true},
        {&lost, MessageConnectionLost::GetTypeInfo(), true},
        {&lost, MessageDisconnection::GetTypeInfo(), false},
        {&progress, MessageDataSent::GetTypeInfo(), true},
        {&progress, TransportMessage::GetTypeInfo(), true},
        {nullptr, Message::GetTypeInfo(), false},
    };
    // A null object is an instance of no type, so IsA returns false for it.
    for (const Case& c : cases)
        EXPECT_EQ(IsA(c.object, c.type), c.expected) << c.type.GetName();

    EXPECT_EQ(lost.GetTypeName(), "ZorNet::MessageConnectionLost");
    EXPECT_EQ(lost.GetTypeId(), MessageConnectionLost::GetTypeInfo().GetId());
    EXPECT_NE(lost.GetTypeId(), MessageDisconnection::GetTypeInfo().GetId());
    // MessageDataSendProgress answers with the name MessageDataSent, so the type name does not
    // tell a progress report from a final one.
    EXPECT_EQ(progress.GetTypeName(), "ZorNet::MessageDataSent");
    EXPECT_EQ(TransportMessage::GetTypeInfo().GetParent(), &Message::GetTypeInfo());
    EXPECT_EQ(Message::GetTypeInfo().GetParent(), nullptr);
    EXPECT_EQ(MessageOutgoingDisconnection::GetTypeInfo().GetName(), "ZorNet::MessageOutgoingDisconnection");
}

TEST(Message, Dumps)
{
    const Endpoint peer("10.0.0.5", 16999, false);
    // The id is 2^64 - 1, which a signed or narrower format would print wrongly.
    EXPECT_EQ(MessageConnectionLost(peer, 18446744073709551615ull).ToString(),
              "Message Type : ZorNet::MessageConnectionLost ( 18446744073709551615 / 10.0.0.5:16999 ) ");
    // 2048 bytes in 1000 ms are 2 KB in one second, hence the 2 at the end.
    EXPECT_EQ(
        MessageDataSent(peer, 3, "tok", 2048, 1000, 4).ToString(),
        "Message Type : ZorNet::MessageDataSent ( 3 / 10.0.0.5:16999 )  User Token : tok Sent Size : 2048"
        " Time taken (ms):   1000 Throughput (KB/s): 2");
    // 500 of 2000 bytes are 25 %. The rate covers just the stretch since the last report: 1024
    // bytes in 500 ms give 2 KB/s.
    EXPECT_EQ(
        MessageDataSendProgress(peer, 3, "tok", 2000, 500, 1024, 500).ToString(),
        "Message Type : ZorNet::MessageDataSent ( 3 / 10.0.0.5:16999 )  User Token : tok Sent Size : 500"
        " Sent % : 25\n Time since last report (ms):   500 Throughput since last report (KB/s): 2");
}

TEST(Message, PayloadIsOwnedAndRewound)
{
    // Static because a member function of a local class cannot use the enclosing function's
    // automatic variables. It keeps its value if the test runs again in the same process, so it is
    // zeroed below.
    static int destroyed = 0;
    struct CountedBuffer : Buffer
    {
        ~CountedBuffer() override { ++destroyed; }
    };
    destroyed = 0;
    {
        auto payload = std::make_unique<CountedBuffer>();
        payload->WriteU32(9);
        auto message = std::make_unique<MessageIncomingData>(Endpoint::Loopback(1), 2, std::move(payload));
        Buffer* access = message->GetPayload();
        ASSERT_NE(access, nullptr);
        // Writing moved the position on by four bytes, yet the receiver can read from the start
        // without rewinding.
        EXPECT_EQ(access->GetPosition(), 0u);
        EXPECT_EQ(access->GetSize(), 4u);
    }
    EXPECT_EQ(destroyed, 1) << "destroying a data message destroys its payload";
    MessageDisconnection empty(Endpoint::Loopback(1), 0);
    EXPECT_EQ(empty.GetPayload(), nullptr);
}

TEST(RemoteNode, BehindNatTest)
{
    struct Case
    {
        const char* active;
        uint16_t activePort;
        const char* local;
        uint16_t localPort;
        bool behindNat;
    };
    const Case cases[] = {
        {"192.168.1.5", 16999, "192.168.1.5", 16999, false},
        {"192.168.1.5", 16999, "192.168.1.5", 17000, true},
        {"80.1.2.3", 16999, "192.168.1.5", 16999, true},
        {"127.0.0.1", 16999, "192.168.1.5", 16999, false},
    };
    for (const Case& c : cases)
    {
        RemoteNode node;
        node.m_activeEndpoint = Endpoint(c.active, c.activePort, false);
        node.m_localEndpoints.push_back(Endpoint("10.9.9.9", 1, false));
        node.m_localEndpoints.push_back(Endpoint(c.local, c.localPort, false));
        EXPECT_EQ(node.IsBehindNat(), c.behindNat) << c.active << " " << c.localPort;
        // Without the cache the first row would turn to true here, as nothing is left to match.
        node.m_localEndpoints.clear();
        EXPECT_EQ(node.IsBehindNat(), c.behindNat) << "the answer is cached";
    }
}

TEST(RemoteNode, DumpAndReset)
{
    RemoteNode node;
    node.m_nodeId = 77;
    node.m_activeEndpoint = Endpoint("10.0.0.5", 16999, false);
    node.m_localEndpoints = {Endpoint("10.0.0.5", 16999, false), Endpoint("192.168.0.2", 16999, false)};
    node.m_mtu = 1200;
    node.m_seenAs = Endpoint("10.0.0.1", 16998, false);
    // Fills the cache, so that Reset has a known answer to clear.
    node.IsBehindNat();
    EXPECT_EQ(node.ToString(true), "Id : 77 Active endpoint : 10.0.0.5:16999");
    EXPECT_EQ(node.ToString(false), "Id : 77 Active endpoint : 10.0.0.5:16999 Local endpoints :10.0.0.5:16999"
                                    "192.168.0.2:16999 Behind Nat: 0 Mtu : 1200 Our address as he sees it : "
                                    "10.0.0.1:16998");
    node.m_spareWord = 4;
    node.Reset();
    EXPECT_EQ(node.m_activeEndpoint.GetAddress(), "");
    EXPECT_EQ(node.m_activeEndpoint.GetPort(), 0u);
    EXPECT_EQ(node.m_mtu, 0u);
    EXPECT_EQ(node.m_spareWord, 0u);
    EXPECT_FALSE(node.m_behindNatKnown);
    // Reset keeps the node id, while the cached NAT answer goes together with the endpoint it was
    // worked out from.
    EXPECT_EQ(node.m_nodeId, 77u);
}
