// Fuzz target: any session payload, from a member and from a stranger, over a connection and out
// of band, offered to a hosting session manager and to the shared delivery of session data.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Node/NetNode.h"
#include "ZorNet/Node/StageChain.h"
#include "ZorNet/Session/P2PSessionManagerHost.h"
#include "ZorNet/Transport/TransportMessages.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ServicePayloadSeed.h"

namespace
{
const ZorNet::Endpoint kMember = ZorNet::Endpoint::Loopback(17000);

void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    ZorNet::SessionMember joiner;
    joiner.m_host = true;
    joiner.m_local = true;
    joiner.m_name = "Player";
    ZorNet::Buffer join;
    joiner.Write(&join);
    seeds.Add("join", Fuzz::ServicePayload(3, 2, join));
    ZorNet::Buffer state;
    state.WriteU32(2);
    state.WriteU64(1);
    state.WriteU64(7);
    seeds.Add("connection_state", Fuzz::ServicePayload(3, 5, state));
    ZorNet::Buffer block;
    block.WriteString("turn");
    seeds.Add("data", Fuzz::ServicePayload(3, 8, block));
    seeds.Add("to_all", Fuzz::ServicePayload(3, 10, block));
    ZorNet::Buffer toMember;
    toMember.WriteU8(2);
    toMember.WriteString("turn");
    seeds.Add("to_member", Fuzz::ServicePayload(3, 9, toMember));
    seeds.Add("relayed", Fuzz::ServicePayload(3, 11, toMember));
    seeds.Add("enumerate", Fuzz::ServicePayload(3, 0, ZorNet::Buffer()));
}

const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The manager outlives the node, whose end unregisters it.
    static ZorNet::P2PSessionManagerHost host;
    static ZorNet::NetNode node;
    static const bool registered = []
    {
        node.RegisterService(&host);
        return true;
    }();
    (void)registered;
    host.OpenSession(false);
    host.OpenSession(true);
    ZorNet::SessionMember member;
    member.m_memberId = 2;
    member.m_nodeId = 7;
    member.m_endpoint = kMember;
    member.m_state = ZorNet::SessionMember::StateCreated;
    host.AddMember(member);
    const uint32_t length = static_cast<uint32_t>(size);
    for (uint16_t port : {uint16_t(17000), uint16_t(17001)})
    {
        const ZorNet::Endpoint from = ZorNet::Endpoint::Loopback(port);
        ZorNet::MessageIncomingData connected(from, 7,
                                              std::make_unique<ZorNet::Buffer>(data, length, true, true));
        host.OnMessage(connected);
        ZorNet::MessageIncomingOfflineData offline(
            from, std::make_unique<ZorNet::Buffer>(data, length, true, true));
        host.OnMessage(offline);
    }
    host.OnTick();
    // The node is never started: sends wait in the chain and posts in the output; both are dropped.
    host.GetOutput().clear();
    node.GetStageChain().GetDownwardInput().clear();
    return 0;
}
