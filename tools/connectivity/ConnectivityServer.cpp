// The connectivity and relay server's answers, one log line for each code received and sent.
#include "ConnectivityServer.h"

#include <algorithm>
#include <vector>

#include "ZorNet/Connectivity/ClientConnectivity.h"
#include "ZorNet/Connectivity/ConnectivityTarget.h"
#include "ZorNet/Connectivity/RelayMessages.h"
#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Core/Logger.h"
#include "ZorNet/Node/NetNode.h"
#include "ZorNet/Node/Service.h"
#include "ZorNet/Transport/RemoteNode.h"
#include "ZorNet/Transport/TransportMessages.h"

using namespace ZorNet;

namespace
{
constexpr const char* kCategory = "Server";

// Each answer starts with these two bytes. The log lines show them as service/code, so "out 2/5"
// is service 2, code 5.
Buffer Payload(uint8_t service, uint8_t code)
{
    Buffer buffer;
    buffer.WriteU8(service);
    buffer.WriteU8(code);
    return buffer;
}

// Puts the smaller id first, so that 7 and 3 as well as 3 and 7 give (3, 7) and either end of a
// relay finds the same entry.
std::pair<uint64_t, uint64_t> PairOf(uint64_t a, uint64_t b)
{
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}
} // namespace

// Returns true only for data addressed to one of the two services answered here. Connections
// coming and going update the tables but return false, like everything else.
bool ConnectivityServer::OnMessage(Message& message)
{
    if (!IsA(&message, TransportMessage::GetTypeInfo()) || !m_pNode)
        return false;
    // The type check above is what makes this cast valid.
    auto& transport = static_cast<TransportMessage&>(message);
    if (IsA(&message, MessageIncomingConnection::GetTypeInfo()))
    {
        OnConnected(transport);
        return false;
    }
    if (IsA(&message, MessageConnectionLost::GetTypeInfo()) ||
        IsA(&message, MessageDisconnection::GetTypeInfo()))
    {
        OnGone(transport);
        return false;
    }
    // Requests come over a node's connection only; out-of-band data is left alone.
    if (!IsA(&message, MessageIncomingData::GetTypeInfo()))
        return false;
    Buffer* body = nullptr;
    uint8_t code = 0;
    if (ReadServiceHeader(message, ServiceIdConnectivity, body, code))
    {
        OnConnectivity(transport, code, *body);
        return true;
    }
    // With the relay switched off, relay messages return false like those of any unknown service.
    if (m_relay && ReadServiceHeader(message, ServiceIdRelay, body, code))
    {
        OnRelay(transport, code, *body);
        return true;
    }
    return false;
}

// Gives each node id a port of its own the first time it is asked for and the same one from then
// on. Nothing here removes an entry when a node goes, so CloseRelay can still name a node that has
// left.
Endpoint ConnectivityServer::RelayedEndpointOf(uint64_t nodeId)
{
    auto found = m_relayedPorts.find(nodeId);
    if (found == m_relayedPorts.end())
        found = m_relayedPorts.emplace(nodeId, m_nextRelayedPort++).first;
    return Endpoint(kRelayedAddress, found->second, false);
}

