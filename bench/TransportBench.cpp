// Reliable messages between two transports on loopback, throughput and round-trip latency, with 0%
// and 5% of received datagrams lost, beside ENet doing the same work. Both are pumped by hand.
// The round trips are each timed on their one connection and also reported as p50 and p99.
// links: ZorNet enet
#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TransportPair.h"
#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Transport/LossReorderShim.h"
#include "ZorNet/Transport/Transport.h"
#include "ZorNet/Transport/TransportMessages.h"

namespace
{
// One throughput iteration carries 200 × 1,000 = 200,000 bytes of payload, for ZorNet and ENet
// alike, so the two results compare directly.
constexpr int kMessages = 200;
constexpr size_t kMessageSize = 1000;
constexpr size_t kPingSize = 32;

// The round trips of one run, each timed alone; p50 and p99 in microseconds become counters.
class RoundTripTimes
{
public:
    // The steady clock never jumps when the system time is set. Each Stop measures from the latest
    // Start, so the two must be called in pairs.
    void Start() { m_start = std::chrono::steady_clock::now(); }
    void Stop()
    {
        const auto elapsed = std::chrono::steady_clock::now() - m_start;
        m_samples.push_back(std::chrono::duration<double, std::micro>(elapsed).count());
    }
    // Call this once the timed loop is over: it sorts the samples in place, which At needs.
    // Without samples it sets no counters.
    void Report(benchmark::State& state)
    {
        if (m_samples.empty())
            return;
        std::sort(m_samples.begin(), m_samples.end());
        state.counters["p50_us"] = At(0.50);
        state.counters["p99_us"] = At(0.99);
    }

private:
    // Picks the nearest sample by rounding, without interpolating. With 101 sorted samples p50 is
    // index 50 and p99 index 99; with 10 samples p99 gives 0.99 × 9 + 0.5 = 9.41, so index 9, the
    // slowest. The samples must not be empty, as size() - 1 would wrap around.
    double At(double share) const
    {
        const size_t index = static_cast<size_t>(share * static_cast<double>(m_samples.size() - 1) + 0.5);
        return m_samples[std::min(index, m_samples.size() - 1)];
    }

