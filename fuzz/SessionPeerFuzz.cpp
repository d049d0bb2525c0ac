// Fuzz target: any session payload offered to a joining peer's task while it waits for the
// host's answer (join response, members to connect), and to a peer in a session, from the host,
// from another member and from a stranger, over a connection and out of band.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Node/NetNode.h"
#include "ZorNet/Node/StageChain.h"
#include "ZorNet/Session/P2PSessionManagerPeer.h"
#include "ZorNet/Transport/RemoteNode.h"
#include "ZorNet/Transport/TransportMessages.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ServicePayloadSeed.h"

namespace
{
const ZorNet::Endpoint kHost = ZorNet::Endpoint::Loopback(17000);
const ZorNet::Endpoint kOther = ZorNet::Endpoint::Loopback(17001);
constexpr uint64_t kHostNode = 5;
constexpr uint64_t kOtherNode = 7;

ZorNet::SessionMember Member(uint32_t id, uint64_t nodeId, const ZorNet::Endpoint& endpoint, bool host)
{
    ZorNet::SessionMember member;
    member.m_memberId = id;
    member.m_nodeId = nodeId;
    member.m_endpoint = endpoint;
    member.m_host = host;
    member.m_state = ZorNet::SessionMember::StateCreated;
    member.m_name = "Player";
    return member;
}

void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    ZorNet::Buffer accepted;
    accepted.WriteU8(0);
    accepted.WriteU8(2);
    accepted.WriteU32(2);
    Member(1, kHostNode, kHost, true).Write(&accepted);
    Member(2, 9, ZorNet::Endpoint(), false).Write(&accepted);
    seeds.Add("join_response", Fuzz::ServicePayload(3, 3, accepted));
    ZorNet::Buffer connect;
    connect.WriteU32(1);
    connect.WriteU64(kOtherNode);
    kOther.Write(&connect);
    seeds.Add("members_to_connect", Fuzz::ServicePayload(3, 4, connect));
    ZorNet::Buffer create;
    Member(4, 11, kOther, false).Write(&create);
    seeds.Add("create_member", Fuzz::ServicePayload(3, 6, create));
    ZorNet::Buffer destroy;
    destroy.WriteU32(3);
    seeds.Add("destroy_member", Fuzz::ServicePayload(3, 7, destroy));
    ZorNet::Buffer relayed;
    relayed.WriteU8(3);
    relayed.WriteString("turn");
    seeds.Add("relayed", Fuzz::ServicePayload(3, 11, relayed));
}

const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);

void Offer(ZorNet::P2PSessionManagerPeer& peer, const ZorNet::Endpoint& from, uint64_t nodeId,
           const uint8_t* data, uint32_t length)
{
    ZorNet::MessageIncomingData connected(from, nodeId,
                                          std::make_unique<ZorNet::Buffer>(data, length, true, true));
    peer.OnMessage(connected);
    ZorNet::MessageIncomingOfflineData offline(from,
                                               std::make_unique<ZorNet::Buffer>(data, length, true, true));
    peer.OnMessage(offline);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The manager outlives the node, whose end unregisters it.
    static ZorNet::P2PSessionManagerPeer peer;
    static ZorNet::NetNode node;
    static const bool registered = []
    {
        node.RegisterService(&peer);
        return true;
    }();
    (void)registered;
    const uint32_t length = static_cast<uint32_t>(size);

    // A join waiting for the host's answer.
    peer.Clear();
    peer.ClearMembers();
    peer.SetState(ZorNet::P2PSessionManager::StateOffline);
    peer.JoinByEndpoint(kHost);
    ZorNet::RemoteNode host;
    host.m_activeEndpoint = kHost;
    host.m_nodeId = kHostNode;
    ZorNet::MessageConnectionAccepted accepted(host);
    peer.OnMessage(accepted);
    Offer(peer, kHost, kHostNode, data, length);
    peer.TaskManager::Update();

    // A session of three members, the local one included.
    peer.Clear();
    peer.ClearMembers();
    peer.SetState(ZorNet::P2PSessionManager::StateInSession);
    peer.AddMember(Member(1, kHostNode, kHost, true));
    peer.AddMember(Member(2, node.GetNodeId(), ZorNet::Endpoint(), false));
    peer.AddMember(Member(3, kOtherNode, kOther, false));
    peer.SetHost(Member(1, kHostNode, kHost, true));
    Offer(peer, kHost, kHostNode, data, length);
    Offer(peer, kOther, kOtherNode, data, length);
    Offer(peer, ZorNet::Endpoint::Loopback(17002), 13, data, length);
    peer.OnTick();
    // The node is never started: sends wait in the chain and posts in the output; both are dropped.
    peer.GetOutput().clear();
    node.GetStageChain().GetDownwardInput().clear();
    return 0;
}
