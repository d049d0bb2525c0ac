// Fuzz target: any payload, from the connectivity server's endpoint and from a stranger, as data
// over a connection and out of band, offered to the connectivity client and to the relay stage.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ZorNet/Connectivity/ClientConnectivity.h"
#include "ZorNet/Connectivity/ConnectivityTarget.h"
#include "ZorNet/Connectivity/RelayClient.h"
#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Node/NetNode.h"
#include "ZorNet/Node/StageChain.h"
#include "ZorNet/Transport/TransportMessages.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ServicePayloadSeed.h"

namespace
{
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    const ZorNet::Endpoint peer("127.0.0.1", 16999, false);
    ZorNet::Buffer target;
    ZorNet::ConnectivityTarget record;
    record.m_idNode = 77;
    record.m_endpointExternalAddress = peer;
    record.m_vecInternalAddresses = {peer};
    record.Write(target);
    target.WriteU8(1);
    seeds.Add("target", Fuzz::ServicePayload(2, 8, target));
    ZorNet::Buffer resolution;
    resolution.WriteString("lobby");
    resolution.WriteU8(1);
    resolution.WriteU64(77);
    seeds.Add("resolution", Fuzz::ServicePayload(2, 14, resolution));
    ZorNet::Buffer nodes;
    nodes.WriteU32(1);
    nodes.WriteU64(77);
    peer.Write(&nodes);
    seeds.Add("nodes", Fuzz::ServicePayload(2, 7, nodes));
    ZorNet::Buffer connect;
    peer.Write(&connect);
    seeds.Add("connect", Fuzz::ServicePayload(2, 16, connect));
    ZorNet::Buffer opened;
    opened.WriteU64(77);
    opened.WriteU8(0);
    peer.Write(&opened);
    seeds.Add("relay_opened", Fuzz::ServicePayload(6, 1, opened));
    ZorNet::Buffer relayed;
    peer.Write(&relayed);
    relayed.WriteString("data");
    seeds.Add("relay_data", Fuzz::ServicePayload(6, 2, relayed));
    ZorNet::Buffer closed;
    closed.WriteU64(77);
    peer.Write(&closed);
    seeds.Add("relay_closed", Fuzz::ServicePayload(6, 4, closed));
}

const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The processors outlive the node, whose end unregisters them.
    static ZorNet::ClientConnectivity client;
    static ZorNet::RelayClient relay;
    static ZorNet::NetNode node;
    static const bool registered = []
    {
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
        ZorNet::MessageIncomingOfflineData offline(
            from, std::make_unique<ZorNet::Buffer>(data, length, true, true));
        client.OnMessage(offline);
        ZorNet::MessageIncomingData connected(from, 7,
                                              std::make_unique<ZorNet::Buffer>(data, length, true, true));
        client.OnMessage(connected);
        relay.GetStage().HandleUp(std::make_unique<ZorNet::MessageIncomingData>(
            from, 7, std::make_unique<ZorNet::Buffer>(data, length, true, true)));
    }
    client.Update();
    // The node is never started: sends wait in the chain, and the tasks the payloads start are
    // ended so that state does not grow from one input to the next.
    relay.GetStage().GetUpwardOutput().clear();
    node.GetStageChain().GetDownwardInput().clear();
    client.Clear();
    return 0;
}
