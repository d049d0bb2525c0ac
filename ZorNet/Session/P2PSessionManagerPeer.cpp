// Joining and following a session as a peer.
#include "ZorNet/Session/P2PSessionManagerPeer.h"

#include <memory>
#include <utility>
#include <vector>

#include "ZorNet/Connectivity/ConnectivityMessages.h"
#include "ZorNet/Core/Logger.h"
#include "ZorNet/Node/NetNode.h"
#include "ZorNet/Session/SessionMessages.h"
#include "ZorNet/Session/TaskJoinSession.h"
#include "ZorNet/Transport/TransportMessages.h"

namespace ZorNet
{
namespace
{
// A processor of the named class or of a class derived from it.
bool IsNamed(const TypedObject* object, const std::string& name)
{
    // Comparing recorded names lets this file recognise a class whose header it does not include.
    // The loop ends at a record without a parent.
    for (const MessageTypeInfo* record = &object->GetRuntimeTypeInfo(); record; record = record->GetParent())
    {
        if (record->GetName() == name)
            return true;
    }
    return false;
}
} // namespace

// Goes by the active tasks, not by m_state, so StartJoin also refuses while the state is back to
// StateOffline but a join task is still active.
bool P2PSessionManagerPeer::HasPendingJoin() const
{
    for (const auto& task : GetActiveTasks())
    {
        if (IsA(task.get(), TaskJoinSession::GetTypeInfo()))
            return true;
    }
    return false;
}

bool P2PSessionManagerPeer::StartJoin(std::unique_ptr<TaskJoinSession> task)
{
    if (m_state != StateOffline)
        return false;
    if (HasPendingJoin())
    {
        LogInfo(LogCategory::P2PSession, "Join Already Pending - Retry Later");
        return false;
    }
    // Set before the task starts, so another JoinByEndpoint or JoinByAlias fails at the state
    // check. OnTaskSucceeded moves it on to StateInSession, OnTaskFailed back to StateOffline.
    m_state = StateConnectSessionPending;
    // UseOwnConnection prefers this map to the host's record, so an endpoint left from an earlier
    // join would win over a current one.
    m_reachedNodes.clear();
    StartTask(std::move(task), kJoinTimeoutMs);
    return true;
}

bool P2PSessionManagerPeer::JoinByEndpoint(const Endpoint& endpoint)
{
    auto task = std::make_unique<TaskJoinSession>(*this);
    task->m_joinType = TaskJoinSession::JoinByEndpoint;
    task->m_hostEndpoint = endpoint;
    return StartJoin(std::move(task));
}

bool P2PSessionManagerPeer::JoinByAlias(const std::string& alias)
{
    auto task = std::make_unique<TaskJoinSession>(*this);
    task->m_joinType = TaskJoinSession::JoinByAlias;
    task->m_alias = alias;
    return StartJoin(std::move(task));
}

bool P2PSessionManagerPeer::IsFromHost(const Message& message) const
{
    // The type test must precede the cast. It also means that a lost connection or a disconnection
    // gives false here, even when it concerns the host.
    if (!IsA(&message, MessageIncomingData::GetTypeInfo()))
        return false;
    const auto& data = static_cast<const TransportMessage&>(message);
    return data.GetNodeId() == m_hostNodeId && data.GetEndpoint() == m_hostEndpoint;
}

// Returns false on every path, so OnMessage reports the event as not consumed. A lost member other
// than the host stays in m_members, marked as not connected; OnTick then reports to the host, and
// the record goes when the host orders its destruction.
bool P2PSessionManagerPeer::OnConnectionGone(const TransportMessage& lost)
{
    // Only the member's own connection ends it, never another claiming its node id.
    SessionMember* member = FindSender(lost);
    if (!member)
        return false;
    if (!member->m_host)
    {
        member->m_connected = false;
        m_connectionsChanged = true;
        return false;
    }
    LogDebug(LogCategory::P2PSession, "P2PSessionManagerPeer::OnMessage - Host is lost");
    if (m_pNode)
    {
        // With a host migration handler among the node's services, the loss of the host does not
        // end the session here: the state and the member list stay as they are.
        for (const MessageProcessor* processor : m_pNode->GetServices())
        {
            if (IsNamed(processor, "ZorNet::HostMigrationHandler"))
                return false;
        }
    }
    LeaveSession(LeaveHostLost);
    return false;
}

bool P2PSessionManagerPeer::IsDataFromAnotherPeer(Message& message)
{
    Buffer* payload = nullptr;
    uint8_t id = 0;
    uint8_t code = 0;
    if (m_mode != ModeAllToHost || !ReadHeader(message, payload, id, code))
        return false;
    // Rewound whatever the answer is, because OnMessage passes the same message on to the shared
    // delivery when this returns false, and the header must be readable again.
    payload->SetPosition(0);
    // Strangers are left to the shared delivery, which logs and drops them.
    return code == CodeSessionData && IsA(&message, MessageIncomingData::GetTypeInfo()) &&
           !IsFromHost(message) && FindSender(static_cast<const TransportMessage&>(message));
}

void P2PSessionManagerPeer::NoteTraversal(const Message& message)
{
    if (!IsA(&message, MessageNatTraversalResult::GetTypeInfo()))
        return;
    const auto& result = static_cast<const MessageNatTraversalResult&>(message);
    // A later traversal to the same node replaces the earlier endpoint.
    if (result.m_result == MessageNatTraversalResult::ResultSucceeded)
        m_reachedNodes[result.m_peerNodeId] = result.m_peerEndpoint;
}

// The order of the steps matters. Data from another peer is swallowed before the shared delivery
// can hand it out, and a traversal result is noted before the shared handling or a task can
// consume the message. Join tasks see what is left, and the host's create and destroy orders come
// last. True means that the message is consumed.
bool P2PSessionManagerPeer::OnMessage(Message& message)
{
    // In "AllToHost" every packet comes through the host; a peer's own connection carries none.
    if (IsDataFromAnotherPeer(message))
        return true;
    NoteTraversal(message);
    if (P2PSessionManager::OnMessage(message))
        return true;
    if (m_state == StateInSession)
    {
        // Handled only while in session; in other states these messages go straight on to the
        // tasks.
        if (IsA(&message, MessageConnectionLost::GetTypeInfo()) ||
            IsA(&message, MessageDisconnection::GetTypeInfo()))
            return OnConnectionGone(static_cast<const TransportMessage&>(message));
        if (IsA(&message, MessageIncomingConnection::GetTypeInfo()) ||
            IsA(&message, MessageConnectionAccepted::GetTypeInfo()))
            m_connectionsChanged = true;
    }
    if (TaskManager::OnMessage(message))
    {
        TaskManager::Update();
        return true;
    }
    Buffer* payload = nullptr;
    uint8_t id = 0;
    uint8_t code = 0;
    if (!ReadHeader(message, payload, id, code))
        return false;
    if (code != CodeCreateMember && code != CodeDestroyMember)
    {
        // The header was read only to look at the code, so the payload goes back to its start for
        // whoever handles the message next.
        payload->SetPosition(0);
        return false;
    }
    // Only the host creates and destroys members; anyone else's order changes nothing.
    if (!IsFromHost(message))
        return true;
    if (code == CodeCreateMember)
        CreateMember(*payload);
    else
        DestroyMember(*payload);
    return true;
}

// Tries one endpoint only. If the host recorded A but a traversal reached B, only B is looked up,
// even if a connection exists at A. The member's endpoint changes on success alone; on failure the
// record is untouched.
bool P2PSessionManagerPeer::UseOwnConnection(SessionMember& member) const
{
    // Where a traversal reached the node, else where the host recorded it: never merely some
    // connection claiming its node id.
    const auto reached = m_reachedNodes.find(member.m_nodeId);
    const Endpoint at = reached != m_reachedNodes.end() ? reached->second : member.m_endpoint;
    RemoteNode remote;
    if (!m_pNode || !m_pNode->FindRemoteNode(at, remote) || remote.m_nodeId != member.m_nodeId)
        return false;
    member.m_endpoint = at;
    return true;
}

void P2PSessionManagerPeer::TakeMember(SessionMember member)
{
    // The host, and in "AllToAll" every member, is reached at its record's endpoint: another
    // connection claiming its node id is a stranger's.
    if (member.m_nodeId != OwnNodeId() && (member.m_nodeId == m_hostNodeId || m_mode == ModeAllToAll))
        RefuseOtherConnections(member.m_nodeId, member.m_endpoint);
    // Posted before the push, because the move below empties the record that the message is built
    // from. Callers must have settled the endpoint by now, since the refusal above relies on it.
    PostMessage(std::make_unique<MessageCreateMember>(member));
    m_members.push_back(std::move(member));
}

void P2PSessionManagerPeer::CreateMember(Buffer& payload)
{
    SessionMember member;
    if (!member.Read(&payload))
    {
        LogError(LogCategory::P2PSession, "Buffer write error");
        return;
    }
    // In "AllToAll" one member that cannot be reached ends the session for this node. In the other
    // mode the record is taken with the endpoint the host sent, and no connection is looked for.
    if (m_mode == ModeAllToAll && !UseOwnConnection(member))
    {
        LeaveSession(LeaveMemberUnreachable);
        return;
    }
    TakeMember(std::move(member));
}

void P2PSessionManagerPeer::DestroyMember(Buffer& payload)
{
    uint32_t memberId = 0;
    if (!payload.ReadU32(memberId))
    {
        LogError(LogCategory::P2PSession, "Buffer write error");
        return;
    }
    const SessionMember* member = FindMemberById(memberId);
    // An order for an unknown id, such as a repeated one, changes nothing.
    if (!member)
        return;
    const SessionMember* self = FindMemberByNode(OwnNodeId());
    if (self && self->m_memberId == memberId)
    {
        LeaveSession(LeaveDestroyedByHost);
        return;
    }
    // Copied first, because RemoveMember drops the record that the pointer refers to. For the same
    // reason the disconnect, which needs the record, comes before the removal.
    const uint64_t nodeId = member->m_nodeId;
    DisconnectMember(*member);
    RemoveMember(nodeId);
}

void P2PSessionManagerPeer::OnTick()
{
    if (m_connectionsChanged)
        SendConnectionState();
}

void P2PSessionManagerPeer::SendConnectionState()
{
    if (!m_pNode)
        return;
    std::vector<std::pair<uint64_t, Endpoint>> nodes;
    m_pNode->GetRemoteNodes(nodes);
    Buffer payload = SessionPayload(CodeConnectionState);
    // A count and then the node ids; endpoints are not sent. Three remote nodes give 4 + 3 * 8 =
    // 28 bytes after what SessionPayload has written.
    payload.WriteU32(static_cast<uint32_t>(nodes.size()));
    for (const auto& entry : nodes)
        payload.WriteU64(entry.first);
    LogDebug(LogCategory::P2PSession, "Sent connection State");
    m_pNode->Send(m_hostEndpoint, payload);
}

void P2PSessionManagerPeer::SetHost(const SessionMember& host)
{
    m_hostNodeId = host.m_nodeId;
    m_hostEndpoint = host.m_endpoint;
    // OnConnectionGone decides by this flag whether a loss concerns the host, so it must agree
    // with m_hostNodeId.
    for (SessionMember& member : m_members)
        member.m_host = member.m_nodeId == host.m_nodeId;
}

void P2PSessionManagerPeer::OnTaskSucceeded(std::unique_ptr<Task> task)
{
    if (!IsA(task.get(), TaskJoinSession::GetTypeInfo()))
        return;
    auto& join = static_cast<TaskJoinSession&>(*task);
    auto response = std::make_unique<MessageResponseJoinSession>(join.m_hostNodeId, join.m_hostEndpoint,
                                                                 TaskJoinSession::ResultJoined);
    // Host, state and mode are set before the loop, because TakeMember reads the host's node id
    // and the mode.
    m_hostNodeId = join.m_hostNodeId;
    m_hostEndpoint = join.m_hostEndpoint;
    m_state = StateInSession;
    m_mode = join.m_mode;
    bool failed = false;
    for (SessionMember& member : join.m_members)
    {
        // The host is reached where the join reached it (its relayed endpoint through a relay),
        // not at the address it reported seeing itself at.
        if (member.m_nodeId == m_hostNodeId)
            member.m_endpoint = m_hostEndpoint;
        else if (m_mode == ModeAllToAll && member.m_nodeId != OwnNodeId() && !UseOwnConnection(member))
        {
            // Members taken before this one have already been announced and stay in the list until
            // the session is left below.
            failed = true;
            break;
        }
        TakeMember(member);
    }
    // Posted after the member announcements and before any leave, so even a join that fails on an
    // unreachable member first reports ResultJoined.
    PostMessage(std::move(response));
    if (failed)
        LeaveSession(LeaveMemberUnreachable);
    else
        SendConnectionState();
}

void P2PSessionManagerPeer::OnTaskFailed(std::unique_ptr<Task> task)
{
    if (!IsA(task.get(), TaskJoinSession::GetTypeInfo()))
        return;
    const auto& join = static_cast<const TaskJoinSession&>(*task);
    PostMessage(
        std::make_unique<MessageResponseJoinSession>(join.m_hostNodeId, join.m_hostEndpoint, join.m_result));
    // Back to offline, which StartJoin requires before it accepts another attempt.
    m_state = StateOffline;
}

void P2PSessionManagerPeer::OnTaskTimedOut(std::unique_ptr<Task> task)
{
    LogError(LogCategory::P2PSession, "OnTaskTimeOut : Task : %s", task->GetTypeName().c_str());
    // Running out of time is reported as the completion of an enumeration, not as a failure. Any
    // other task goes to OnTaskFailed, which ignores all but joins.
    if (task->GetTypeName() == "ZorNet::TaskEnum")
    {
        PostMessage(std::make_unique<MessageEnumComplete>());
        return;
    }
    OnTaskFailed(std::move(task));
}
} // namespace ZorNet
