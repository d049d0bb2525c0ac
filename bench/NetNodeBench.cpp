// Round trips of 64-byte reliable payloads between two network nodes on loopback, beside two
// bare transports doing the same; the ratio is what the node's chain and dispatch cost. Both
// are pumped by hand, without the transport thread.
// links: ZorNet
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchOwner.h"
#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Node/NetNode.h"
#include "ZorNet/Transport/Transport.h"
#include "ZorNet/Transport/TransportMessages.h"

namespace
{
// Bounces one payload at a time between two ends on loopback, once through nodes and once through
// bare transports. NodePair and TransportPair do the same job for their layer: the constructor
// starts both ends, connects a to b and pumps until a sees the acceptance. The two round trip
// functions check the connected flag first, then send from a to b, wait, and send back. Since the
// waiting loops do the pumping, both ends have to be served in them, not just the one expecting
// data.
constexpr uint32_t kPayloadSize = 64;
// Each wait is bounded: a benchmark that stalls stops instead of hanging.
constexpr int kMaxPumps = 2000000;

bool IsData(const ZorNet::Message* message)
{
    return ZorNet::IsA(message, ZorNet::MessageIncomingData::GetTypeInfo());
}

struct NodePair
{
    NodePair()
    {
        for (ZorNet::NetNode* node : {&a, &b})
        {
            // Threading is switched off before Start, as the loops below do the pumping
            // themselves.
            node->SetThreaded(false);
            node->SetLocalAddresses({"127.0.0.1"});
            node->Start(0);
        }
        // The nodes start on port 0, so the port actually bound has to be read back before an
        // address can be built.
        toB = ZorNet::Endpoint::Loopback(b.GetTransport()->GetLocalPort());
        toA = ZorNet::Endpoint::Loopback(a.GetTransport()->GetLocalPort());
        a.GetTransport()->Connect(toB);
        for (int i = 0; i < kMaxPumps && !connected; ++i)
        {
            // Nothing b reports is needed, but taking its messages is what keeps b running while a
            // waits for its acceptance.
            while (auto message = b.NextMessage())
            {
            }
            // The queue is drained to the end even after the acceptance turns up, and the flag
            // stays set once it is true.
            while (auto message = a.NextMessage())
                connected =
                    connected || ZorNet::IsA(message.get(), ZorNet::MessageConnectionAccepted::GetTypeInfo());
        }
    }
    // Pumps both nodes until the receiver has a data message.
    static bool Await(ZorNet::NetNode& receiver, ZorNet::NetNode& other)
    {
        for (int i = 0; i < kMaxPumps; ++i)
        {
            // Anything the other side receives is dropped. That loses no payload as long as a
            // single one is in flight, which the round trip keeps to.
            while (auto message = other.NextMessage())
            {
            }
            while (auto message = receiver.NextMessage())
            {
                if (IsData(message.get()))
                    return true;
            }
        }
        // Reached only when the pump limit runs out; the caller then reports an error and ends its
        // loop.
        return false;
    }

    ZorNet::NetNode a, b;
    ZorNet::Endpoint toA, toB;
    bool connected = false;
};

struct TransportPair
{
    TransportPair()
    {
        a.Init(&ownerA, 0, false);
        b.Init(&ownerB, 0, false);
        a.SetLocalAddresses({"127.0.0.1"});
        b.SetLocalAddresses({"127.0.0.1"});
        toB = ZorNet::Endpoint::Loopback(b.GetLocalPort());
        toA = ZorNet::Endpoint::Loopback(a.GetLocalPort());
        a.Connect(toB);
        std::vector<std::unique_ptr<ZorNet::Message>> messages;
        for (int i = 0; i < kMaxPumps && !connected; ++i)
        {
            a.Update();
            b.Update();
            // The one vector serves both ends, so it is emptied before each take; otherwise
            // messages of b would be examined as if a had received them.
            messages.clear();
            b.TakeMessages(messages);
            messages.clear();
            a.TakeMessages(messages);
            for (const auto& message : messages)
                connected =
                    connected || ZorNet::IsA(message.get(), ZorNet::MessageConnectionAccepted::GetTypeInfo());
        }
    }
    // Sends like the node does (a copy of the bytes, then one update of the sender).
    static void Send(ZorNet::Transport& from, const ZorNet::Endpoint& to, const std::vector<uint8_t>& bytes)
    {
        ZorNet::Buffer payload(bytes.data(), static_cast<uint32_t>(bytes.size()), true, true);
        from.Send(to, payload, true, 0, 0.0f, "");
        from.Update();
    }
    // The other end is updated first so its pending work can go out before the receiver looks.
    // Returning on the first data message discards the rest of that batch, which is harmless with
    // one payload in flight.
    static bool Await(ZorNet::Transport& receiver, ZorNet::Transport& other)
    {
        std::vector<std::unique_ptr<ZorNet::Message>> messages;
        for (int i = 0; i < kMaxPumps; ++i)
        {
            other.Update();
            messages.clear();
            other.TakeMessages(messages);
            receiver.Update();
            messages.clear();
            receiver.TakeMessages(messages);
            for (const auto& message : messages)
            {
                if (IsData(message.get()))
                    return true;
            }
        }
        return false;
    }

    // Declared ahead of the transports, which are given their addresses, so that the owners are
    // destroyed after them.
    BenchOwner ownerA{1}, ownerB{2};
    ZorNet::Transport a, b;
    ZorNet::Endpoint toA, toB;
    bool connected = false;
};

void NodeRoundTrip(benchmark::State& state)
{
    NodePair pair;
    if (!pair.connected)
    {
        state.SkipWithError("no connection");
        return;
    }
    const std::vector<uint8_t> bytes(kPayloadSize, 0x5A);
    for (auto _ : state)
    {
        pair.a.Send(pair.toB, bytes.data(), kPayloadSize);
        if (!NodePair::Await(pair.b, pair.a))
        {
            // SkipWithError doesn't leave the loop by itself, hence the break.
            state.SkipWithError("no data");
            break;
        }
        pair.b.Send(pair.toA, bytes.data(), kPayloadSize);
        if (!NodePair::Await(pair.a, pair.b))
        {
            state.SkipWithError("no answer");
            break;
        }
    }
}

void TransportRoundTrip(benchmark::State& state)
{
    TransportPair pair;
    if (!pair.connected)
    {
        state.SkipWithError("no connection");
        return;
    }
    const std::vector<uint8_t> bytes(kPayloadSize, 0x5A);
    for (auto _ : state)
    {
        TransportPair::Send(pair.a, pair.toB, bytes);
        if (!TransportPair::Await(pair.b, pair.a))
        {
            state.SkipWithError("no data");
            break;
        }
        TransportPair::Send(pair.b, pair.toA, bytes);
        if (!TransportPair::Await(pair.a, pair.b))
        {
            state.SkipWithError("no answer");
            break;
        }
    }
}
} // namespace

// Rates are taken from wall clock time, because a round trip includes waiting that processor time
// would not show.
BENCHMARK(NodeRoundTrip)->UseRealTime();
BENCHMARK(TransportRoundTrip)->UseRealTime();
BENCHMARK_MAIN();
