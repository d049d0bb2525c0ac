/*
 * Exercises the UDP socket alone over loopback: binding, sending, receiving and closing. Sends go
 * out at once, while arrivals become visible when a pump moves them from the system's queue to the
 * received list. The tests then copy the texts out and hand the datagrams back to the shared pool.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ZorNet/LogSinkCapture.h"
#include "ZorNet/Transport/UdpSocket.h"

using namespace ZorNet;

namespace
{
// Pumps until at least count datagrams are waiting or a second has passed.
void PumpFor(UdpSocket& socket, size_t count)
{
    // Loopback delivery isn't instant, so it polls about once a millisecond. It returns quietly on
    // a timeout, leaving the caller's comparison to fail.
    for (int i = 0; i < 1000 && socket.GetReceived().size() < count; ++i)
    {
        socket.Pump();
        if (socket.GetReceived().size() < count)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Empties the received list. When a sender is asked for, it gets the endpoint of the last
// datagram, and stays unchanged if there was none.
std::vector<std::string> TakeTexts(UdpSocket& socket, Endpoint* lastSender = nullptr)
{
    std::vector<std::string> texts;
    for (Datagram* datagram : socket.GetReceived())
    {
        texts.emplace_back(reinterpret_cast<const char*>(datagram->GetBytes()), datagram->GetLength());
        if (lastSender)
            *lastSender = datagram->m_endpoint;
        // The text was copied above, because the bytes must not be read once the datagram is back
        // in the pool. The list is cleared afterwards, as it would otherwise keep pointers to
        // released datagrams.
        Datagram::Pool::Get().Release(datagram);
    }
    socket.GetReceived().clear();
    return texts;
}
} // namespace

TEST(UdpSocket, OpensOnAChosenPortAndRefusesABoundOne)
{
    UdpSocket first;
    ASSERT_TRUE(first.Open(0));
    EXPECT_TRUE(first.IsOpen());
    EXPECT_NE(first.GetLocalPort(), 0u);

    LogSinkCapture sink;
    UdpSocket second;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(second.Open(first.GetLocalPort()));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(out, "Socket error :" + std::to_string(EADDRINUSE) + "\n");
    ASSERT_EQ(sink.Lines().size(), 1u);
    // Searching backwards from position 0 tests for a prefix. The descriptor number that follows
    // varies between runs and is left out.
    EXPECT_EQ(sink.Lines()[0].rfind("[Error - Sockets ] Udp - bind - Socket error :" +
                                        std::to_string(EADDRINUSE) + " - Descriptor :",
                                    0),
              0u)
        << sink.Lines()[0];
}

TEST(UdpSocket, ExchangesDatagramsThroughThePump)
{
    UdpSocket a, b;
    ASSERT_TRUE(a.Open(0));
    ASSERT_TRUE(b.Open(0));
    const Endpoint toB = Endpoint::Loopback(b.GetLocalPort());
    ASSERT_TRUE(a.Send(toB, "one", 3));
    ASSERT_TRUE(a.Send(toB, "", 0)) << "an empty datagram is sent";
    ASSERT_TRUE(a.Send(toB, "two", 3));
    // Waits for two datagrams though three were sent, since the empty one isn't listed and a third
    // would never come.
    PumpFor(b, 2);
    Endpoint sender;
    EXPECT_EQ(TakeTexts(b, &sender), (std::vector<std::string>{"one", "two"})) << "the empty one is ignored";
    EXPECT_EQ(sender.GetAddress(), "127.0.0.1");
    EXPECT_EQ(sender.GetPort(), a.GetLocalPort());

    // A pump with nothing waiting leaves the list empty.
    b.Pump();
    EXPECT_TRUE(b.GetReceived().empty());
}

TEST(UdpSocket, OversizeDatagramsAreDiscardedAndThePumpGoesOn)
{
    LogSinkCapture sink;
    UdpSocket a, b;
    ASSERT_TRUE(a.Open(0));
    ASSERT_TRUE(b.Open(0));
    const Endpoint toB = Endpoint::Loopback(b.GetLocalPort());
    const std::string fits(1200, 'f');
    const std::string oversize(1201, 'o');
    // The sender accepts 1201 bytes; the limit of 1200 applies on receipt. The two oversize
    // datagrams come first, so a pump that stopped at an error would miss the good ones behind
    // them.
    ASSERT_TRUE(a.Send(toB, oversize.data(), 1201));
    ASSERT_TRUE(a.Send(toB, oversize.data(), 1201));
    ASSERT_TRUE(a.Send(toB, fits.data(), 1200));
    ASSERT_TRUE(a.Send(toB, "next", 4));
    // Wait until all four are queued, then one pump must take both good ones.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A single call on purpose: repeated pumping would hide a pump that ends at the first bad
    // datagram.
    b.Pump();
    EXPECT_EQ(TakeTexts(b), (std::vector<std::string>{fits, "next"}));
    EXPECT_EQ(sink.Count("[Error - Sockets ] Socket error :" + std::to_string(EMSGSIZE)), 2u);
}

TEST(UdpSocket, ClosedSocketRefusesAndSendToAClosedPortIsNoError)
{
    UdpSocket a;
    ASSERT_TRUE(a.Open(0));
    uint16_t closedPort = 0;
    {
        // The inner scope destroys the socket and frees its port, giving a number that was valid a
        // moment ago but has no listener.
        UdpSocket gone;
        ASSERT_TRUE(gone.Open(0));
        closedPort = gone.GetLocalPort();
    }
    EXPECT_TRUE(a.Send(Endpoint::Loopback(closedPort), "x", 1));
    // Gives the system time to send back its notice that the port is unreachable. The pump must
    // then add nothing to the list.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    a.Pump();
    EXPECT_TRUE(a.GetReceived().empty());
    a.Close();
    EXPECT_FALSE(a.IsOpen());
    EXPECT_FALSE(a.Send(Endpoint::Loopback(closedPort), "x", 1));
}
