// The node's client of relay servers: asks a relay server for a relayed path to a node (as a
// task) and keeps its relay stage in the node's chain while it is registered.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ZorNet/Connectivity/RelayStage.h"
#include "ZorNet/Core/Endpoint.h"
#include "ZorNet/Node/ServiceClient.h"
#include "ZorNet/Node/TaskManager.h"

namespace ZorNet
{
class Buffer;

class RelayClient : public ServiceClient, public TaskManager
{
public:
    ZORNET_TYPE_RECORD("ZorNet::RelayClient", &ServiceClient::GetTypeInfo())

    static constexpr uint32_t kTaskTimeoutMs = 10000;

    RelayClient();

    void RequestRelay(uint64_t targetNodeId, const Endpoint& relay);
    // A relay server this node sent a request to.
    bool IsAskedRelay(const Endpoint& endpoint) const;
    // Whether the relay's announcement of a path to the node is taken: from a relay this node
    // asked, or from the relay of a node this node's traversal is about to ask it for (the
    // relay is then taken as asked).
    bool TakesAnnouncement(const Endpoint& relay, uint64_t nodeId);

    void OnRegistered() override;
    void OnUnregistered() override;
    bool OnMessage(Message& message) override;
    void Update() override;
    void OnTaskSucceeded(std::unique_ptr<Task> task) override;
    void OnTaskFailed(std::unique_ptr<Task> task) override;

    bool Send(const Endpoint& endpoint, const Buffer& payload);
    RelayStage& GetStage() { return m_stage; }

private:
    RelayStage m_stage;
    std::vector<Endpoint> m_askedRelays;
};
} // namespace ZorNet
