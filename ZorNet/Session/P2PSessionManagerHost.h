// The session manager of the hosting node: opens and closes the session, answers enumeration
// requests, admits joiners (at most kMaxMembers, none once admission is closed), announces
// arrivals and departures, relays data between peers, and every tick removes members whose
// connection is gone; in "AllToAll" it admits a joiner once it is connected to every member.
#pragma once

#include <cstdint>
#include <string>

#include "ZorNet/Session/P2PSessionManager.h"

namespace ZorNet
{
class P2PSessionManagerHost : public P2PSessionManager
{
public:
    ZORNET_TYPE_RECORD("ZorNet::P2PSessionManagerHost", &P2PSessionManager::GetTypeInfo())

    // The game's players: the host and three peers.
    static constexpr uint32_t kMaxMembers = 4;
    static constexpr uint32_t kPendingTimeoutMs = 15000;
    enum JoinResult : uint8_t
    {
        JoinAccepted = 0,
        JoinTimedOut = 4,
        JoinRefused = 5,
    };

    void OpenSession(bool open);
    bool OnMessage(Message& message) override;
    void OnTick() override;

    void SendResponseJoinSession(const Endpoint& endpoint, uint8_t result);
    void SendCreateMember(const SessionMember& member);
    void SendDestroyMember(uint32_t memberId);
    bool CheckConnectedwithEveryOne(uint64_t nodeId) const;
    bool HasConnection(uint64_t from, uint64_t to) const;
    std::string ConnectionMapText() const;

    // Closed admission refuses every joiner with result 5; a session opens admitting.
    void SetAdmissionOpen(bool open) { m_admissionOpen = open; }
    ContextData& GetSessionContext() { return m_sessionContext; }

private:
    void AnswerEnumeration(Message& message);
    void RequestJoinSession(const TransportMessage& message, Buffer& payload);
    void OnConnectionState(const TransportMessage& message, Buffer& payload);
    // Reads the block and builds the code 11 that carries it from the sender ("Buffer read").
    static bool ReadRelayed(const SessionMember& sender, Buffer& payload, Buffer& block, Buffer& relayed);
    void RelayToMember(const TransportMessage& message, Buffer& payload);
    void RelayToAll(const TransportMessage& message, Buffer& payload);
    void StarCheck();
    void MeshCheck();
    void RemoveMissingLinks();

    ContextData m_sessionContext;
    bool m_admissionOpen = true;
};
} // namespace ZorNet
