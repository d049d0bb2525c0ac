// Members, routing and delivery of session data, and leaving a session.
#include "ZorNet/Session/P2PSessionManager.h"

#include <algorithm>
#include <memory>
#include <sstream>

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
const char* StateName(int32_t state)
{
    // Indexed by the state's value, so the order of the names must follow the numbering of the
    // states. A value outside 0 to 3 gets the fixed text instead of a read past the table.
    static const char* const names[] = {"Offline", "Hosting", "ConnectSessionPending", "InSession"};
    return state >= 0 && state < 4 ? names[state] : "UNMATCHED ENUM VALUE";
}

const char* ModeName(int32_t mode)
{
    static const char* const names[] = {"Unset", "AllToAll", "AllToHost"};
    return mode >= 0 && mode < 3 ? names[mode] : "UNMATCHED ENUM VALUE";
}

// NextFreeMemberId relies on this order to find gaps, so the list is sorted after every insertion
// or copy.
void SortById(std::vector<SessionMember>& members)
{
    std::stable_sort(members.begin(), members.end(),
                     [](const SessionMember& a, const SessionMember& b)
                     { return a.m_memberId < b.m_memberId; });
}
} // namespace

// Begins each outgoing session payload with the two bytes that ReadServiceHeader expects; the
// caller appends the rest.
Buffer SessionPayload(uint8_t code)
{
    Buffer payload;
    payload.WriteU8(ServiceIdSession);
    payload.WriteU8(code);
    return payload;
}

P2PSessionManager::P2PSessionManager() : Service(ServiceIdSession, "ServiceP2PSessionManager")
{
    // The node is looked up at each call, so tasks and ticks change to the node's clock once there
    // is a node.
    SetClock([this] { return m_pNode ? m_pNode->GetTime() : GetTimeMs(); });
    m_lastTick = GetNow();
}

P2PSessionManager::~P2PSessionManager()
{
    // The client was given a raw pointer to this object, so it has to be told before the object is
    // gone.
    if (ClientConnectivity* client = FindConnectivityClient())
        client->RemoveSubscriber(this);
}

ClientConnectivity* P2PSessionManager::FindConnectivityClient() const
{
    if (!m_pNode)
        return nullptr;
    for (MessageProcessor* processor : m_pNode->GetServices())
    {
        if (IsA(processor, ClientConnectivity::GetTypeInfo()))
            return static_cast<ClientConnectivity*>(processor);
    }
    return nullptr;
}

// Subscribes only to a client that is already among the node's services; one registered afterwards
// is not picked up here.
void P2PSessionManager::OnRegistered()
{
    if (ClientConnectivity* client = FindConnectivityClient())
        client->AddSubscriber(this);
}

bool P2PSessionManager::OnMessage(Message& message)
{
    // Comes first so that a refused connection message counts as consumed and goes no further in
    // this handler.
    if (RefuseImpostor(message))
        return true;
    Buffer* payload = nullptr;
    uint8_t id = 0;
    uint8_t code = 0;
    if (!ReadHeader(message, payload, id, code))
        return false;
    if (code == CodeSessionData)
    {
        DeliverSessionData(message, *payload);
        return true;
    }
    if (code == CodeRelayedData)
    {
        DeliverRelayedData(message, *payload);
        return true;
    }
    // Reading the header moved the position to 2. It goes back to the start so that whoever
    // handles the other codes can read the header again.
    payload->SetPosition(0);
    return false;
}

void P2PSessionManager::Update()
{
    TaskManager::Update();
    const uint32_t now = GetNow();
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 it is 32
    // ms. A tick needs more than the full period to have passed.
    if (now - m_lastTick <= m_tickPeriod)
        return;
    OnTick();
    m_lastTick = now;
    // Cleared after OnTick, so the tick still sees whether connections changed since the last one.
    m_connectionsChanged = false;
}

uint64_t P2PSessionManager::OwnNodeId() const
{
    return m_pNode ? m_pNode->GetNodeId() : 0;
}