void ConnectivityServer::OnConnected(const TransportMessage& message)
{
    // The first connection to claim an id keeps it until OnGone removes it. A repeated message
    // from the same endpoint passes and just registers again.
    const auto known = m_nodes.find(message.GetNodeId());
    if (known != m_nodes.end() && known->second != message.GetEndpoint())
    {
        // Node ids are no secret: a second connection claiming a connected one is not that node.
        LogInfo(kCategory, "node %llu from %s claims the id of the node at %s: refused",
                static_cast<unsigned long long>(message.GetNodeId()),
                message.GetEndpoint().ToString().c_str(), known->second.ToString().c_str());
        m_pNode->Disconnect(message.GetEndpoint());
        return;
    }
    m_nodes[message.GetNodeId()] = message.GetEndpoint();
    std::vector<std::pair<uint64_t, Endpoint>> nodes;
    m_pNode->GetRemoteNodes(nodes);
    // Only the nodes' own connections (a refused one may not have ended yet).
    nodes.erase(std::remove_if(nodes.begin(), nodes.end(),
                               [this](const std::pair<uint64_t, Endpoint>& node)
                               {
                                   // A connection stays in the list only if its endpoint is the
                                   // one registered for its id.
                                   Endpoint at;
                                   return !EndpointOfNode(node.first, at) || at != node.second;
                               }),
                nodes.end());
    Buffer list = Payload(ServiceIdConnectivity, ClientConnectivity::CodeRegisteredNodes);
    // The count goes out ahead of the entries, so it is worked out in a pass of its own. Both
    // loops must skip the newcomer by the same test, or the count won't match what follows: three
    // nodes with the newcomer give a count of 2.
    uint32_t count = 0;
    for (const auto& node : nodes)
        count += node.second == message.GetEndpoint() ? 0 : 1;
    list.WriteU32(count);
    for (const auto& node : nodes)
    {
        if (node.second == message.GetEndpoint())
            continue;
        list.WriteU64(node.first);
        node.second.Write(&list);
    }
    LogInfo(kCategory, "node %llu connected from %s - out 7 (%u nodes)",
            static_cast<unsigned long long>(message.GetNodeId()), message.GetEndpoint().ToString().c_str(),
            count);
    Send(message.GetEndpoint(), list);
}

// Serves both a lost connection and a disconnection. If both arrive for one node, the second finds
// no entry and changes nothing.
void ConnectivityServer::OnGone(const TransportMessage& message)
{
    const uint64_t gone = message.GetNodeId();
    const auto known = m_nodes.find(gone);
    if (known == m_nodes.end() || known->second != message.GetEndpoint())
    {
        // A refused connection's end is not the end of the node it claimed to be.
        LogInfo(kCategory, "connection from %s claiming node %llu is gone",
                message.GetEndpoint().ToString().c_str(), static_cast<unsigned long long>(gone));
        return;
    }
    // Erased before the relays are closed, so from here on EndpointOfNode no longer finds the node
    // and nothing more is sent to it.
    m_nodes.erase(known);
    LogInfo(kCategory, "node %llu at %s is gone", static_cast<unsigned long long>(gone),
            message.GetEndpoint().ToString().c_str());
    // erase returns the next entry, which keeps the loop valid while it removes every alias of the
    // node.
    for (auto alias = m_aliases.begin(); alias != m_aliases.end();)
        alias = alias->second == gone ? m_aliases.erase(alias) : std::next(alias);
    // A copy, because CloseRelay erases from m_pairs, and that would invalidate an iterator over
    // the set itself.
    const std::set<std::pair<uint64_t, uint64_t>> pairs = m_pairs;
    for (const auto& pair : pairs)
    {
        // The node that left goes first, so that the notice reaches the one that stays: with the
        // pair (3, 7) and 7 gone this calls CloseRelay(7, 3).
        if (pair.first == gone || pair.second == gone)
            CloseRelay(gone, pair.first == gone ? pair.second : pair.first);
    }
}

