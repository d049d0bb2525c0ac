// Session data round trips between a hosting and a joined session facade on loopback (the host
// sends to member 2, which answers member 1), beside two bare transports doing the same. Nodes
// run unthreaded and are pumped by hand.
// links: ZorNet
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "TransportPair.h"
#include "ZorNet/Node/NetNode.h"
#include "ZorNet/Session/P2PSessionManagerFacade.h"
#include "ZorNet/Session/P2PSessionManagerPeer.h"
#include "ZorNet/Session/SessionMessages.h"

namespace
{
constexpr size_t kPingSize = 32;

struct SessionPair
{
    SessionPair()
    {
        for (ZorNet::P2PSessionManagerFacade* facade : {&host, &peer})
        {
            facade->GetNode().SetThreaded(false);
            facade->GetNode().SetLocalAddresses({"127.0.0.1"});
        }
        if (!host.HostDirectly("Host", 0))
            return;
        const ZorNet::Endpoint at = ZorNet::Endpoint::Loopback(host.GetNode().GetTransport()->GetLocalPort());
        if (!peer.JoinEndpoint("Peer", at, 0))
            return;
        for (int i = 0; i < kMaxPumps && !joined; ++i)
        {
            Drain(host);
            joined = Drain(peer) == 0 &&
                     peer.GetPeerManager().GetState() == ZorNet::P2PSessionManager::StateInSession;
        }
    }
    // Polls every message; the count of session data among them.
    static int Drain(ZorNet::P2PSessionManagerFacade& facade)
    {
        int data = 0;
        while (auto message = facade.Poll())
            data += ZorNet::IsA(message.get(), ZorNet::MessageSessionData::GetTypeInfo()) ? 1 : 0;
        return data;
    }
    bool RoundTrip(const ZorNet::Buffer& packet)
    {
        host.GetCurrentManager().SendSessionData(2, packet, false);
        bool echoed = false;
        for (int i = 0; i < kMaxPumps; ++i)
        {
            // The peer is pumped after its answer too: its node sends only when polled.
            if (Drain(peer) > 0 && !echoed)
            {
                peer.GetCurrentManager().SendSessionData(1, packet, false);
                echoed = true;
            }
            if (Drain(host) > 0)
                return true;
        }
        return false;
    }

    ZorNet::P2PSessionManagerFacade host;
    ZorNet::P2PSessionManagerFacade peer;
    bool joined = false;
};

void SessionRoundTrip(benchmark::State& state)
{
    SessionPair pair;
    if (!pair.joined)
    {
        state.SkipWithError("no session");
        return;
    }
    const std::vector<uint8_t> bytes(kPingSize, 0x5A);
    const ZorNet::Buffer packet(bytes.data(), kPingSize, true, true);
    for (auto _ : state)
    {
        if (!pair.RoundTrip(packet))
            state.SkipWithError("no answer");
    }
}

void TransportRoundTrip(benchmark::State& state)
{
    ZorNetPair pair(0);
    if (!pair.connected)
    {
        state.SkipWithError("no connection");
        return;
    }
    for (auto _ : state)
    {
        if (!pair.RoundTrip(kPingSize))
            state.SkipWithError("no answer");
    }
}
} // namespace

BENCHMARK(SessionRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(TransportRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