// Works only while hosting or in a session, and only when both the host and this node are in the
// member list. A local copy is posted as a message rather than sent. The rest goes straight to the
// members or through the host, depending on the mode.
bool P2PSessionManager::SendSessionData(uint32_t target, const Buffer& data, bool deliverLocally)
{
    if (m_state != StateHosting && m_state != StateInSession)
        return false;
    const SessionMember* host = GetHostMember();
    const SessionMember* self = FindMemberByNode(OwnNodeId());
    if (!host || !self || !m_pNode)
        return false;
    // The ids are copied out because the two pointers lead into the member list and would not
    // survive a change to it.
    const uint32_t selfId = self->m_memberId;
    const uint32_t hostId = host->m_memberId;
    const uint64_t hostNode = host->m_nodeId;
    if (deliverLocally && (target == selfId || target == kAllMembers))
    {
        Buffer copy(data);
        // The copy is rewound so that the receiver reads it from the start, wherever the caller's
        // buffer stood.
        copy.SetPosition(0);
        PostMessage(std::make_unique<MessageSessionData>(selfId, std::move(copy)));
        if (target == selfId)
            return true;
    }
    // The host itself sends directly in any mode, and so does anyone whose target is the host.
    // Only member-to-member data and data to everyone need the detour in AllToHost mode; with the
    // mode unset they are not sent.
    if (m_mode == ModeAllToAll || hostNode == OwnNodeId() || target == hostId)
        return SendDirectly(target, data);
    if (m_mode == ModeAllToHost)
        return SendThroughHost(target, data);
    return false;
}

bool P2PSessionManager::SendDirectly(uint32_t target, const Buffer& data)
{
    Buffer payload = SessionPayload(CodeSessionData);
    // WriteTo stores the data as a block, which DeliverSessionData takes out again with ReadFrom.
    data.WriteTo(payload);
    if (target == kAllMembers)
    {
        SendToAll(payload);
        return true;
    }
    // True tells the caller that the data had a route, not that it arrived: a target that is not
    // in the list is passed over.
    if (const SessionMember* member = FindMemberById(target))
        m_pNode->Send(member->m_endpoint, payload);
    return true;
}

void P2PSessionManager::SendToAll(const Buffer& payload)
{
    const uint64_t own = OwnNodeId();
    for (const SessionMember& member : m_members)
    {
        if (member.m_nodeId != own)
            m_pNode->Send(member.m_endpoint, payload);
    }
}

bool P2PSessionManager::SendThroughHost(uint32_t target, const Buffer& data)
{
    const SessionMember* host = GetHostMember();
    if (!host)
        return false;
    // The code tells the host whether a target byte follows. Data for member 5 is the header, the
    // byte 5 and the block; data for everyone has the block right after the header.
    Buffer payload = SessionPayload(target == kAllMembers ? CodeDataToAll : CodeDataToMember);
    if (target != kAllMembers)
        payload.WriteU8(static_cast<uint8_t>(target & 0xFF));
    data.WriteTo(payload);
    m_pNode->Send(host->m_endpoint, payload);
    return true;
}

void P2PSessionManager::DeliverSessionData(Message& message, Buffer& payload)
{
    // ReadHeader also lets out-of-band data through, but session data counts only when it came
    // over a connection.
    if (!IsA(&message, MessageIncomingData::GetTypeInfo()))
        return;
    const auto& data = static_cast<const TransportMessage&>(message);
    // The member id handed to the application comes from the list, not from the payload, so a
    // sender cannot name itself as someone else.
    const SessionMember* member = FindSender(data);
    if (!member)
    {
        LogDebug(LogCategory::P2PSession, "Skipping Session message from unknown member %s/%llu",
                 data.GetEndpoint().ToString().c_str(), static_cast<unsigned long long>(data.GetNodeId()));
        return;
    }
    Buffer block;
    // An unreadable block is dropped rather than delivered as empty data.
    if (!block.ReadFrom(payload))
    {
        LogError(LogCategory::P2PSession, "Buffer read");
        return;
    }
    block.SetPosition(0);
    PostMessage(std::make_unique<MessageSessionData>(member->m_memberId, std::move(block)));
}

