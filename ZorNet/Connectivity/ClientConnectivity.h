// The node's client of the connectivity server: the server connection, alias registration and
// resolution, NAT traversal toward other nodes (run as tasks), the answers to punches, and the
// result messages for the application. Payloads of service 2 that only the server may send are
// taken from the server endpoint alone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ZorNet/Core/Endpoint.h"
#include "ZorNet/Node/ServiceClient.h"
#include "ZorNet/Node/TaskManager.h"

namespace ZorNet
{
class Buffer;
class ConnectivityTarget;

class ClientConnectivity : public ServiceClient, public TaskManager
{
public:
    ZORNET_TYPE_RECORD("ZorNet::ClientConnectivity", &ServiceClient::GetTypeInfo())

    enum Code : uint8_t
    {
        CodeConnectToNode = 0,
        CodeConnectToEndpoint = 1,
        CodeNodeStatus = 4,
        CodeEndpointStatus = 5,
        CodeRegisteredNodes = 7,
        CodeTarget = 8,
        CodePunch = 9,
        CodePunchAnswer = 10,
        CodeAliasRequest = 11,
        CodeAliasAnswer = 12,
        CodeResolveAlias = 13,
        CodeResolution = 14,
        CodeCallback = 15,
        CodeConnectTo = 16,
    };
    enum ServerState : int32_t
    {
        ServerConnected = 0,
        ServerNotConnected = 1,
    };
    static constexpr uint32_t kTaskTimeoutMs = 10000;

    ClientConnectivity();

    void SetServerEndpoint(const Endpoint& endpoint) { m_serverEndpoint = endpoint; }
    const Endpoint& GetServerEndpoint() const { return m_serverEndpoint; }
    int32_t GetServerState() const { return m_serverState; }
    const std::string& GetAlias() const { return m_alias; }

    // True when connected to the server; else asks the transport to connect and returns false.
    bool ConnectServer();
    bool IsConnectedToServer() const;
    void DisconnectServer();
    void RegisterAlias(const std::string& alias);
    void ResolveAlias(const std::string& alias);
    void ConnectToNode(uint64_t nodeId);
    void ConnectToEndpoint(const Endpoint& endpoint);

    bool OnMessage(Message& message) override;
    void Update() override;
    void OnTaskSucceeded(std::unique_ptr<Task> task) override;
    void OnTaskFailed(std::unique_ptr<Task> task) override;

    // Used by the client's tasks.
    bool SendToServer(const Buffer& payload);
    bool SendOutOfBand(const Endpoint& endpoint, const Buffer& payload);
    // Asks the transport to connect unless the node already has the connection.
    void ConnectTransport(const Endpoint& endpoint);
    uint64_t GetNodeId() const;
    uint16_t GetLocalPort() const;
    // Starts a traversal task for the target.
    void StartTraversal(const ConnectivityTarget& target, bool initiator, int32_t phase);
    // Finds the relay client registered on the node, or null.
    MessageProcessor* FindRelayClient() const;

private:
    bool HasNode(bool log) const;
    bool HandleServerCode(Message& message, uint8_t code, Buffer& body);

    int32_t m_serverState = ServerNotConnected;
    Endpoint m_serverEndpoint;
    std::string m_alias;
};

// Writes the two header bytes of a connectivity payload.
void WriteConnectivityHeader(Buffer& buffer, uint8_t code);
} // namespace ZorNet
