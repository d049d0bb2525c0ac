// The connectivity and relay server that nodes meet through: it knows every connected node's id,
// its endpoint as seen here and its own local addresses; it registers and resolves aliases,
// coordinates NAT traversals by sending each side the other's target, passes callbacks on, and
// relays data between nodes that cannot reach each other. It runs as a processor on a node. A
// second connection that claims the id of a connected node is refused.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "ZorNet/Core/Endpoint.h"
#include "ZorNet/Node/MessageProcessor.h"

namespace ZorNet
{
class Buffer;
class TransportMessage;
} // namespace ZorNet

class ConnectivityServer : public ZorNet::MessageProcessor
{
public:
    static constexpr uint16_t kDefaultPort = 16998;
    // Relayed peers are announced under endpoints of this loopback address, one port per node.
    static constexpr const char* kRelayedAddress = "127.0.0.2";

    // The endpoint nodes reach this server at (the relay they are told to use).
    ConnectivityServer(const ZorNet::Endpoint& self, bool relay) : m_self(self), m_relay(relay) {}

    bool OnMessage(ZorNet::Message& message) override;

    // The endpoint under which the node is announced to relayed peers (assigned on first use).
    ZorNet::Endpoint RelayedEndpointOf(uint64_t nodeId);

private:
    void OnConnected(const ZorNet::TransportMessage& message);
    void OnGone(const ZorNet::TransportMessage& message);
    void OnConnectivity(const ZorNet::TransportMessage& message, uint8_t code, ZorNet::Buffer& body);
    void OnRelay(const ZorNet::TransportMessage& message, uint8_t code, ZorNet::Buffer& body);
    void ConnectPair(const ZorNet::TransportMessage& asker, int32_t type, uint64_t targetId, bool known);
    void SendTarget(const ZorNet::Endpoint& to, uint64_t nodeId, int32_t type, bool initiator);
    void OpenRelay(uint64_t askerId, uint64_t targetId);
    void SendOpened(const ZorNet::Endpoint& to, uint64_t peerId);
    void CloseRelay(uint64_t fromId, uint64_t peerId);
    void Send(const ZorNet::Endpoint& to, const ZorNet::Buffer& payload);
    bool EndpointOfNode(uint64_t nodeId, ZorNet::Endpoint& endpoint) const;

    ZorNet::Endpoint m_self;
    bool m_relay;
    // Every connected node's endpoint, by node id: the first connection claiming an id is its.
    std::map<uint64_t, ZorNet::Endpoint> m_nodes;
    std::map<std::string, uint64_t> m_aliases;
    // Relayed pairs, lower id first; each pair is opened once.
    std::set<std::pair<uint64_t, uint64_t>> m_pairs;
    std::map<uint64_t, uint16_t> m_relayedPorts;
    uint16_t m_nextRelayedPort = 1;
};
