// Joining a session: the three ways to find the host, the handlers of each join state, and the
// results a failed join ends with.
#include "ZorNet/Session/TaskJoinSession.h"

#include "ZorNet/Connectivity/ClientConnectivity.h"
#include "ZorNet/Connectivity/ConnectivityMessages.h"
#include "ZorNet/Connectivity/RelayStage.h"
#include "ZorNet/Core/Clock.h"
#include "ZorNet/Core/Logger.h"
#include "ZorNet/Node/NetNode.h"
#include "ZorNet/Session/P2PSessionManager.h"
#include "ZorNet/Transport/Transport.h"
#include "ZorNet/Transport/TransportMessages.h"

namespace ZorNet
{
namespace
{
// Runs one join attempt as a state machine kept in m_joinState: Start takes the route chosen by
// m_joinType, Update repeats the timed requests, and OnMessage passes each message to the handler
// of the current state. An alias is first resolved to a node id, after which the node id route
// runs. Once a connection counts as the host's, its node id and endpoint are fixed and join
// requests go there until the host sends a member list or an answer. OnFailed turns the state the
// attempt stopped in into a result.
unsigned long long LoggedId(uint64_t value)
{
    return static_cast<unsigned long long>(value);
}
} // namespace

TaskJoinSession::TaskJoinSession(P2PSessionManager& owner) : Task(owner), m_manager(owner) {}

NetNode* TaskJoinSession::Node() const
{
    return m_manager.GetNode();
}

// The base start comes first because StartJoin can reach AcceptHost at once, when the host is
// already connected through a relay, and AcceptHost compares and moves the task's deadline.
void TaskJoinSession::Start(uint32_t timeoutMs)
{
    Task::Start(timeoutMs);
    StartJoin();
}

// Also the way back in after a wait: the handlers for the server connection and for alias
// resolution call it again, so each route has to work when run from its beginning. A type outside
// the three routes leaves the state as it is.
void TaskJoinSession::StartJoin()
{
    LogDebug(LogCategory::P2PSession, "TaskJoinSession::StartJoin - Type : %d", m_joinType);
    switch (m_joinType)
    {
    case JoinByEndpoint:
        StartByEndpoint();
        break;
    case JoinByNodeId:
        StartByNodeId();
        break;
    case JoinByAlias:
        StartByAlias();
        break;
    default:
        break;
    }
}

// A null client counts as ready, which lets a join by endpoint go on over the transport alone.
// After false the caller must return and leave the state alone: ConnectingToCoServer is what makes
// the later acceptance restart the join.
bool TaskJoinSession::EnsureServerConnection(ClientConnectivity* client)
{
    if (!client || client->IsConnectedToServer())
        return true;
    LogDebug(LogCategory::P2PSession, "TaskJoinSession::StartJoin - connecting to co server");
    client->ConnectServer();
    m_joinState = ConnectingToCoServer;
    return false;
}

void TaskJoinSession::StartByEndpoint()
{
    LogDebug(LogCategory::P2PSession, "TaskJoinSession::StartJoin by endpoint : %s",
             m_hostEndpoint.ToString().c_str());
    m_joinType = JoinByEndpoint;
    NetNode* node = Node();
    if (!node || !EnsureServerConnection(m_manager.FindConnectivityClient()))
        return;
    RemoteNode remote;
    // Both checks are needed: the connection must be live, and the record supplies the node id
    // that the host's answers are matched against. The record's active endpoint replaces the given
    // one because the request is sent there and data is accepted only from there.
    if (node->IsConnected(m_hostEndpoint) && node->FindRemoteNode(m_hostEndpoint, remote))
    {
        LogDebug(LogCategory::P2PSession,
                 "TaskJoinSession::StartJoin - Already connected to host - Ask member list");
        m_hostNodeId = remote.m_nodeId;
        m_hostEndpoint = remote.m_activeEndpoint;
        m_joinState = ConnectedToHost;
        SendJoinRequest();
        return;
    }
    LogDebug(LogCategory::P2PSession, "TaskJoinSession::StartJoin - Connecting to host");
    m_joinState = ConnectHostPending;
    ConnectToEndpoint(m_hostEndpoint);
}

void TaskJoinSession::StartByNodeId()
{
    LogDebug(LogCategory::P2PSession, "TaskJoinSession::StartJoin by idnode : %llu", LoggedId(m_hostNodeId));
    m_joinType = JoinByNodeId;
    NetNode* node = Node();
    ClientConnectivity* client = m_manager.FindConnectivityClient();
    if (!node || !EnsureServerConnection(client))
        return;
    Endpoint relayed;
    // Only a relayed connection is reused. A direct one under the same node id does not count
    // here, and the join goes on to ask the client for a traversal.
    if (FindRelayedHost(relayed))
    {
        LogDebug(LogCategory::P2PSession,
                 "TaskJoinSession::StartJoin - Already connected to host - Ask member list");
        AcceptHost(relayed, m_hostNodeId);
        return;
    }
    LogDebug(LogCategory::P2PSession, "TaskJoinSession::StartJoin - Connecting to host");
    m_joinState = ConnectHostPending;
    // Without a connectivity client nothing is sent and the task waits for its deadline.
    if (client)
        client->ConnectToNode(m_hostNodeId);
}

void TaskJoinSession::StartByAlias()
{
    LogDebug(LogCategory::P2PSession, "TaskJoinSession::StartJoin by alias : %s", m_alias.c_str());
    m_joinType = JoinByAlias;
    ClientConnectivity* client = m_manager.FindConnectivityClient();
    if (!client)
    {
        LogError(LogCategory::P2PSession,
                 "TaskJoinSession::StartJoin by alias - Will fail - no connectivity client attached ");
        // No handler exists for this state, so messages are ignored and the join stays here until
        // the task fails; OnFailed then maps the state to ResultNoConnectivityClient.
        m_joinState = NoConnectivityClient;
        return;
    }
    if (!EnsureServerConnection(client))
        return;
    LogDebug(LogCategory::P2PSession, "TaskJoinSession::StartJoin - going to resolve alias");
    // Nothing is sent here. Update sends the first resolution request, at once when
    // m_nextAliasRequest is still 0.
    m_joinState = ResolvingAlias;
}

// With a client the connection is left to it. Without one the transport connects directly, and an
// endpoint that is already connected is not opened a second time.
void TaskJoinSession::ConnectToEndpoint(const Endpoint& endpoint)
{
    if (ClientConnectivity* client = m_manager.FindConnectivityClient())
    {
        client->ConnectToEndpoint(endpoint);
        return;
    }
    NetNode* node = Node();
    if (node && node->GetTransport() && !node->IsConnected(endpoint))
        node->GetTransport()->Connect(endpoint);
}

bool TaskJoinSession::Update(uint32_t now)
{
    if (!Task::Update(now))
        return false;
    // SendJoinRequest sets the next time itself: a request sent at 5000 is repeated in the first
    // update later than 6000. The repeats stop when a member list moves the state to
    // ConnectingToMembers.
    if (m_joinState == ConnectedToHost && IsLater(now, m_nextJoinRequest))
        SendJoinRequest();
    if (m_joinState != ResolvingAlias || (m_nextAliasRequest != 0 && !IsLater(now, m_nextAliasRequest)))
        return true;
    ClientConnectivity* client = m_manager.FindConnectivityClient();
    if (client && client->IsConnectedToServer())
        client->ResolveAlias(m_alias);
    // The next try is scheduled even when the client had no server connection and nothing was
    // sent, so a skipped request also waits 1000 ms.
    m_nextAliasRequest = now + kAliasRetryMs;
    return true;
}

// Only ConnectedToHostOnMessage can return true, for a member list or a join response it has read.
// The two states after the host is accepted share it because the response may come with or without
// a member list before it.
bool TaskJoinSession::OnMessage(Message& message)
{
    switch (m_joinState)
    {
    case ConnectingToCoServer:
        return ConnectingToCoServerOnMessage(message);
    case ResolvingAlias:
        return ResolvingAliasOnMessage(message);
    case ConnectHostPending:
        return ConnectHostPendingOnMessage(message);
    case ConnectedToHost:
    case ConnectingToMembers:
        return ConnectedToHostOnMessage(message);
    default:
        return false;
    }
}

bool TaskJoinSession::ConnectingToCoServerOnMessage(Message& message)
{
    if (!IsA(&message, MessageConnectionAccepted::GetTypeInfo()))
        return false;
    LogDebug(LogCategory::P2PSession,
             "TaskJoinSession::ConnectingToCoServerOnMessage - Co server accepted connection");
    // The accepted connection may belong to some other peer, so the client is asked whether its
    // server is connected before the join restarts.
    const ClientConnectivity* client = m_manager.FindConnectivityClient();
    if (client && client->IsConnectedToServer())
    {
        m_joinState = Idle;
        StartJoin();
    }
    return false;
}

bool TaskJoinSession::ResolvingAliasOnMessage(Message& message)
{
    if (!IsA(&message, MessageAliasResolutionResult::GetTypeInfo()))
        return false;
    const auto& resolution = static_cast<const MessageAliasResolutionResult&>(message);
    LogDebug(LogCategory::P2PSession,
             "TaskJoinSession::ResolvingAliasOnMessage - Got alias resolution response: %d",
             resolution.m_success ? 1 : 0);
    // A negative answer does not end the join. The state stays ResolvingAlias, so Update keeps
    // asking, and a later positive answer sets the result back to ResultInitial.
    if (!resolution.m_success)
    {
        m_result = ResultAliasUnknown;
        return false;
    }
    // Reaching the host gets 15 seconds on top of what is left: a deadline of 20000 becomes 35000.
    SetDeadline(GetDeadline() + kStepTimeoutMs);
    m_hostNodeId = resolution.m_nodeId;
    // With the type changed, StartJoin takes the node id route and uses the id just stored.
    m_joinType = JoinByNodeId;
    m_joinState = ConnectHostPending;
    m_result = ResultInitial;
    StartJoin();
    return false;
}

bool TaskJoinSession::ConnectHostPendingOnMessage(Message& message)
{
    if (IsA(&message, MessageConnectivityStarted::GetTypeInfo()))
    {
        LogDebug(LogCategory::P2PSession,
                 "TaskJoinSession::ConnectHostPendingOnMessage - MessageConnectivityStarted");
        const auto& started = static_cast<const MessageConnectivityStarted&>(message);
        // A join by endpoint learns the host's node id here. From then on it is matched by node id
        // and by the endpoint traversal reached, which may differ from the one given, and
        // OnTraversalResult, which ignores joins by endpoint, starts to apply.
        if (m_joinType == JoinByEndpoint && started.m_external == m_hostEndpoint)
        {
            m_hostNodeId = started.m_nodeId;
            m_joinType = JoinByNodeId;
        }
        return false;
    }
    if (IsA(&message, MessageNatTraversalResult::GetTypeInfo()))
    {
        OnTraversalResult(message);
        return false;
    }
    // Either side may have opened the connection, so an accepted and an incoming one are treated
    // alike.
    if (!IsA(&message, MessageConnectionAccepted::GetTypeInfo()) &&
        !IsA(&message, MessageIncomingConnection::GetTypeInfo()))
        return false;
    const auto& connection = static_cast<const TransportMessage&>(message);
    if (IsHostConnection(connection))
        AcceptHost(connection.GetEndpoint(), connection.GetNodeId());
    return false;
}

void TaskJoinSession::OnTraversalResult(const Message& message)
{
    const auto& result = static_cast<const MessageNatTraversalResult&>(message);
    // A failed traversal, or one toward another peer, changes nothing; the join keeps waiting
    // until its deadline.
    if (m_joinType != JoinByNodeId || result.m_peerNodeId != m_hostNodeId ||
        result.m_result != MessageNatTraversalResult::ResultSucceeded)
        return;
    // The result and the connection can arrive in either order. Stored here, the endpoint lets
    // IsHostConnection recognize a connection that comes later; one that came earlier is found in
    // the node's records below.
    m_reached = result.m_peerEndpoint;
    m_reachedKnown = true;
    // The connection may have come first (the host connected to this node).
    RemoteNode remote;
    NetNode* node = Node();
    if (node && node->FindRemoteNode(m_reached, remote) && remote.m_nodeId == m_hostNodeId)
        AcceptHost(m_reached, m_hostNodeId);
}

bool TaskJoinSession::FindRelayedHost(Endpoint& endpoint) const
{
    NetNode* node = Node();
    if (!node)
        return false;
    std::vector<RemoteNode> remotes;
    node->GetRemoteNodeEntries(remotes);
    for (const RemoteNode& remote : remotes)
    {
        // A record alone is not enough, since the connection it describes must still be live. On
        // false the caller's endpoint is left untouched.
        if (remote.m_nodeId == m_hostNodeId && remote.m_spareWord == RelayStage::kRelayedWord &&
            node->IsConnected(remote.m_activeEndpoint))
        {
            endpoint = remote.m_activeEndpoint;
            return true;
        }
    }
    return false;
}

bool TaskJoinSession::IsHostConnection(const TransportMessage& connection) const
{
    if (m_joinType == JoinByEndpoint)
        return connection.GetEndpoint() == m_hostEndpoint;
    // Before a traversal succeeds m_reachedKnown is false, so no connection matches, whatever node
    // id it carries.
    return m_joinType == JoinByNodeId && connection.GetNodeId() == m_hostNodeId && m_reachedKnown &&
           connection.GetEndpoint() == m_reached;
}

void TaskJoinSession::AcceptHost(const Endpoint& endpoint, uint64_t nodeId)
{
    LogDebug(LogCategory::P2PSession,
             "TaskJoinSession::ConnectHostPendingOnMessage - Host Accepted connection - Waiting member list");
    // Set before the calls below, which refuse other connections against this pair and send the
    // request to this endpoint.
    m_hostNodeId = nodeId;
    m_hostEndpoint = endpoint;
    m_joinState = ConnectedToHost;
    m_manager.RefuseOtherConnections(m_hostNodeId, m_hostEndpoint);
    const uint32_t step = GetOwner().GetNow() + kStepTimeoutMs;
    // The deadline is only ever moved later here. At 10000 the step ends at 25000: a deadline of
    // 20000 moves to 25000, while one of 40000 stays.
    if (IsLater(step, GetDeadline()))
        SetDeadline(step);
    SendJoinRequest();
}

void TaskJoinSession::RefuseHostImpostor(const Message& message)
{
    if (!IsA(&message, MessageConnectionAccepted::GetTypeInfo()) &&
        !IsA(&message, MessageIncomingConnection::GetTypeInfo()))
        return;
    const auto& connection = static_cast<const TransportMessage&>(message);
    if (connection.GetNodeId() == m_hostNodeId && connection.GetEndpoint() != m_hostEndpoint)
        m_manager.RefuseConnection(connection.GetEndpoint(), connection.GetNodeId(), m_hostEndpoint);
}

bool TaskJoinSession::ConnectedToHostOnMessage(Message& message)
{
    RefuseHostImpostor(message);
    // Only the host's own connection answers a join: its node id and its endpoint.
    if (!IsA(&message, MessageIncomingData::GetTypeInfo()) ||
        static_cast<const TransportMessage&>(message).GetNodeId() != m_hostNodeId ||
        !IncomingDataFrom(message, m_hostEndpoint))
        return false;
    Buffer* payload = nullptr;
    uint8_t id = 0;
    uint8_t code = 0;
    if (!m_manager.ReadHeader(message, payload, id, code))
        return false;
    if (code == P2PSessionManager::CodeMembersToConnect)
    {
        LogDebug(LogCategory::P2PSession,
                 "TaskJoinSession::ConnectedToHostOnMessage - Got Member list to connect to:");
        // An unreadable list leaves the state unchanged, so a join still in ConnectedToHost goes
        // on repeating its request.
        if (!ReadConnectList(*payload))
        {
            LogError(LogCategory::P2PSession, "Buffer Read error");
            return false;
        }
        ConnectAllMembers();
        m_joinState = ConnectingToMembers;
        return true;
    }
    if (code == P2PSessionManager::CodeJoinResponse)
        return ReadJoinResponse(*payload);
    // Other codes are not for this task, so the payload is rewound for whoever reads it next from
    // its header.
    payload->SetPosition(0);
    return false;
}

bool TaskJoinSession::ReadConnectList(Buffer& payload)
{
    uint32_t count = 0;
    if (!payload.ReadU32(count))
        return false;
    // Grown with what is read, never reserved from the announced count.
    std::vector<std::pair<uint64_t, Endpoint>> list;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint64_t nodeId = 0;
        Endpoint endpoint;
        if (!payload.ReadU64(nodeId) || !endpoint.Read(&payload))
            return false;
        list.emplace_back(nodeId, endpoint);
    }
    // Replaced only once every entry was read: if 5 are announced and 3 are present, the earlier
    // list stays. OnFailed disconnects what this list holds, so a partial one must not get in.
    m_connectList = std::move(list);
    return true;
}

