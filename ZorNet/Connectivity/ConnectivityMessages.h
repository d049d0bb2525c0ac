// What the connectivity client posts for the application: traversal results, the start of a
// traversal, the server's list of registered nodes, and the answers about aliases; and the
// internal message that carries a target the server sent to the waiting traversal tasks.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ZorNet/Connectivity/ConnectivityTarget.h"
#include "ZorNet/Core/Endpoint.h"
#include "ZorNet/Core/Message.h"

#define ZORNET_CONNECTIVITY_MESSAGE(Name) ZORNET_TYPE_RECORD("ZorNet::" #Name, &Message::GetTypeInfo())

namespace ZorNet
{
class MessageNatTraversalResult : public Message
{
public:
    ZORNET_CONNECTIVITY_MESSAGE(MessageNatTraversalResult)
    enum Result : int32_t
    {
        ResultSucceeded = 0,
        ResultRefused = 1,
        ResultFailed = 3,
    };
    MessageNatTraversalResult(const Endpoint& peer, uint64_t peerNodeId, uint32_t delay, int32_t result)
        : m_peerEndpoint(peer), m_peerNodeId(peerNodeId), m_delay(delay), m_result(result)
    {
    }
    std::string ToString() const override;

    Endpoint m_peerEndpoint;
    uint64_t m_peerNodeId;
    // 0 when the peer connected to us, else the round trip of the punch answer (success only).
    uint32_t m_delay;
    int32_t m_result;
};

class MessageConnectivityStarted : public Message
{
public:
    ZORNET_CONNECTIVITY_MESSAGE(MessageConnectivityStarted)
    MessageConnectivityStarted(const Endpoint& external, uint64_t nodeId)
        : m_external(external), m_nodeId(nodeId)
    {
    }
    std::string ToString() const override;

    Endpoint m_external;
    uint64_t m_nodeId;
};

class MessageConnectivityRegisteredNodes : public Message
{
public:
    ZORNET_CONNECTIVITY_MESSAGE(MessageConnectivityRegisteredNodes)
    explicit MessageConnectivityRegisteredNodes(std::vector<std::pair<uint64_t, Endpoint>> nodes)
        : m_nodes(std::move(nodes))
    {
    }
    std::string ToString() const override;

    std::vector<std::pair<uint64_t, Endpoint>> m_nodes;
};

class MessageAliasRegistrationResult : public Message
{
public:
    ZORNET_CONNECTIVITY_MESSAGE(MessageAliasRegistrationResult)
    // The result when the request failed or timed out.
    static constexpr int32_t kResultFailed = 4;
    MessageAliasRegistrationResult(int32_t result, int32_t action, std::string alias)
        : m_result(result), m_action(action), m_alias(std::move(alias))
    {
    }
    std::string ToString() const override;

    int32_t m_result;
    int32_t m_action;
    std::string m_alias;
};

class MessageAliasResolutionResult : public Message
{
public:
    ZORNET_CONNECTIVITY_MESSAGE(MessageAliasResolutionResult)
    MessageAliasResolutionResult(uint8_t success, std::string alias, uint64_t nodeId)
        : m_success(success), m_alias(std::move(alias)), m_nodeId(nodeId)
    {
    }
    std::string ToString() const override;

    uint8_t m_success;
    std::string m_alias;
    uint64_t m_nodeId;
};

// Internal: a target the server sent (code 8), offered to the waiting traversal tasks.
class MessageConnectivityServerTop : public Message
{
public:
    ZORNET_CONNECTIVITY_MESSAGE(MessageConnectivityServerTop)
    explicit MessageConnectivityServerTop(const ConnectivityTarget& target) : m_target(target) {}

    ConnectivityTarget m_target;
};
} // namespace ZorNet
