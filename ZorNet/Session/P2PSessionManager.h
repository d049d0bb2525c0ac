// The part of a session that host and peer share: the member list and the local identity, the
// routing of session data by the connectivity mode, the delivery of received data to the
// application, leaving a session, and the periodic tick of the host and peer sides.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ZorNet/Node/Service.h"
#include "ZorNet/Node/TaskManager.h"
#include "ZorNet/Session/ContextData.h"
#include "ZorNet/Session/SessionMember.h"

namespace ZorNet
{
class ClientConnectivity;
class TransportMessage;

class P2PSessionManager : public Service, public TaskManager
{
public:
    ZORNET_TYPE_RECORD("ZorNet::P2PSessionManager", &Service::GetTypeInfo())

    enum State : int32_t
    {
        StateOffline = 0,
        StateHosting = 1,
        StateConnectSessionPending = 2,
        StateInSession = 3,
    };
    enum Mode : int32_t
    {
        ModeUnset = 0,
        ModeAllToAll = 1,
        ModeAllToHost = 2,
    };
    enum Code : uint8_t
    {
        CodeEnumRequest = 0,
        CodeEnumReply = 1,
        CodeJoinRequest = 2,
        CodeJoinResponse = 3,
        CodeMembersToConnect = 4,
        CodeConnectionState = 5,
        CodeCreateMember = 6,
        CodeDestroyMember = 7,
        CodeSessionData = 8,
        CodeDataToMember = 9,
        CodeDataToAll = 10,
        CodeRelayedData = 11,
    };
    enum LeaveReason : uint32_t
    {
        LeaveByApplication = 0,
        LeaveDestroyedByHost = 1,
        LeaveHostLost = 2,
        LeaveMemberUnreachable = 3,
    };
    static constexpr uint32_t kAllMembers = 0xFFFFFFFF;
    static constexpr uint32_t kTickPeriodMs = 200;

    P2PSessionManager();
    ~P2PSessionManager() override;

    // Codes 8 and 11 are delivered here (true); other session codes are left to the sides with
    // the payload rewound (false).
    bool OnMessage(Message& message) override;
    void OnRegistered() override;
    void Update() override;
    virtual void OnTick() {}
    virtual std::string Dump() const;

    // To one member or kAllMembers, by the routing of the connectivity mode; false when not in a
    // session or before the local and host members are known.
    bool SendSessionData(uint32_t target, const Buffer& data, bool deliverLocally);
    bool LeaveSession(uint32_t reason);

    // Appended, the list sorted by id; a created member is announced.
    void AddMember(const SessionMember& member);
    bool RemoveMember(uint64_t nodeId);
    // Forgets every member without a message.
    void ClearMembers() { m_members.clear(); }
    SessionMember* FindMemberByNode(uint64_t nodeId);
    SessionMember* FindMemberById(uint32_t memberId);
    SessionMember* GetHostMember();
    // The member whose node id and endpoint are both those of the message's sender, or null.
    SessionMember* FindSender(const TransportMessage& message);
    // A connection that claims this node's own id, or a member's from another endpoint than the
    // member's, is refused (logged and disconnected); true when the message was one.
    bool RefuseImpostor(const Message& message);
    // Logs the connection's claim of a node known at the recorded endpoint and disconnects it.
    void RefuseConnection(const Endpoint& from, uint64_t claimed, const Endpoint& recorded);
    // Refuses every connection claiming the node id at another endpoint than its own.
    void RefuseOtherConnections(uint64_t nodeId, const Endpoint& own);
    // Disconnects the member's own connection, when this node has it.
    void DisconnectMember(const SessionMember& member);
    uint32_t CountCreatedMembers() const;
    // The lowest id no member holds, from 1.
    uint32_t NextFreeMemberId() const;
    // Takes the other's session as host: members sorted by id, connections, user data, name,
    // tick and mode.
    void CopySessionFrom(const P2PSessionManager& other);

    ClientConnectivity* FindConnectivityClient() const;

    const std::vector<SessionMember>& GetMembers() const { return m_members; }
    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }
    int32_t GetMode() const { return m_mode; }
    void SetMode(int32_t mode) { m_mode = mode; }
    const std::string& GetLocalName() const { return m_localName; }
    void SetLocalName(std::string name) { m_localName = std::move(name); }
    ContextData& GetLocalUserData() { return m_localUserData; }

protected:
    bool SendDirectly(uint32_t target, const Buffer& data);
    void SendToAll(const Buffer& payload);
    bool SendThroughHost(uint32_t target, const Buffer& data);
    void DeliverSessionData(Message& message, Buffer& payload);
    void DeliverRelayedData(Message& message, Buffer& payload);
    uint64_t OwnNodeId() const;
    SessionMember* FindFirst(const std::function<bool(const SessionMember&)>& match);

    std::vector<SessionMember> m_members;
    ContextData m_localUserData;
    std::string m_localName;
    uint32_t m_tickPeriod = kTickPeriodMs;
    uint32_t m_lastTick = 0;
    bool m_connectionsChanged = false;
    int32_t m_state = StateOffline;
    int32_t m_mode = ModeAllToHost;
    std::map<uint64_t, std::vector<uint64_t>> m_connections;
};

// The two header bytes of a session payload.
Buffer SessionPayload(uint8_t code);
} // namespace ZorNet