bool TaskJoinSession::ReadJoinResponse(Buffer& payload)
{
    uint8_t result = 0;
    uint8_t mode = 0;
    // An answer too short for its two leading bytes does not count as one: m_answered stays false
    // and the join goes on waiting.
    if (!payload.ReadU8(result) || !payload.ReadU8(mode))
    {
        LogError(LogCategory::P2PSession, "Buffer Read error");
        return false;
    }
    m_mode = mode;
    LogDebug(LogCategory::P2PSession,
             "TaskJoinSession::ConnectedToHostOnMessage - Got Host Join Response : %d", result);
    // Must be set before Fail, because OnFailed reads it to decide whether to keep m_result or
    // derive one from the state.
    m_answered = true;
    if (result != 0)
    {
        m_result = result;
        Fail();
        return true;
    }
    m_members.clear();
    uint32_t count = 0;
    bool read = payload.ReadU32(count);
    for (uint32_t i = 0; read && i < count; ++i)
    {
        SessionMember member;
        read = member.Read(&payload);
        if (read)
            m_members.push_back(std::move(member));
    }
    // Members read before the break are dropped, so a failed join never exposes part of a list.
    if (!read)
    {
        LogError(LogCategory::P2PSession, "Buffer Read error");
        m_members.clear();
        m_result = ResultNoConnectivityClient;
        Fail();
        return true;
    }
    m_joinState = Joined;
    Succeed();
    return true;
}

