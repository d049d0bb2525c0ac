// One NAT traversal toward another node: waits for the server's record of the target (when this
// side asked), then punches out of band at every address of the target every 200 ms until the
// target answers or connects; asks the server for a callback after 5 s (initiator only) and the
// relay after 9 s when the target allows it. The target is reached only at an address punched or
// through its relay, whatever node id a stranger claims.
#pragma once

#include <cstdint>

#include "ZorNet/Connectivity/ConnectivityTarget.h"
#include "ZorNet/Core/Endpoint.h"
#include "ZorNet/Node/Task.h"

namespace ZorNet
{
class ClientConnectivity;
class MessageIncomingConnection;

class ConnectivityTask : public Task
{
public:
    ZORNET_TYPE_RECORD("ZorNet::ConnectivityTask", &Task::GetTypeInfo())

    enum Phase : int32_t
    {
        PhaseWaitingForTarget = 0,
        PhasePunching = 1,
    };
    static constexpr uint32_t kPunchIntervalMs = 200;
    static constexpr uint32_t kCallbackAfterMs = 5000;
    static constexpr uint32_t kRelayAfterMs = 9000;
    static constexpr uint32_t kRelayGraceMs = 5000;

    ConnectivityTask(ClientConnectivity& client, const ConnectivityTarget& target, bool initiator,
                     int32_t phase);

    void Start(uint32_t timeoutMs) override;
    bool OnMessage(Message& message) override;
    bool Update(uint32_t now) override;

    const ConnectivityTarget& GetTarget() const { return m_target; }
    const Endpoint& GetReachedEndpoint() const { return m_reached; }
    int32_t GetDelay() const { return m_delay; }
    bool IsInitiator() const { return m_initiator; }
    int32_t GetPhase() const { return m_phase; }
    bool HasAskedCallback() const { return m_callbackAsked; }
    bool HasAskedRelay() const { return m_relayAsked; }
    // While punching toward a target that may be relayed: the relay may open the path to it
    // before this task asks (the other side asked first).
    bool ExpectsRelay(const Endpoint& relay, uint64_t nodeId) const;

private:
    bool TakeTarget(const ConnectivityTarget& target);
    void Punch(uint32_t now);
    // An address this task punched (only those may answer).
    bool WasPunched(const Endpoint& endpoint) const;
    // A connection from the target: at an address this task punched, or through the target's
    // relay. Another connection merely claiming the target's node id is not.
    bool ReachesTarget(const MessageIncomingConnection& connection) const;

    ClientConnectivity& m_client;
    ConnectivityTarget m_target;
    Endpoint m_reached;
    int32_t m_delay = -1;
    bool m_initiator;
    int32_t m_phase;
    uint32_t m_nextPunch = 0;
    bool m_callbackAsked = false;
    bool m_relayAsked = false;
};
} // namespace ZorNet