    std::chrono::steady_clock::time_point m_start;
    std::vector<double> m_samples;
};

void ZorNetThroughput(benchmark::State& state)
{
    ZorNetPair pair(static_cast<uint32_t>(state.range(0)));
    if (!pair.connected)
    {
        state.SkipWithError("no connection");
        return;
    }
    for (auto _ : state)
    {
        // All the messages are queued before the first pump, so the transport's own queueing and
        // pacing are part of the time.
        for (int i = 0; i < kMessages; ++i)
            pair.Send(pair.a, pair.toB, kMessageSize);
        int received = 0;
        for (int i = 0; i < kMaxPumps && received < kMessages; ++i)
        {
            pair.Pump();
            // The lists are cleared after each count, otherwise the next pump would count the same
            // messages again. What reaches the sending side is not needed and is dropped, so that
            // it does not pile up.
            received += ZorNetPair::Count(pair.fromB, ZorNet::MessageIncomingData::GetTypeInfo());
            pair.fromB.clear();
            pair.fromA.clear();
        }
        if (received < kMessages)
            state.SkipWithError("messages lost");
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    // Only the payload is counted; headers, acknowledgements and messages sent again are left out.
    state.SetBytesProcessed(state.iterations() * kMessages * kMessageSize);
}

void ZorNetRoundTrip(benchmark::State& state)
{
    ZorNetPair pair(static_cast<uint32_t>(state.range(0)));
    if (!pair.connected)
    {
        state.SkipWithError("no connection");
        return;
    }
    RoundTripTimes times;
    for (auto _ : state)
    {
        times.Start();
        if (!pair.RoundTrip(kPingSize))
            state.SkipWithError("no answer");
        times.Stop();
    }
    times.Report(state);
}

// ENet: two hosts on loopback; received datagrams are lost through the intercept hook.
uint32_t g_enetLossPercent = 0;
// The seed must not be zero, because the xorshift in DropSome would then give zero for ever. The
// state runs on from one benchmark to the next.
uint32_t g_enetRandom = 7;

// ENet calls this for each datagram received; 1 means it was dealt with here, so ENet ignores it,
// and 0 lets it through. From the seed 7 the first value is 1,892,583, whose remainder 83 is not
// below 5, so that datagram is kept. With a loss of 0 nothing is dropped.
int DropSome(ENetHost*, ENetEvent*)
{
    g_enetRandom ^= g_enetRandom << 13;
    g_enetRandom ^= g_enetRandom >> 17;
    g_enetRandom ^= g_enetRandom << 5;
    return g_enetRandom % 100 < g_enetLossPercent ? 1 : 0;
}

struct EnetPair
{
    explicit EnetPair(uint32_t lossPercent)
    {
        enet_initialize();
        // No loss applies while the connection is made; the wanted share is set at the end, once
        // the handshake loop is over.
        g_enetLossPercent = 0;
        ENetAddress address{};
        address.host = ENET_HOST_ANY;
        // Port 0 lets the system choose a free one; the client reads the chosen port from the
        // server's address below.
        address.port = 0;
        server = enet_host_create(&address, 4, 1, 0, 0);
        client = enet_host_create(nullptr, 1, 1, 0, 0);
        if (!server || !client)
            return;
        // Both hosts drop what they receive, so acknowledgements are lost as well as data.
        server->intercept = DropSome;
        client->intercept = DropSome;
        ENetAddress target{};
        enet_address_set_host(&target, "127.0.0.1");
        target.port = server->address.port;
        toServer = enet_host_connect(client, &target, 1, 0);
        // Both ends have to finish: the client sees its connect event, and the server's event
        // delivers the peer through which it can answer. If the pumps run out, one of them stays
        // unset and the benchmarks skip.
        for (int i = 0; i < kMaxPumps && (!toClient || !connected); ++i)
        {
            ENetEvent event;
            while (enet_host_service(client, &event, 0) > 0)
                connected = connected || event.type == ENET_EVENT_TYPE_CONNECT;
            while (enet_host_service(server, &event, 0) > 0)
            {
                if (event.type == ENET_EVENT_TYPE_CONNECT)
                    toClient = event.peer;
            }
        }
        g_enetLossPercent = lossPercent;
    }
    // The constructor can return early with a host missing, hence the checks. Destroying a host
    // frees its peers too, so the peer pointers need no release, and the library is shut down
    // last.
    ~EnetPair()
    {
        g_enetLossPercent = 0;
        if (client)
            enet_host_destroy(client);
        if (server)
            enet_host_destroy(server);
        enet_deinitialize();
    }
    // Services both hosts once; counts data that arrived at each.
    void Pump(int& atServer, int& atClient)
    {
        ENetEvent event;
        // A timeout of 0 returns at once when nothing is waiting. The counters are added to, not
        // reset, so the caller sets them to zero.
        while (enet_host_service(client, &event, 0) > 0)
        {
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
            {
                ++atClient;
                // A received packet belongs to the receiver, which has to destroy it.
                enet_packet_destroy(event.packet);
            }
        }
        while (enet_host_service(server, &event, 0) > 0)
        {
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
            {
                ++atServer;
                enet_packet_destroy(event.packet);
            }
        }
    }
    // ENet copies the bytes into the packet, so the local vector may go. Sending only queues the
    // packet; it leaves when the host is next serviced in Pump.
    static void Send(ENetPeer* peer, size_t size)
    {
        const std::vector<uint8_t> bytes(size, 0x5A);
        enet_peer_send(peer, 0, enet_packet_create(bytes.data(), size, ENET_PACKET_FLAG_RELIABLE));
    }

    ENetHost* server = nullptr;
    ENetHost* client = nullptr;
    ENetPeer* toServer = nullptr;
    ENetPeer* toClient = nullptr;
    bool connected = false;
};

void EnetThroughput(benchmark::State& state)
{
    EnetPair pair(static_cast<uint32_t>(state.range(0)));
    if (!pair.connected || !pair.toClient)
    {
        state.SkipWithError("no connection");
        return;
    }
    for (auto _ : state)
    {
        for (int i = 0; i < kMessages; ++i)
            EnetPair::Send(pair.toServer, kMessageSize);
        int atServer = 0, atClient = 0;
        // The loop stops as soon as the last message is in, so spare pumps are not timed.
        for (int i = 0; i < kMaxPumps && atServer < kMessages; ++i)
            pair.Pump(atServer, atClient);
        if (atServer < kMessages)
            state.SkipWithError("messages lost");
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.SetBytesProcessed(state.iterations() * kMessages * kMessageSize);
}

void EnetRoundTrip(benchmark::State& state)
{
    EnetPair pair(static_cast<uint32_t>(state.range(0)));
    if (!pair.connected || !pair.toClient)
    {
        state.SkipWithError("no connection");
        return;
    }
    RoundTripTimes times;
    for (auto _ : state)
    {
        times.Start();
        EnetPair::Send(pair.toServer, kPingSize);
        int atServer = 0, atClient = 0;
        bool echoed = false;
        for (int i = 0; i < kMaxPumps && atClient == 0; ++i)
        {
            pair.Pump(atServer, atClient);
            // The server answers once only, and the pumping goes on afterwards because the answer
            // leaves and arrives in later turns.
            if (!echoed && atServer > 0)
            {
                EnetPair::Send(pair.toClient, kPingSize);
                echoed = true;
            }
        }
        if (atClient == 0)
            state.SkipWithError("no answer");
        times.Stop();
    }
    times.Report(state);
}
} // namespace

// The argument is the loss in percent. Wall time is used so that any waiting before a lost message
// is sent again counts in full.
BENCHMARK(ZorNetThroughput)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EnetThroughput)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ZorNetRoundTrip)->Arg(0)->Arg(5)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(EnetRoundTrip)->Arg(0)->Arg(5)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