// Each case returns once it is done. A break means that the payload couldn't be used and leads to
// the error log at the end, without an answer to the sender.
void ConnectivityServer::OnConnectivity(const TransportMessage& message, uint8_t code, Buffer& body)
{
    const Endpoint& from = message.GetEndpoint();
    LogInfo(kCategory, "in 2/%u from %s", code, from.ToString().c_str());
    switch (code)
    {
    case ClientConnectivity::CodeConnectToNode:
    {
        uint64_t nodeId = 0;
        uint8_t flag = 0;
        if (!body.ReadU64(nodeId) || !body.ReadU8(flag))
            break;
        Endpoint endpoint;
        // Only the lookup's result is passed on. ConnectPair answers for unknown nodes too, and
        // finds the endpoint again by itself.
        ConnectPair(message, ConnectivityTarget::TargetByNodeId, nodeId, EndpointOfNode(nodeId, endpoint));
        return;
    }
    case ClientConnectivity::CodeConnectToEndpoint:
    {
        Endpoint endpoint;
        uint8_t flag = 0;
        if (!endpoint.Read(&body) || !body.ReadU8(flag))
            break;
        RemoteNode node;
        // The request names an address and not an id, so the node is looked up among the
        // connections. The id for ConnectPair then comes from the record found.
        const bool known = m_pNode->FindRemoteNode(endpoint, node);
        if (!known)
        {
            Buffer refused = Payload(ServiceIdConnectivity, ClientConnectivity::CodeEndpointStatus);
            endpoint.Write(&refused);
            refused.WriteU8(0);
            LogInfo(kCategory, "out 2/5 to %s: %s unknown", from.ToString().c_str(),
                    endpoint.ToString().c_str());
            Send(from, refused);
            return;
        }
        Buffer accepted = Payload(ServiceIdConnectivity, ClientConnectivity::CodeEndpointStatus);
        endpoint.Write(&accepted);
        accepted.WriteU8(1);
        LogInfo(kCategory, "out 2/5 to %s", from.ToString().c_str());
        Send(from, accepted);
        // The endpoint status has already gone out above, and ConnectPair adds a node status only
        // to requests by node id, so the asker gets one status either way.
        ConnectPair(message, ConnectivityTarget::TargetByEndpoint, node.m_nodeId, true);
        return;
    }
    case ClientConnectivity::CodeAliasRequest:
    {
        uint8_t action = 0;
        std::string alias;
        // Only action 0 is taken. Any other is dropped without an answer, just like a payload that
        // is too short.
        if (!body.ReadU8(action) || action != 0 || !body.ReadString(alias))
            break;
        const auto owner = m_aliases.find(alias);
        // An alias held by another node is refused with result 1.
        const uint8_t result = owner != m_aliases.end() && owner->second != message.GetNodeId() ? 1 : 0;
        // A node that asks again for its own alias also gets result 0. On a refusal the table
        // stays as it is.
        if (result == 0)
            m_aliases[alias] = message.GetNodeId();
        Buffer answer = Payload(ServiceIdConnectivity, ClientConnectivity::CodeAliasAnswer);
        answer.WriteU8(action);
        answer.WriteU8(result);
        answer.WriteString(alias);
        LogInfo(kCategory, "out 2/12 to %s: alias \"%s\" result %u", from.ToString().c_str(), alias.c_str(),
                result);
        Send(from, answer);
        return;
    }
    case ClientConnectivity::CodeResolveAlias:
    {
        std::string alias;
        if (!body.ReadString(alias))
            break;
        const auto owner = m_aliases.find(alias);
        Buffer answer = Payload(ServiceIdConnectivity, ClientConnectivity::CodeResolution);
        answer.WriteString(alias);
        // The node id follows only when this byte is 1, so the receiver must look at it before
        // reading on. OnGone removes a node's aliases, so they stop resolving when it leaves.
        answer.WriteU8(owner != m_aliases.end() ? 1 : 0);
        if (owner != m_aliases.end())
            answer.WriteU64(owner->second);
        LogInfo(kCategory, "out 2/14 to %s: alias \"%s\" %s", from.ToString().c_str(), alias.c_str(),
                owner != m_aliases.end() ? "known" : "unknown");
        Send(from, answer);
        return;
    }
    case ClientConnectivity::CodeCallback:
    {
        uint64_t nodeId = 0;
        uint16_t port = 0;
        if (!body.ReadU64(nodeId) || !body.ReadU16(port))
            break;
        Endpoint target;
        // An unknown target ends the request here. The asker isn't told, only the log.
        if (!EndpointOfNode(nodeId, target))
        {
            LogInfo(kCategory, "callback to unknown node %llu dropped",
                    static_cast<unsigned long long>(nodeId));
            return;
        }
        // The address is the one the asker's message came from, and only the port is taken from
        // the payload. A node seen on port 4000 that asks for 5000 is called back on the same
        // address at port 5000.
        Endpoint back = from;
        back.SetPort(port);
        Buffer order = Payload(ServiceIdConnectivity, ClientConnectivity::CodeConnectTo);
        back.Write(&order);
        LogInfo(kCategory, "out 2/16 to %s: connect to %s", target.ToString().c_str(),
                back.ToString().c_str());
        Send(target, order);
        return;
    }
    default:
        LogInfo(kCategory, "code 2/%u is not a request, dropped", code);
        return;
    }
    // Only the breaks above lead here.
    LogError(kCategory, "short payload 2/%u from %s dropped", code, from.ToString().c_str());
}

