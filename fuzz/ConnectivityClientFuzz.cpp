// Fuzz target: any payload, from the connectivity server's endpoint and from a stranger, as data
// over a connection and out of band, offered to the connectivity client and to the relay stage.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "ZorNet/Buffer.h"
#include "ZorNet/ClientConnectivity.h"
#include "ZorNet/NetNode.h"
#include "ZorNet/RelayClient.h"
#include "ZorNet/StageChain.h"
#include "ZorNet/TransportMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ZorNet::NetNode node;
    static ZorNet::ClientConnectivity client;
    static ZorNet::RelayClient relay;
    static const bool registered = [] {
        client.SetServerEndpoint(ZorNet::Endpoint::Loopback(16998));
        node.RegisterService(&client);
        node.RegisterService(&relay);
        relay.RequestRelay(77, ZorNet::Endpoint::Loopback(16998));
        return true;
    }();
    (void)registered;
    const uint32_t length = static_cast<uint32_t>(size);
    for (uint16_t port : {uint16_t(16998), uint16_t(17000)})
    {
        const ZorNet::Endpoint from = ZorNet::Endpoint::Loopback(port);
        ZorNet::MessageIncomingOfflineData offline(from, std::make_unique<ZorNet::Buffer>(data, length, true, true));
        client.OnMessage(offline);
        ZorNet::MessageIncomingData connected(from, 7, std::make_unique<ZorNet::Buffer>(data, length, true, true));
        client.OnMessage(connected);
        relay.GetStage().HandleUp(
            std::make_unique<ZorNet::MessageIncomingData>(from, 7, std::make_unique<ZorNet::Buffer>(data, length, true, true)));
    }
    client.Update();
    // The node is never started: sends wait in the chain, and the tasks the payloads start are
    // ended so that state does not grow from one input to the next.
    relay.GetStage().GetUpwardOutput().clear();
    node.GetStageChain().GetDownwardInput().clear();
    client.Clear();
    return 0;
}