// The connection belongs to the host, so the original sender is named by a byte in front of the
// block. That byte is used only when the message really came from the host's connection and names
// a current member.
void P2PSessionManager::DeliverRelayedData(Message& message, Buffer& payload)
{
    if (!IsA(&message, MessageIncomingData::GetTypeInfo()))
        return;
    const SessionMember* sender = FindSender(static_cast<const TransportMessage&>(message));
    // Relayed data is the host's to send.
    if (!sender || !sender->m_host)
        return;
    uint8_t source = 0;
    Buffer block;
    if (!payload.ReadU8(source) || !block.ReadFrom(payload))
    {
        LogError(LogCategory::P2PSession, "Buffer read");
        return;
    }
    if (!FindMemberById(source))
        return;
    block.SetPosition(0);
    PostMessage(std::make_unique<MessageSessionData>(source, std::move(block)));
}

bool P2PSessionManager::LeaveSession(uint32_t reason)
{
    LogDebug(LogCategory::P2PSession, "LeaveSession  with reason : %d", static_cast<int>(reason));
    // Posted ahead of the member messages, so the application learns of the end and its reason
    // first.
    PostMessage(std::make_unique<MessageSessionEnd>(reason));
    for (const SessionMember& member : m_members)
    {
        DisconnectMember(member);
        // An application that leaves by its own choice gets only the end message, without one for
        // each member.
        if (reason != LeaveByApplication)
            PostMessage(std::make_unique<MessageDestroyMember>(member));
    }
    // Emptied only after the loop, which still needs each member's endpoint and node id to
    // disconnect it.
    m_members.clear();
    ClientConnectivity* client = FindConnectivityClient();
    if (client && !client->IsConnectedToServer())
        client->DisconnectServer();
    m_state = StateOffline;
    return true;
}

// Adding and sorting move the entries, so member pointers obtained earlier must not be used
// afterwards. The application hears only of members in the created state, and RemoveMember follows
// the same rule.
void P2PSessionManager::AddMember(const SessionMember& member)
{
    m_members.push_back(member);
    SortById(m_members);
    if (member.m_state == SessionMember::StateCreated)
        PostMessage(std::make_unique<MessageCreateMember>(member));
}

bool P2PSessionManager::RemoveMember(uint64_t nodeId)
{
    const SessionMember* found = FindMemberByNode(nodeId);
    if (!found)
        return false;
    // Posted before the erase, since the pointer leads to the entry that is about to go.
    if (found->m_state == SessionMember::StateCreated)
        PostMessage(std::make_unique<MessageDestroyMember>(*found));
    // The pointer's distance from the start of the storage gives the iterator that erase needs.
    m_members.erase(m_members.begin() + (found - m_members.data()));
    return true;
}

SessionMember* P2PSessionManager::FindMemberByNode(uint64_t nodeId)
{
    return FindFirst([nodeId](const SessionMember& member) { return member.m_nodeId == nodeId; });
}

SessionMember* P2PSessionManager::FindMemberById(uint32_t memberId)
{
    return FindFirst([memberId](const SessionMember& member) { return member.m_memberId == memberId; });
}

SessionMember* P2PSessionManager::GetHostMember()
{
    return FindFirst([](const SessionMember& member) { return member.m_host; });
}

// The other lookups all go through here. The result points into the list and holds only until
// members are added, removed or sorted.
SessionMember* P2PSessionManager::FindFirst(const std::function<bool(const SessionMember&)>& match)
{
    auto found = std::find_if(m_members.begin(), m_members.end(), match);
    return found == m_members.end() ? nullptr : &*found;
}

// A node id alone is only what the other side claims, so the message must also come from the
// endpoint recorded for that member.
SessionMember* P2PSessionManager::FindSender(const TransportMessage& message)
{
    SessionMember* member = FindMemberByNode(message.GetNodeId());
    return member && member->m_endpoint == message.GetEndpoint() ? member : nullptr;
}

// Looks at new connections in both directions and refuses two kinds: one claiming this node's own
// id, and one claiming a member's id from an endpoint other than the recorded one. If member 77 is
// known at endpoint A, a connection from B as 77 is dropped, while an id not in the list passes.
bool P2PSessionManager::RefuseImpostor(const Message& message)
{
    if (!IsA(&message, MessageIncomingConnection::GetTypeInfo()) &&
        !IsA(&message, MessageConnectionAccepted::GetTypeInfo()))
        return false;
    const auto& connection = static_cast<const TransportMessage&>(message);
    // Stays as constructed when the claimed id is this node's own, as there is no member endpoint
    // to compare with.
    Endpoint recorded;
    if (connection.GetNodeId() != OwnNodeId())
    {
        const SessionMember* member = FindMemberByNode(connection.GetNodeId());
        if (!member || member->m_endpoint == connection.GetEndpoint())
            return false;
        recorded = member->m_endpoint;
    }
    RefuseConnection(connection.GetEndpoint(), connection.GetNodeId(), recorded);
    return true;
}