// Introduces two nodes to each other: both get a description of the other side, but only the asker
// is made the initiator. A request by node id is first answered with a status, even when the node
// is unknown.
void ConnectivityServer::ConnectPair(const TransportMessage& asker, int32_t type, uint64_t targetId,
                                     bool known)
{
    const Endpoint& from = asker.GetEndpoint();
    if (type == ConnectivityTarget::TargetByNodeId)
    {
        Buffer status = Payload(ServiceIdConnectivity, ClientConnectivity::CodeNodeStatus);
        status.WriteU64(targetId);
        status.WriteU8(known ? 1 : 0);
        LogInfo(kCategory, "out 2/4 to %s: node %llu %s", from.ToString().c_str(),
                static_cast<unsigned long long>(targetId), known ? "known" : "unknown");
        Send(from, status);
    }
    Endpoint target;
    // Also fills in target, which is used below. A node asking for itself gets its status but no
    // introduction.
    if (!known || !EndpointOfNode(targetId, target) || targetId == asker.GetNodeId())
        return;
    SendTarget(from, targetId, type, true);
    SendTarget(target, asker.GetNodeId(), ConnectivityTarget::TargetUnspecified, false);
}

// Tells one node how to reach another. If the described node is no longer registered or connected,
// nothing is sent.
void ConnectivityServer::SendTarget(const Endpoint& to, uint64_t nodeId, int32_t type, bool initiator)
{
    Endpoint at;
    RemoteNode node;
    if (!EndpointOfNode(nodeId, at) || !m_pNode->FindRemoteNode(at, node))
        return;
    ConnectivityTarget target;
    target.m_eTargetType = type;
    target.m_idNode = nodeId;
    target.m_endpointExternalAddress = node.m_activeEndpoint;
    for (const Endpoint& local : node.m_localEndpoints)
    {
        // Only addresses on the port the node is reached at are worth a punch.
        Endpoint internal = local;
        // A local address without a port takes the port of the active endpoint, and one with a
        // port keeps it. For a node active on port 4000, a local port 0 becomes 4000.
        if (internal.GetPort() == 0)
            internal.SetPort(node.m_activeEndpoint.GetPort());
        // The active endpoint already goes out as the external address, so it isn't listed a
        // second time.
        if (internal != node.m_activeEndpoint)
            target.m_vecInternalAddresses.push_back(internal);
    }
    // The receiver is told to fall back on a relay only if this server runs one, and then gets
    // m_self as the relay to use.
    target.m_bConnectThroughRelayOnFailure = m_relay;
    if (m_relay)
        target.m_fallBackRelay = m_self;
    Buffer payload = Payload(ServiceIdConnectivity, ClientConnectivity::CodeTarget);
    target.Write(payload);
    payload.WriteU8(initiator ? 1 : 0);
    LogInfo(kCategory, "out 2/8 to %s: node %llu, initiator %d", to.ToString().c_str(),
            static_cast<unsigned long long>(nodeId), initiator ? 1 : 0);
    Send(to, payload);
}

void ConnectivityServer::OnRelay(const TransportMessage& message, uint8_t code, Buffer& body)
{
    const Endpoint& from = message.GetEndpoint();
    // The sender's id comes from the connection and not from the payload, so a message can't name
    // another node as its source.
    const uint64_t sender = message.GetNodeId();
    LogInfo(kCategory, "in 6/%u from %s", code, from.ToString().c_str());
    uint64_t peer = 0;
    // Open, close and data all start with the peer's id, so it is read once before the code is
    // looked at.
    if (!body.ReadU64(peer))
    {
        LogError(kCategory, "short payload 6/%u from %s dropped", code, from.ToString().c_str());
        return;
    }
    if (code == RelayCodeOpen)
    {
        OpenRelay(sender, peer);
        return;
    }
    if (code == RelayCodeClose)
    {
        CloseRelay(sender, peer);
        return;
    }
    if (code != RelayCodeData)
    {
        LogInfo(kCategory, "code 6/%u is not a request, dropped", code);
        return;
    }
    uint32_t length = 0;
    // The length is compared with the bytes left after the read position: with 6 left, a length of
    // 7 is refused. Without this check the copy below would read past the end of the body.
    if (!body.ReadU32(length) || length > body.GetSize() - body.GetPosition())
    {
        LogError(kCategory, "short payload 6/2 from %s dropped", from.ToString().c_str());
        return;
    }
    Endpoint to;
    // Data passes only between two nodes with an open pair, and only while the peer is registered.
    // The lookup also fills in to.
    if (m_pairs.count(PairOf(sender, peer)) == 0 || !EndpointOfNode(peer, to))
    {
        LogInfo(kCategory, "relay data from %llu to %llu without a path dropped",
                static_cast<unsigned long long>(sender), static_cast<unsigned long long>(peer));
        return;
    }
    // The peer id of the request is replaced by the sender's relayed endpoint, the same one
    // SendOpened told the receiver about, so it can tell whose data this is.
    Buffer forward = Payload(ServiceIdRelay, RelayCodeData);
    RelayedEndpointOf(sender).Write(&forward);
    forward.WriteU32(length);
    // After the length has been read, the read position is at the first data byte.
    forward.Write(length, body.GetData() + body.GetPosition());
    LogInfo(kCategory, "out 6/2 to %s: %u bytes", to.ToString().c_str(), length);
    Send(to, forward);
}

