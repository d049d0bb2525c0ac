// The peer's way into a session: finds the host by endpoint, node id or alias (the last two
// through the connectivity server), connects, sends the join request, connects to the members
// the host lists, and waits for the join response. It ends with the member list or a result.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ZorNet/Core/Endpoint.h"
#include "ZorNet/Node/Task.h"
#include "ZorNet/Session/SessionMember.h"

namespace ZorNet
{
class Buffer;
class ClientConnectivity;
class NetNode;
class P2PSessionManager;
class TransportMessage;

class TaskJoinSession : public Task
{
public:
    ZORNET_TYPE_RECORD("ZorNet::TaskJoinSession", &Task::GetTypeInfo())

    enum JoinState : int32_t
    {
        Idle = 0,
        ConnectingToCoServer = 1,
        ResolvingAlias = 2,
        ConnectHostPending = 3,
        ConnectedToHost = 4,
        ConnectingToMembers = 5,
        Joined = 6,
        NoConnectivityClient = 7,
    };
    enum JoinType : int32_t
    {
        JoinNone = 0,
        JoinByEndpoint = 1,
        JoinByNodeId = 2,
        JoinByAlias = 3,
    };
    enum Result : uint32_t
    {
        ResultJoined = 0,
        ResultInitial = 1,
        ResultHostUnreachable = 2,
        ResultNoResponse = 3,
        ResultNoConnectivityClient = 6,
        ResultAliasUnknown = 7,
        ResultServerUnreachable = 8,
        ResultAliasUnresolved = 9,
    };
    static constexpr uint32_t kStepTimeoutMs = 15000;
    static constexpr uint32_t kAliasRetryMs = 1000;
    // The join request goes again this often until the host answers: one that reached the
    // host before its relayed path opened is lost.
    static constexpr uint32_t kJoinRetryMs = 1000;

    explicit TaskJoinSession(P2PSessionManager& owner);

    void Start(uint32_t timeoutMs) override;
    bool Update(uint32_t now) override;
    bool OnMessage(Message& message) override;
    void OnFailed() override;

    void StartJoin();

    uint64_t m_hostNodeId = 0;
    Endpoint m_hostEndpoint;
    std::string m_alias;
    uint32_t m_nextAliasRequest = 0;
    int32_t m_joinState = Idle;
    int32_t m_joinType = JoinNone;
    uint32_t m_result = ResultInitial;
    std::vector<SessionMember> m_members;
    std::vector<std::pair<uint64_t, Endpoint>> m_connectList;
    uint8_t m_mode = 0;
    // Where traversal reached the host (directly or through a relay): the only endpoint a
    // connection claiming the host's node id is taken from.
    Endpoint m_reached;
    bool m_reachedKnown = false;
    uint32_t m_nextJoinRequest = 0;

private:
    void StartByEndpoint();
    void StartByNodeId();
    void StartByAlias();
    // False when a registered client is not yet connected to its server (the connection is
    // then asked for and awaited).
    bool EnsureServerConnection(ClientConnectivity* client);
    void ConnectToEndpoint(const Endpoint& endpoint);
    bool ConnectingToCoServerOnMessage(Message& message);
    bool ResolvingAliasOnMessage(Message& message);
    bool ConnectHostPendingOnMessage(Message& message);
    // A traversal toward the host ended: where it reached the host, when it succeeded.
    void OnTraversalResult(const Message& message);
    // The connection is the host's: by endpoint its given endpoint, by node id the endpoint
    // traversal reached (any connection claiming the id elsewhere is not).
    bool IsHostConnection(const TransportMessage& connection) const;
    // A connection to the host's node id that a relay carries: the relay this node asked vouches
    // for the id. Any other existing connection under the id may be a stranger's.
    bool FindRelayedHost(Endpoint& endpoint) const;
    void AcceptHost(const Endpoint& endpoint, uint64_t nodeId);
    // Another connection claiming the host's node id is refused.
    void RefuseHostImpostor(const Message& message);
    bool ConnectedToHostOnMessage(Message& message);
    bool ReadConnectList(Buffer& payload);
    bool ReadJoinResponse(Buffer& payload);
    void ConnectAllMembers();
    void SendJoinRequest();
    void ExtendDeadline(uint32_t until);
    NetNode* Node() const;

    P2PSessionManager& m_manager;
    // The host answered with a code 3 whose result is final (a refusal or an unreadable list).
    bool m_answered = false;
};
} // namespace ZorNet