void P2PSessionManager::RefuseConnection(const Endpoint& from, uint64_t claimed, const Endpoint& recorded)
{
    LogInfo(LogCategory::P2PSession, "Refused connection from %s claiming node %llu, known at %s",
            from.ToString().c_str(), static_cast<unsigned long long>(claimed), recorded.ToString().c_str());
    if (m_pNode)
        m_pNode->Disconnect(from);
}

// Covers connections that were made before the node's proper endpoint was known, which
// RefuseImpostor could not judge when they arrived.
void P2PSessionManager::RefuseOtherConnections(uint64_t nodeId, const Endpoint& own)
{
    if (!m_pNode)
        return;
    std::vector<std::pair<uint64_t, Endpoint>> remotes;
    // The list is a copy, so a disconnect can change the node's table without upsetting the loop.
    m_pNode->GetRemoteNodes(remotes);
    for (const auto& [claimed, endpoint] : remotes)
    {
        if (claimed == nodeId && endpoint != own)
            RefuseConnection(endpoint, claimed, own);
    }
}

void P2PSessionManager::DisconnectMember(const SessionMember& member)
{
    RemoteNode remote;
    // The connection at that endpoint may by now belong to another node, so it is closed only
    // while the node id still matches.
    if (m_pNode && m_pNode->FindRemoteNode(member.m_endpoint, remote) && remote.m_nodeId == member.m_nodeId)
        m_pNode->Disconnect(member.m_endpoint);
}

uint32_t P2PSessionManager::CountCreatedMembers() const
{
    return static_cast<uint32_t>(std::count_if(m_members.begin(), m_members.end(),
                                               [](const SessionMember& member)
                                               { return member.m_state == SessionMember::StateCreated; }));
}

// The sorted ids should run 1, 2, 3 and so on, so the first entry above its place marks a gap.
// With 1, 2 and 4 the third place expects 3 and finds 4, so 3 is returned. Without a gap it is the
// count plus one, and 1 for an empty list.
uint32_t P2PSessionManager::NextFreeMemberId() const
{
    for (size_t i = 0; i < m_members.size(); ++i)
    {
        if (i + 1 < m_members[i].m_memberId)
            return static_cast<uint32_t>(i + 1);
    }
    return static_cast<uint32_t>(m_members.size() + 1);
}

// Makes this manager the host with the other's members and settings. Its node and its tasks are
// not copied.
void P2PSessionManager::CopySessionFrom(const P2PSessionManager& other)
{
    m_state = StateHosting;
    // A manager that takes over its own session has nothing to copy and only needs the order
    // restored.
    if (&other == this)
    {
        SortById(m_members);
        return;
    }
    m_members = other.m_members;
    SortById(m_members);
    m_connections = other.m_connections;
    m_localUserData = other.m_localUserData;
    m_localName = other.m_localName;
    m_tickPeriod = other.m_tickPeriod;
    m_lastTick = other.m_lastTick;
    m_connectionsChanged = other.m_connectionsChanged;
    m_mode = other.m_mode;
}

std::string P2PSessionManager::Dump() const
{
    std::ostringstream text;
    text << "State :" << StateName(m_state) << "\n"
         << "Connectivity Mode :" << ModeName(m_mode) << "\n"
         << "Session Members :\n";
    for (const SessionMember& member : m_members)
        text << "  " << member.Dump() << "\n";
    // These come from the node's table rather than the member list, so a peer can be connected
    // here without being a member.
    text << "Connected Endpoints :\n";
    if (m_pNode)
    {
        std::vector<Endpoint> endpoints;
        m_pNode->GetConnectedEndpoints(endpoints);
        for (const Endpoint& endpoint : endpoints)
            text << "  " << endpoint.ToString() << "\n";
    }
    return text.str();
}
} // namespace ZorNet