// The asker always gets an answer while it is registered: a refusal if the target is unknown or is
// the asker itself, otherwise the relayed endpoint of the target.
void ConnectivityServer::OpenRelay(uint64_t askerId, uint64_t targetId)
{
    Endpoint asker;
    Endpoint target;
    if (!EndpointOfNode(askerId, asker))
        return;
    if (!EndpointOfNode(targetId, target) || targetId == askerId)
    {
        Buffer refused = Payload(ServiceIdRelay, RelayCodeOpened);
        refused.WriteU64(targetId);
        // Result 1 ends the message. Only an opened answer, with 0, carries an endpoint after it.
        refused.WriteU8(1);
        LogInfo(kCategory, "out 6/1 to %s: node %llu unknown", asker.ToString().c_str(),
                static_cast<unsigned long long>(targetId));
        Send(asker, refused);
        return;
    }
    // The insert tells whether the pair was already there. If 3 opens a path to 7, both are told;
    // if 7 then asks for 3, it finds (3, 7) and only 7 is answered.
    const bool isNew = m_pairs.insert(PairOf(askerId, targetId)).second;
    SendOpened(asker, targetId);
    // Both sides may ask; the other side hears of the path only when it opens.
    if (isNew)
        SendOpened(target, askerId);
}

void ConnectivityServer::SendOpened(const Endpoint& to, uint64_t peerId)
{
    Buffer opened = Payload(ServiceIdRelay, RelayCodeOpened);
    opened.WriteU64(peerId);
    opened.WriteU8(0);
    RelayedEndpointOf(peerId).Write(&opened);
    LogInfo(kCategory, "out 6/1 to %s: node %llu relayed", to.ToString().c_str(),
            static_cast<unsigned long long>(peerId));
    Send(to, opened);
}

// Tells peerId that fromId has closed the path; fromId gets no answer. It serves a close request
// as well as OnGone, where fromId is already unregistered, so only the peer is looked up.
void ConnectivityServer::CloseRelay(uint64_t fromId, uint64_t peerId)
{
    // Erasing nothing means there was no path or the other side closed it first, so a close from
    // both ends sends one notice.
    if (m_pairs.erase(PairOf(fromId, peerId)) == 0)
        return;
    Endpoint peer;
    if (!EndpointOfNode(peerId, peer))
        return;
    Buffer closed = Payload(ServiceIdRelay, RelayCodeClosed);
    closed.WriteU64(fromId);
    RelayedEndpointOf(fromId).Write(&closed);
    LogInfo(kCategory, "out 6/4 to %s: node %llu gone", peer.ToString().c_str(),
            static_cast<unsigned long long>(fromId));
    Send(peer, closed);
}

// Every answer leaves through here. m_pNode isn't checked again, as OnMessage returns early
// without it.
void ConnectivityServer::Send(const Endpoint& to, const Buffer& payload)
{
    m_pNode->Send(to, payload);
}

// Looks only at accepted connections, so a refused one is never found by the id it claimed. When
// the result is false, endpoint is left unchanged.
bool ConnectivityServer::EndpointOfNode(uint64_t nodeId, Endpoint& endpoint) const
{
    const auto found = m_nodes.find(nodeId);
    if (found == m_nodes.end())
        return false;
    endpoint = found->second;
    return true;
}
