// Hosting a session: admission, announcements, relaying and the periodic member checks.
#include "ZorNet/Session/P2PSessionManagerHost.h"

#include <algorithm>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "ZorNet/Connectivity/ClientConnectivity.h"
#include "ZorNet/Core/Clock.h"
#include "ZorNet/Core/Logger.h"
#include "ZorNet/Node/NetNode.h"
#include "ZorNet/Session/SessionMessages.h"
#include "ZorNet/Transport/TransportMessages.h"

namespace ZorNet
{
namespace
{
// Runs the host side of a session around the member list. OnMessage answers enumerations, turns
// join requests into members, stores connection reports in m_connections and relays data under the
// sender's member id. In the all-to-host mode a joiner is created at once; in the all-to-all mode
// it stays pending until the reports show its links. A lost connection is only flagged on arrival:
// OnTick later removes the member, tells the others and settles pending joins, so both depend on
// the periodic tick.
unsigned long long Id(uint64_t value)
{
    return static_cast<unsigned long long>(value);
}
} // namespace

// Opening makes the host its own first member and lets joiners in. A call for the state the
// session already has does nothing, so a second open does not wipe the members.
void P2PSessionManagerHost::OpenSession(bool open)
{
    if (open)
    {
        if (m_state == StateHosting)
            return;
        m_state = StateHosting;
        m_admissionOpen = true;
        m_members.clear();
        m_connections.clear();
        SessionMember self;
        // The list was just emptied, so the host takes id 1 and NextFreeMemberId gives the first
        // joiner 2.
        self.m_memberId = 1;
        self.m_host = true;
        self.m_local = true;
        self.m_connected = true;
        self.m_name = m_localName;
        // Join answers list created members only, so the host has to be one to appear in them.
        self.m_state = SessionMember::StateCreated;
        self.m_nodeId = OwnNodeId();
        AddMember(self);
        return;
    }
    if (m_state == StateOffline)
        return;
    m_state = StateOffline;
    LeaveSession(LeaveByApplication);
    m_connections.clear();
    ClientConnectivity* client = FindConnectivityClient();
    if (client && !client->IsConnectedToServer())
        client->DisconnectServer();
}

bool P2PSessionManagerHost::OnMessage(Message& message)
{
    // The base class takes session data and relayed data; other session codes come back with the
    // payload rewound, so the header can be read again here.
    if (P2PSessionManager::OnMessage(message))
        return true;
    if (!IsA(&message, TransportMessage::GetTypeInfo()))
        return false;
    auto& transport = static_cast<TransportMessage&>(message);
    if (IsA(&message, MessageConnectionLost::GetTypeInfo()) ||
        IsA(&message, MessageDisconnection::GetTypeInfo()))
    {
        // Only the member's own connection ends it, never another claiming its node id.
        if (SessionMember* member = FindSender(transport))
            member->m_connected = false;
        // The member is only marked here and removed on a later tick. Returning false leaves the
        // message for others to see.
        m_connectionsChanged = true;
        return false;
    }
    Buffer* payload = nullptr;
    uint8_t id = 0;
    uint8_t code = 0;
    if (!ReadHeader(message, payload, id, code))
        return false;
    switch (code)
    {
    case CodeEnumRequest:
        AnswerEnumeration(message);
        return true;
    case CodeJoinRequest:
        // The code is consumed even when the message is of another kind, so such a request gets no
        // answer and goes no further.
        if (IsA(&message, MessageIncomingData::GetTypeInfo()))
            RequestJoinSession(transport, *payload);
        return true;
    case CodeConnectionState:
        if (IsA(&message, MessageIncomingData::GetTypeInfo()))
            OnConnectionState(transport, *payload);
        return true;
    case CodeDataToMember:
        RelayToMember(transport, *payload);
        return true;
    case CodeDataToAll:
        RelayToAll(transport, *payload);
        return true;
    default:
        // Undoes ReadHeader, so whoever handles the code next reads the payload from its start.
        payload->SetPosition(0);
        return false;
    }
}

// Describes the session to a node that is looking for one: the local name and the session context
// go back to the sender's endpoint, and no member is created.
void P2PSessionManagerHost::AnswerEnumeration(Message& message)
{
    if (!IsA(&message, MessageIncomingOfflineData::GetTypeInfo()) || !m_pNode)
        return;
    Buffer reply = SessionPayload(CodeEnumReply);
    reply.WriteString(m_localName);
    m_sessionContext.Write(reply);
    m_pNode->Send(static_cast<TransportMessage&>(message).GetEndpoint(), reply);
}

// Turns a request into a member. Whatever the payload says about id, node id, endpoint, state and
// flags is overwritten from the host's list and the transport message before the member is added.
void P2PSessionManagerHost::RequestJoinSession(const TransportMessage& message, Buffer& payload)
{
    LogDebug(LogCategory::P2PSession, "Received RequestJoinSession from %s/%llu",
             message.GetEndpoint().ToString().c_str(), Id(message.GetNodeId()));
    SessionMember member;
    if (!member.Read(&payload))
    {
        LogError(LogCategory::Buffer, "Error Reading from buffer");
        return;
    }
    // A member asking again is answered again, and stays one member.
    if (const SessionMember* known = FindSender(message))
    {
        // A pending member gets no second answer here; MeshCheck answers once its links are
        // complete or its time is up.
        if (known->m_state == SessionMember::StateCreated)
            SendResponseJoinSession(message.GetEndpoint(), JoinAccepted);
        return;
    }
    // The size includes the host and pending members. FindSender found no member with both this
    // node id and this endpoint, so the last test catches a node id already held at another
    // endpoint.
    if (!m_admissionOpen || m_members.size() >= kMaxMembers || FindMemberByNode(message.GetNodeId()))
    {
        SendResponseJoinSession(message.GetEndpoint(), JoinRefused);
        return;
    }
    member.m_state = SessionMember::StatePending;
    // Freed ids are used again: with 1, 2 and 4 in the list, the new member gets 3.
    member.m_memberId = NextFreeMemberId();
    member.m_nodeId = message.GetNodeId();
    member.m_endpoint = message.GetEndpoint();
    member.m_startTime = GetNow();
    member.m_connected = true;
    member.m_local = false;
    member.m_host = false;
    if (m_mode == ModeAllToAll)
    {
        // Tells the joiner whom to connect to: a count, then a node id and endpoint for each.
        // Pending members are included, so two nodes joining at the same time also link up.
        Buffer list = SessionPayload(CodeMembersToConnect);
        std::vector<const SessionMember*> others;
        for (const SessionMember& other : m_members)
        {
            if (other.m_nodeId != OwnNodeId() && other.m_nodeId != member.m_nodeId)
                others.push_back(&other);
        }
        list.WriteU32(static_cast<uint32_t>(others.size()));
        for (const SessionMember* other : others)
        {
            list.WriteU64(other->m_nodeId);
            other->m_endpoint.Write(&list);
        }
        m_pNode->Send(member.m_endpoint, list);
        // Added while pending, so it is not announced; the acceptance waits for MeshCheck.
        AddMember(member);
        return;
    }
    if (m_mode != ModeAllToHost)
        return;
    member.m_state = SessionMember::StateCreated;
    // Must precede the answer, which is built from m_members: the first joiner receives members 1
    // and 2, with 2 marked local. SendCreateMember then tells the peers that were there before.
    AddMember(member);
    SendResponseJoinSession(member.m_endpoint, JoinAccepted);
    SendCreateMember(member);
}

// Sends the result and the mode, and for an acceptance also the created members, the receiver
// among them. Other results end after the mode byte.
void P2PSessionManagerHost::SendResponseJoinSession(const Endpoint& endpoint, uint8_t result)
{
    if (!m_pNode)
        return;
    Buffer response = SessionPayload(CodeJoinResponse);
    response.WriteU8(result);
    response.WriteU8(static_cast<uint8_t>(m_mode & 0xFF));
    RemoteNode remote;
    // Only the host's own record uses this lookup, so a failure is logged and the answer still
    // goes out with a default RemoteNode.
    if (!m_pNode->FindRemoteNode(endpoint, remote))
    {
        LogError(LogCategory::P2PSession, "Cannot get remote node info for :%s", endpoint.ToString().c_str());
        remote = RemoteNode();
    }
    LogDebug(LogCategory::P2PSession, "SendResponseJoinSession :%d  To : %s ", result,
             endpoint.ToString().c_str());
    if (result == JoinAccepted)
    {
        std::vector<SessionMember> created;
        for (const SessionMember& member : m_members)
        {
            if (member.m_state != SessionMember::StateCreated)
                continue;
            // Adjusted in a copy because the values hold for this receiver alone: local means
            // local to it, and the host's entry, which OpenSession gives no endpoint, takes
            // m_seenAs from the receiver's node record.
            SessionMember copy = member;
            copy.m_local = member.m_endpoint == endpoint;
            if (member.m_nodeId == OwnNodeId())
                copy.m_endpoint = remote.m_seenAs;
            created.push_back(std::move(copy));
        }
        // Counted after the filter, so the number matches the records that follow even while
        // members are pending.
        response.WriteU32(static_cast<uint32_t>(created.size()));
        for (const SessionMember& member : created)
            member.Write(&response);
    }
    m_pNode->Send(endpoint, response);
}

// The new member is skipped because its join answer already lists it. Pending members are skipped
// too and learn of it from their own acceptance.
void P2PSessionManagerHost::SendCreateMember(const SessionMember& member)
{
    Buffer payload = SessionPayload(CodeCreateMember);
    member.Write(&payload);
    for (const SessionMember& other : m_members)
    {
        if (other.m_state == SessionMember::StateCreated && other.m_nodeId != member.m_nodeId &&
            other.m_nodeId != OwnNodeId())
            m_pNode->Send(other.m_endpoint, payload);
    }
}

// Announces only; the caller removes the member afterwards, which lets the checks call this while
// walking the list.
void P2PSessionManagerHost::SendDestroyMember(uint32_t memberId)
{
    LogDebug(LogCategory::P2PSession, "Send Destroy member : %llu", Id(memberId));
    Buffer payload = SessionPayload(CodeDestroyMember);
    payload.WriteU32(memberId);
    if (m_pNode)
        SendToAll(payload);
}

void P2PSessionManagerHost::OnConnectionState(const TransportMessage& message, Buffer& payload)
{
    const std::string from = message.GetEndpoint().ToString();
    LogDebug(LogCategory::P2PSession, "Received connection state from (%s / %llu)", from.c_str(),
             Id(message.GetNodeId()));
    m_connectionsChanged = true;
    uint32_t count = 0;
    std::vector<uint64_t> nodes;
    bool read = payload.ReadU32(count);
    // The count comes from the sender, so the list grows only by ids actually read. A count of 5
    // followed by two ids fails on the third read.
    for (uint32_t i = 0; read && i < count; ++i)
    {
        uint64_t node = 0;
        read = payload.ReadU64(node);
        if (read)
            nodes.push_back(node);
    }
    // A report cut short is dropped whole, and the member's previous entry stays in force.
    if (!read)
    {
        LogError(LogCategory::P2PSession, "Buffer read");
        return;
    }
    for (uint64_t node : nodes)
        LogDebug(LogCategory::P2PSession, "%s/%llu has connection with %llu", from.c_str(),
                 Id(message.GetNodeId()), Id(node));
    // A node that is no longer a member must not get an entry, or CheckConnectedwithEveryOne would
    // demand that its list name each later joiner.
    SessionMember* member = FindSender(message);
    if (!member)
    {
        LogDebug(LogCategory::P2PSession, "Not member any more");
        return;
    }
    // From here on the member's report counts in RemoveMissingLinks. The new list replaces the old
    // one, so a link that is no longer named is gone.
    member->m_reported = true;
    m_connections[member->m_nodeId] = std::move(nodes);
    LogDebug(LogCategory::P2PSession, "Current Connection Map state is now:\n%s",
             ConnectionMapText().c_str());
}

// Gives one line per reporting node: node 7 with links to 8 and 9 becomes "7 : 8 9 ".
std::string P2PSessionManagerHost::ConnectionMapText() const
{
    std::ostringstream text;
    text << "Host connection map : \n";
    for (const auto& [node, list] : m_connections)
    {
        text << node << " : ";
        for (uint64_t other : list)
            text << other << " ";
        text << "\n";
    }
    return text.str();
}

// Rewraps a member's data for its receivers: the relay code, the sender's id, then the block. The
// id comes from the host's list, not the payload, and only its low byte is sent. The block is
// handed back as well, since RelayToAll also delivers it locally.
bool P2PSessionManagerHost::ReadRelayed(const SessionMember& sender, Buffer& payload, Buffer& block,
                                        Buffer& relayed)
{
    if (!block.ReadFrom(payload))
    {
        LogError(LogCategory::P2PSession, "Buffer read");
        return false;
    }
    relayed = SessionPayload(CodeRelayedData);
    relayed.WriteU8(static_cast<uint8_t>(sender.m_memberId & 0xFF));
    block.WriteTo(relayed);
    return true;
}

void P2PSessionManagerHost::RelayToMember(const TransportMessage& message, Buffer& payload)
{
    if (!IsA(&message, MessageIncomingData::GetTypeInfo()))
        return;
    const SessionMember* sender = FindSender(message);
    if (!sender)
        return;
    uint8_t targetId = 0;
    if (!payload.ReadU8(targetId))
    {
        LogError(LogCategory::P2PSession, "Buffer read");
        return;
    }
    // Data for an unknown id is dropped without telling the sender.
    const SessionMember* target = FindMemberById(targetId);
    Buffer block;
    Buffer relayed;
    if (target && ReadRelayed(*sender, payload, block, relayed))
        m_pNode->Send(target->m_endpoint, relayed);
}

void P2PSessionManagerHost::RelayToAll(const TransportMessage& message, Buffer& payload)
{
    if (!IsA(&message, MessageIncomingData::GetTypeInfo()))
        return;
    const SessionMember* sender = FindSender(message);
    Buffer block;
    Buffer relayed;
    if (!sender || !ReadRelayed(*sender, payload, block, relayed))
        return;
    SendToAll(relayed);
    // The host's application gets the data too and must read it from the start. The move comes
    // last because it gives the block away.
    block.SetPosition(0);
    PostMessage(std::make_unique<MessageSessionData>(sender->m_memberId, std::move(block)));
}

// Only the all-to-all mode depends on links between peers, so it has its own check; with the mode
// unset neither runs.
void P2PSessionManagerHost::OnTick()
{
    if (m_mode == ModeAllToAll)
        MeshCheck();
    else if (m_mode == ModeAllToHost)
        StarCheck();
}

void P2PSessionManagerHost::StarCheck()
{
    // Removal waits until the loop has ended, since it would change the vector being walked.
    std::vector<uint64_t> gone;
    for (const SessionMember& member : m_members)
    {
        if (member.m_state != SessionMember::StateCreated || member.m_connected)
            continue;
        LogDebug(LogCategory::P2PSession, "Removing host disconnected member :%s/%llu ",
                 member.m_endpoint.ToString().c_str(), Id(member.m_nodeId));
        gone.push_back(member.m_nodeId);
        SendDestroyMember(member.m_memberId);
    }
    for (uint64_t node : gone)
        RemoveMember(node);
}

void P2PSessionManagerHost::MeshCheck()
{
    const uint32_t now = GetNow();
    std::vector<uint64_t> gone;
    for (size_t i = 0; i < m_members.size(); ++i)
    {
        SessionMember& member = m_members[i];
        if (member.m_local)
            continue;
        const std::string where = member.m_endpoint.ToString();
        // Tested before the links, so a member past its time is turned down even if they have just
        // become complete. The others need no destroy message, as a pending member was never
        // announced to them.
        if (member.m_state == SessionMember::StatePending &&
            IsLater(now, member.m_startTime + kPendingTimeoutMs))
        {
            LogDebug(LogCategory::P2PSession, "Sending Negative response to pending member :%s/%llu ",
                     where.c_str(), Id(member.m_nodeId));
            SendResponseJoinSession(member.m_endpoint, JoinTimedOut);
            gone.push_back(member.m_nodeId);
        }
        else if (member.m_state == SessionMember::StatePending && CheckConnectedwithEveryOne(member.m_nodeId))
        {
            // Must change before the answer goes out, because that lists created members only and
            // the newcomer has to find itself there.
            member.m_state = SessionMember::StateCreated;
            member.m_local = false;
            member.m_host = false;
            member.m_connected = true;
            const SessionMember accepted = member;
            SendResponseJoinSession(accepted.m_endpoint, JoinAccepted);
            // AddMember did not announce the member while it was pending, so the host's
            // application is told here.
            PostMessage(std::make_unique<MessageCreateMember>(accepted));
            SendCreateMember(accepted);
            LogDebug(LogCategory::P2PSession, "Accepted pending member :%s/%llu ", where.c_str(),
                     Id(accepted.m_nodeId));
        }
        else if (member.m_state == SessionMember::StateCreated && !member.m_connected)
        {
            LogDebug(LogCategory::P2PSession, "Removing host disconnected member :%s/%llu ", where.c_str(),
                     Id(member.m_nodeId));
            gone.push_back(member.m_nodeId);
            SendDestroyMember(member.m_memberId);
        }
    }
    for (uint64_t node : gone)
    {
        // A departed node's old list would not name later joiners, so an entry left behind would
        // make CheckConnectedwithEveryOne fail for them.
        m_connections.erase(node);
        RemoveMember(node);
    }
    // Runs after the removals, so members already gone are not counted as missing links.
    RemoveMissingLinks();
}

// Counts, for each created peer, the other peers' reports that leave it out. At most one member is
// removed per call, and the next tick counts again on the smaller list.
void P2PSessionManagerHost::RemoveMissingLinks()
{
    const uint64_t own = OwnNodeId();
    std::ostringstream text;
    std::vector<std::pair<uint32_t, uint64_t>> counts;
    for (const SessionMember& i : m_members)
    {
        if (i.m_state != SessionMember::StateCreated || i.m_nodeId == own)
            continue;
        uint32_t missing = 0;
        for (const SessionMember& j : m_members)
        {
            // A member that has not reported yet is passed over, since having no entry would look
            // like having no links at all.
            if (j.m_state != SessionMember::StateCreated || !j.m_reported || j.m_nodeId == i.m_nodeId ||
                j.m_nodeId == own || HasConnection(j.m_nodeId, i.m_nodeId))
                continue;
            ++missing;
            text << "No Connection between " << j.m_nodeId << " and " << i.m_nodeId << "\n";
        }
        if (missing > 0)
            counts.emplace_back(missing, i.m_nodeId);
    }
    if (!text.str().empty())
        LogDebug(LogCategory::P2PSession, "%s", text.str().c_str());
    if (counts.empty())
        return;
    // The member with the fewest missing links goes first.
    std::stable_sort(counts.begin(), counts.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Equal counts keep the list's id order. If nodes 20, 30 and 40 hold ids 2, 3 and 4 and only
    // 20 and 40 lack each other, the counts are (1, 20) and (1, 40), and 20 is removed.
    const SessionMember* member = FindMemberByNode(counts.front().second);
    LogDebug(LogCategory::P2PSession, "Removing partially disconnected member :%s/%llu ",
             member->m_endpoint.ToString().c_str(), Id(member->m_nodeId));
    // Uses the pointer before RemoveMember changes the list; the steps after it take the node id
    // from counts.
    SendDestroyMember(member->m_memberId);
    LogDebug(LogCategory::P2PSession, "%s", ConnectionMapText().c_str());
    m_connections.erase(counts.front().second);
    RemoveMember(counts.front().second);
}

bool P2PSessionManagerHost::CheckConnectedwithEveryOne(uint64_t nodeId) const
{
    // With the host as the only created member there is no created peer to report on the joiner,
    // so the host's own connection decides.
    if (CountCreatedMembers() < 2)
        return m_pNode && m_pNode->IsConnectedToNode(nodeId);
    // Each entry except the joiner's own must name it. If 7 lists 8 and 9 but 8 lists only 7, node
    // 9 fails on the entry of 8.
    for (const auto& [node, list] : m_connections)
    {
        if (node != nodeId && std::find(list.begin(), list.end(), nodeId) == list.end())
            return false;
    }
    LogDebug(LogCategory::P2PSession,
             "CheckConnectedwithEveryOne :%llu Is connected with all session members", Id(nodeId));
    return true;
}

// Looks one way: whether the last report of the first node names the second. A node without an
// entry gives false, so RemoveMissingLinks tests m_reported beforehand.
bool P2PSessionManagerHost::HasConnection(uint64_t from, uint64_t to) const
{
    const auto found = m_connections.find(from);
    return found != m_connections.end() &&
           std::find(found->second.begin(), found->second.end(), to) != found->second.end();
}
} // namespace ZorNet