// With a client members are reached by node id and the listed endpoints go unused; without one the
// transport connects straight to those endpoints.
void TaskJoinSession::ConnectAllMembers()
{
    ClientConnectivity* client = m_manager.FindConnectivityClient();
    NetNode* node = Node();
    for (const auto& [nodeId, endpoint] : m_connectList)
    {
        if (client)
        {
            LogDebug(LogCategory::P2PSession,
                     "TaskJoinSession::ConnectAllMembers - Connecting to : %llu through connectivity server",
                     LoggedId(nodeId));
            client->ConnectToNode(nodeId);
            continue;
        }
        LogDebug(LogCategory::P2PSession, "TaskJoinSession::ConnectAllMembers - Connecting to endpoint: %s",
                 endpoint.ToString().c_str());
        if (node && node->GetTransport() && !node->IsConnected(endpoint))
            node->GetTransport()->Connect(endpoint);
    }
    // The wait for the join response is counted afresh from now, even for an empty list: at 30000
    // the deadline becomes 45000, whatever it was before.
    SetDeadline(GetOwner().GetNow() + kStepTimeoutMs);
}

void TaskJoinSession::SendJoinRequest()
{
    NetNode* node = Node();
    if (!node)
        return;
    SessionMember self;
    self.m_host = true;
    self.m_local = true;
    self.m_nodeId = node->GetNodeId();
    self.m_name = m_manager.GetLocalName();
    const ContextData& userData = m_manager.GetLocalUserData();
    if (userData.GetLength() > 0)
        self.m_userData.Write(userData.GetLength(), userData.GetData());
    Buffer request = SessionPayload(P2PSessionManager::CodeJoinRequest);
    self.Write(&request);
    node->Send(m_hostEndpoint, request);
    // Reached only when there is a node; otherwise the time stays as it was.
    m_nextJoinRequest = GetOwner().GetNow() + kJoinRetryMs;
}

void TaskJoinSession::OnFailed()
{
    LogDebug(LogCategory::P2PSession, "TaskJoinSession::OnFailed - State : %d", m_joinState);
    // A result the host's answer set (its refusal, or an unreadable member list) is kept.
    if (!m_answered)
    {
        // States not named here keep the current result, so running out of time in
        // ConnectingToMembers leaves ResultInitial.
        switch (m_joinState)
        {
        case ConnectingToCoServer:
            m_result = ResultServerUnreachable;
            break;
        case ResolvingAlias:
            m_result = ResultAliasUnresolved;
            break;
        case ConnectHostPending:
            m_result = ResultHostUnreachable;
            break;
        case ConnectedToHost:
            m_result = ResultNoResponse;
            break;
        case NoConnectivityClient:
            m_result = ResultNoConnectivityClient;
            break;
        default:
            break;
        }
    }
    if (NetNode* node = Node())
    {
        // Drops the connections to listed members. The list is empty when the join failed before
        // one arrived.
        for (const auto& entry : m_connectList)
            node->Disconnect(entry.second);
    }
}
} // namespace ZorNet
