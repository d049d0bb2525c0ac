/*
 * Checks that an endpoint's text, IP number, socket address and wire bytes agree with each other,
 * and that the socket helpers recognise and split address texts as expected. The system's own inet
 * functions serve as the reference for conversions. Where failures are logged, a capture is
 * created before the failing calls and its lines are compared afterwards.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <map>
#include <string>
#include <vector>

#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Core/Endpoint.h"
#include "ZorNet/Core/SocketUtils.h"
#include "ZorNet/LogSinkCapture.h"

using namespace ZorNet;

TEST(Endpoint, WireFormIsPortThenNetworkOrderAddress)
{
    const Endpoint endpoint = Endpoint::Loopback(16998);
    EXPECT_EQ(endpoint.GetStatus(), Endpoint::StatusKnown);
    EXPECT_EQ(endpoint.ToString(), "127.0.0.1:16998");
    Buffer buffer;
    ASSERT_TRUE(endpoint.Write(&buffer));
    const std::vector<uint8_t> bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    // The port is little-endian while the address keeps its network order: 16998 is 0x4266,
    // written as 66 42, followed by 7F 00 00 01.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x66, 0x42, 0x7F, 0x00, 0x00, 0x01}));

    buffer.SetPosition(0);
    Endpoint read;
    ASSERT_TRUE(read.Read(&buffer));
    EXPECT_EQ(read, endpoint);
    EXPECT_EQ(read.GetAddress(), "127.0.0.1");
    EXPECT_EQ(read.GetIp(), endpoint.GetIp());
    EXPECT_EQ(read.GetStatus(), Endpoint::StatusKnown);
}

TEST(Endpoint, ReadAndWriteFailures)
{
    LogSinkCapture sink;
    Buffer fourBytes;
    fourBytes.WriteU32(0x01020304);
    fourBytes.SetPosition(0);
    Endpoint endpoint;
    EXPECT_FALSE(endpoint.Read(&fourBytes));
    EXPECT_EQ(fourBytes.GetPosition(), 2u) << "the port's two bytes stay consumed";
    EXPECT_FALSE(endpoint.Read(nullptr));
    EXPECT_FALSE(endpoint.Write(nullptr));
    uint8_t raw[2] = {};
    Buffer view(raw, 2, false, false);
    // The view is read-only, so writing even the port is refused.
    EXPECT_FALSE(Endpoint::Loopback(1).Write(&view));
    // The lines follow the calls: short read, null read, null write, refused write.
    EXPECT_EQ(sink.Lines(), (std::vector<std::string>{
                                "[Error - Services ] Buffer Read error",
                                "[Error - Services ] No buffer pointer",
                                "[Error - Services ] No buffer pointer",
                                "[Error - Services ] Buffer Read error",
                            }));
}

TEST(Endpoint, AddressTextsAndStatus)
{
    const Endpoint dotted("10.1.2.3", 5, true);
    EXPECT_EQ(dotted.GetStatus(), Endpoint::StatusKnown);
    EXPECT_EQ(dotted.GetAddress(), "10.1.2.3");
    EXPECT_EQ(dotted.GetHost(), "10.1.2.3");
    EXPECT_EQ(dotted.GetIp(), 0x0302010Au);

    const Endpoint named("localhost", 7, true);
    EXPECT_EQ(named.GetStatus(), Endpoint::StatusKnown);
    // GetHost keeps the name as given, while GetAddress holds what it resolved to.
    EXPECT_EQ(named.GetHost(), "localhost");
    EXPECT_EQ(named.GetAddress(), "127.0.0.1");

    const Endpoint unresolved("", 7, true);
    EXPECT_EQ(unresolved.GetStatus(), Endpoint::StatusUnresolved);
    EXPECT_EQ(unresolved.GetAddress(), "");
    EXPECT_EQ(unresolved.GetIp(), 0xFFFFFFFFu);

    const Endpoint empty;
    EXPECT_EQ(empty.GetStatus(), Endpoint::StatusUnset);
    EXPECT_EQ(empty.GetIp(), 0u);
    EXPECT_EQ(empty.GetPort(), 0u);
}

// A sender named from its socket address reads as inet_ntop writes it, and the socket address an
// endpoint gives is the one inet_addr reads from its text, for every kind of address text.
TEST(Endpoint, SocketAddressesAgreeWithTheTextForms)
{
    for (const char* dotted : {"0.0.0.0", "127.0.0.1", "10.0.100.9", "192.168.1.255", "1.22.233.4",
                               "255.255.255.255", "100.10.0.99"})
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(4321);
        ASSERT_EQ(inet_pton(AF_INET, dotted, &address.sin_addr), 1);
        char expected[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &address.sin_addr, expected, sizeof(expected));
        const Endpoint sender(address);
        EXPECT_EQ(sender.GetAddress(), expected);
        EXPECT_EQ(sender.GetHost(), expected);
        EXPECT_EQ(sender.GetIp(), inet_addr(expected));
        EXPECT_EQ(sender.GetPort(), 4321u);
    }
    Endpoint cleared = Endpoint::Loopback(5);
    cleared.Clear();
    for (const Endpoint& endpoint :
         {Endpoint("127.0.0.1", 7, false), Endpoint("127.1", 7, false), Endpoint("0x7f.0.0.2", 7, false),
          Endpoint("no-such-name", 7, false), Endpoint(), cleared})
    {
        sockaddr_in address{};
        endpoint.ToSocketAddress(address);
        EXPECT_EQ(address.sin_family, AF_INET);
        EXPECT_EQ(address.sin_addr.s_addr, inet_addr(endpoint.GetAddress().c_str())) << endpoint.GetAddress();
        EXPECT_EQ(ntohs(address.sin_port), endpoint.GetPort());
    }
}

TEST(Endpoint, EqualityByTextAndOrderByIpThenPort)
{
    // The third constructor argument does not take part in equality.
    EXPECT_EQ(Endpoint("1.2.3.4", 5, false), Endpoint("1.2.3.4", 5, true));
    EXPECT_NE(Endpoint("1.2.3.4", 5, false), Endpoint("1.2.3.4", 6, false));
    std::map<Endpoint, int, EndpointLess> map;
    map[Endpoint("10.0.0.2", 1, false)] = 3;
    map[Endpoint("10.0.0.1", 9, false)] = 2;
    map[Endpoint("10.0.0.1", 2, false)] = 1;
    // Network order: 10.0.0.1 is 0x0100000A and 10.0.0.2 is 0x0200000A.
    std::vector<int> order;
    for (const auto& entry : map)
        order.push_back(entry.second);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(SocketUtils, DottedAddressTest)
{
    struct Case
    {
        const char* text;
        bool dotted;
    };
    // Four parts from 0 to 255 are needed. A leading blank and letters after a digit are accepted,
    // as in "1a.2.3.4", but a part without digits, a minus sign or 256 is not.
    const Case cases[] = {
        {"1.2.3.4", true},    {" 1.2.3.4", true},   {"0.0.0.0", true},  {"255.255.255.255", true},
        {"1a.2.3.4", true},   {"256.1.2.3", false}, {"1.2.3", false},   {"1.2.3.4.5", false},
        {"1.2.3.", false},    {"-1.2.3.4", false},  {"a.b.c.d", false}, {"", false},
        {"localhost", false}, {"1..3.4", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDottedAddress(c.text), c.dotted) << '"' << c.text << '"';
}

TEST(SocketUtils, Splitter)
{
    struct Case
    {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    };
    // Empty pieces are kept, so n separators give n + 1 pieces: "1.2.3." has three dots and four
    // pieces. A longer separator is matched as a whole, and an empty one leaves the text uncut.
    const Case cases[] = {
        {"1.2.3.", ".", {"1", "2", "3", ""}},
        {"a::b", "::", {"a", "b"}},
        {"abc", "", {"abc"}},
        {"", ".", {""}},
        {".", ".", {"", ""}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> pieces;
        SplitString(c.text, c.separator, pieces);
        EXPECT_EQ(pieces, c.pieces) << c.text;
    }
}

TEST(SocketUtils, LocalAddressesLeaveOutLoopback)
{
    EXPECT_TRUE(InitWinsock());
    // A repeated call must succeed too.
    EXPECT_TRUE(InitWinsock());
    std::vector<std::string> addresses;
    LogSinkCapture sink;
    const bool found = GetLocalAddresses(addresses);
    EXPECT_EQ(found, !addresses.empty());
    // A machine with nothing but loopback is a valid place to run this test; the call then has to
    // return false and log the reason.
    if (!found)
    {
        EXPECT_TRUE(sink.Has("[Error - Sockets ] Socket error resolving local - got no response"));
    }
    for (const std::string& address : addresses)
    {
        EXPECT_TRUE(IsDottedAddress(address)) << address;
        // rfind with position 0 can match at the start alone, so 0 means the address begins with
        // "127.".
        EXPECT_NE(address.rfind("127.", 0), 0u) << address;
    }
}
