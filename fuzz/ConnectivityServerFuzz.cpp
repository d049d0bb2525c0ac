// Fuzz target: any payload a node sends the connectivity and relay server, as data over a
// connection and out of band, offered to the server with the relay on.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ConnectivityServer.h"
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
    ZorNet::Buffer byNode;
    byNode.WriteU64(77);
    byNode.WriteU8(1);
    seeds.Add("connect_node", Fuzz::ServicePayload(2, 0, byNode));
    ZorNet::Buffer byEndpoint;
    peer.Write(&byEndpoint);
    byEndpoint.WriteU8(1);
    seeds.Add("connect_endpoint", Fuzz::ServicePayload(2, 1, byEndpoint));
    ZorNet::Buffer alias;
    alias.WriteU8(0);
    alias.WriteString("lobby");
    seeds.Add("alias", Fuzz::ServicePayload(2, 11, alias));
    ZorNet::Buffer resolve;
    resolve.WriteString("lobby");
    seeds.Add("resolve", Fuzz::ServicePayload(2, 13, resolve));
    ZorNet::Buffer callback;
    callback.WriteU64(77);
    callback.WriteU16(16999);
    seeds.Add("callback", Fuzz::ServicePayload(2, 15, callback));
    ZorNet::Buffer open;
    open.WriteU64(77);
    seeds.Add("relay_open", Fuzz::ServicePayload(6, 0, open));
    ZorNet::Buffer data;
    data.WriteU64(77);
    data.WriteString("data");
    seeds.Add("relay_data", Fuzz::ServicePayload(6, 2, data));
    seeds.Add("relay_close", Fuzz::ServicePayload(6, 3, open));
}

const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The server outlives the node, whose end unregisters it.
    static ConnectivityServer server(ZorNet::Endpoint::Loopback(16998), true);
    static ZorNet::NetNode node;
    static const bool registered = []
    {
        node.RegisterService(&server);
        return true;
    }();
    (void)registered;
    const uint32_t length = static_cast<uint32_t>(size);
    const ZorNet::Endpoint from = ZorNet::Endpoint::Loopback(17000);
    ZorNet::MessageIncomingData connected(from, 7,
                                          std::make_unique<ZorNet::Buffer>(data, length, true, true));
    server.OnMessage(connected);
    ZorNet::MessageIncomingOfflineData offline(from,
                                               std::make_unique<ZorNet::Buffer>(data, length, true, true));
    server.OnMessage(offline);
    // The node is never started: answers wait in the chain and are dropped here.
    node.GetStageChain().GetDownwardInput().clear();
    return 0;
}
