// Two ZorNet transports on loopback, connected, with a loss shim on each receiving side; pumped
// by hand. Each wait is bounded: a benchmark that stalls stops instead of hanging.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "BenchOwner.h"
#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Transport/LossReorderShim.h"
#include "ZorNet/Transport/Transport.h"
#include "ZorNet/Transport/TransportMessages.h"

constexpr int kMaxPumps = 2000000;

// Two connected transports with a loss shim on each receiving side.
struct ZorNetPair
{
    explicit ZorNetPair(uint32_t lossPercent) : shimA(lossPercent, 0, 3), shimB(lossPercent, 0, 5)
    {
        a.Init(&ownerA, 0, false);
        b.Init(&ownerB, 0, false);
        a.SetReceiveFilter(&shimA);
        b.SetReceiveFilter(&shimB);
        toB = ZorNet::Endpoint::Loopback(b.GetLocalPort());
        toA = ZorNet::Endpoint::Loopback(a.GetLocalPort());
        a.Connect(toB);
        for (int i = 0; i < kMaxPumps && !connected; ++i)
        {
            Pump();
            connected = Count(fromA, ZorNet::MessageConnectionAccepted::GetTypeInfo()) > 0;
        }
        fromA.clear();
        fromB.clear();
    }
    void Pump()
    {
        a.Update();
        b.Update();
        a.TakeMessages(fromA);
        b.TakeMessages(fromB);
    }
    static int Count(std::vector<std::unique_ptr<ZorNet::Message>>& messages,
                     const ZorNet::MessageTypeInfo& type)
    {
        int count = 0;
        for (const auto& message : messages)
            count += ZorNet::IsA(message.get(), type) ? 1 : 0;
        return count;
    }
    void Send(ZorNet::Transport& from, const ZorNet::Endpoint& to, size_t size)
    {
        ZorNet::Buffer payload;
        const std::vector<uint8_t> bytes(size, 0x5A);
        payload.Write(static_cast<uint32_t>(size), bytes.data());
        from.Send(to, payload, true, 0, 0.0f, "");
    }

    // a sends size bytes to b, which answers with as many; false when no answer came.
    bool RoundTrip(size_t size)
    {
        Send(a, toB, size);
        bool echoed = false;
        for (int i = 0; i < kMaxPumps; ++i)
        {
            Pump();
            if (!echoed && Count(fromB, ZorNet::MessageIncomingData::GetTypeInfo()) > 0)
            {
                Send(b, toA, size);
                echoed = true;
            }
            const bool answered = Count(fromA, ZorNet::MessageIncomingData::GetTypeInfo()) > 0;
            fromA.clear();
            fromB.clear();
            if (answered)
                return true;
        }
        return false;
    }

    BenchOwner ownerA{1}, ownerB{2};
    ZorNet::LossReorderShim shimA, shimB;
    ZorNet::Transport a, b;
    ZorNet::Endpoint toA, toB;
    std::vector<std::unique_ptr<ZorNet::Message>> fromA, fromB;
    bool connected = false;
};
