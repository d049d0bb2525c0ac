// One request to a relay server for a relayed path to a node: connects to the relay server when
// needed (the deadline restarts once connected), sends the request and takes the answer.
#pragma once

#include <cstdint>

#include "ZorNet/Core/Endpoint.h"
#include "ZorNet/Node/Task.h"

namespace ZorNet
{
class RelayClient;

class RelayClientTask : public Task
{
public:
    ZORNET_TYPE_RECORD("ZorNet::RelayClientTask", &Task::GetTypeInfo())

    enum Phase : int32_t
    {
        PhaseConnecting = 0,
        PhaseRequestSent = 1,
    };

    RelayClientTask(RelayClient& client, const Endpoint& relay, uint64_t targetNodeId);

    void Start(uint32_t timeoutMs) override;
    bool OnMessage(Message& message) override;
    void OnFailed() override;
    void SendRequest();

    const Endpoint& GetRelay() const { return m_relay; }
    uint64_t GetTargetNodeId() const { return m_targetNodeId; }
    int32_t GetPhase() const { return m_phase; }
    int32_t GetRequestStatus() const { return m_requestStatus; }

private:
    RelayClient& m_client;
    Endpoint m_relay;
    uint64_t m_targetNodeId;
    int32_t m_phase = PhaseConnecting;
    int32_t m_requestStatus = 4;
};
} // namespace ZorNet
