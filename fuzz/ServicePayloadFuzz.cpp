// Fuzz target: any payload, as out-of-band data and as data over a connection, offered to the
// processors of a network node (the service header reader and the ping service).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Node/NetNode.h"
#include "ZorNet/Node/Service.h"
#include "ZorNet/Node/ServicePinger.h"
#include "ZorNet/Node/StageChain.h"
#include "ZorNet/Transport/TransportMessages.h"
#include "fuzz/FuzzSupport.h"

namespace
{
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    seeds.Add("ping", std::vector<uint8_t>{4, 0, 0x78, 0x56, 0x34, 0x12});
    seeds.Add("answer", std::vector<uint8_t>{4, 1, 0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0});
    seeds.Add("short_ping", std::vector<uint8_t>{4, 0, 1});
    seeds.Add("other_service", std::vector<uint8_t>{2, 9, 1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4});
}

const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ZorNet::NetNode node;
    static const bool registered = []
    {
        node.RegisterService(&node.GetPinger());
        return true;
    }();
    (void)registered;
    const uint32_t length = static_cast<uint32_t>(size);
    const ZorNet::Endpoint from = ZorNet::Endpoint::Loopback(16999);
    ZorNet::MessageIncomingOfflineData offline(from,
                                               std::make_unique<ZorNet::Buffer>(data, length, true, true));
    ZorNet::MessageIncomingData connected(from, 7,
                                          std::make_unique<ZorNet::Buffer>(data, length, true, true));
    for (ZorNet::Message* message :
         {static_cast<ZorNet::Message*>(&offline), static_cast<ZorNet::Message*>(&connected)})
    {
        node.GetPinger().OnMessage(*message);
        ZorNet::Buffer* body = nullptr;
        uint8_t code = 0;
        for (uint8_t id : {ZorNet::ServiceIdConnectivity, ZorNet::ServiceIdSession, ZorNet::ServiceIdPinger,
                           ZorNet::ServiceIdRelay})
            ZorNet::ReadServiceHeader(*message, id, body, code);
    }
    // The node is never started: answers wait in the chain; drop them.
    node.GetStageChain().GetDownwardInput().clear();
    return 0;
}
