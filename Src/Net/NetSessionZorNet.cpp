// The lockstep driver's session on the networking library: the facade's messages become the
// driver's three, its calling sequences the driver's start-ups.
#include "Src/Net/NetSessionZorNet.h"

#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Core/Endpoint.h"
#include "ZorNet/Node/NetNode.h"
#include "ZorNet/Session/P2PSessionManagerFacade.h"
#include "ZorNet/Session/P2PSessionManagerHost.h"
#include "ZorNet/Session/P2PSessionManagerPeer.h"
#include "ZorNet/Session/SessionMessages.h"
#include "ZorNet/Transport/Transport.h"

namespace Gnar
{
namespace
{
// Puts the driver's session interface on top of the library's facade. Poll draws library messages
// and translates those the driver acts on, while Send wraps the driver's bytes in a library buffer
// for the current manager. Questions about members are answered by searching that manager's list
// at the time of the call, so no copy of the list is kept here. The player name is the one setting
// stored in this class, and it is handed to the facade whenever a session is hosted or joined.
const ZorNet::SessionMember* FindMember(const ZorNet::P2PSessionManager& manager,
                                        bool (*match)(const ZorNet::SessionMember&, uint64_t), uint64_t key)
{
    for (const ZorNet::SessionMember& member : manager.GetMembers())
    {
        if (match(member, key))
            return &member;
    }
    return nullptr;
}

bool HasNode(const ZorNet::SessionMember& member, uint64_t nodeId)
{
    return member.m_nodeId == nodeId;
}

bool HasId(const ZorNet::SessionMember& member, uint64_t memberId)
{
    return member.m_memberId == memberId;
}

// The driver's form of one of the three messages it acts on; false for any other.
bool Convert(ZorNet::Message& polled, NetSessionMessage& message)
{
    using namespace ZorNet;
    if (IsA(&polled, MessageCreateMember::GetTypeInfo()) || IsA(&polled, MessageDestroyMember::GetTypeInfo()))
    {
        // Both member messages share the MemberMessage base, so one cast serves the two; it is
        // valid only because the type was tested first.
        const SessionMember& member = static_cast<const MemberMessage&>(polled).m_member;
        const bool created = IsA(&polled, MessageCreateMember::GetTypeInfo());
        // Clears what the caller's object still holds from an earlier poll, such as packet bytes.
        message = NetSessionMessage();
        message.m_eType =
            created ? NetSessionMessage::EType::MemberCreated : NetSessionMessage::EType::MemberDestroyed;
        message.m_iMemberId = static_cast<int32_t>(member.m_memberId);
        message.m_bIsHost = member.m_host;
        message.m_sName = member.m_name;
        return true;
    }
    if (!IsA(&polled, MessageSessionData::GetTypeInfo()))
        return false;
    const auto& data = static_cast<const MessageSessionData&>(polled);
    message = NetSessionMessage();
    message.m_eType = NetSessionMessage::EType::SessionData;
    message.m_iMemberId = static_cast<int32_t>(data.m_source);
    // The bytes are copied out because Poll frees the library's message as soon as its loop body
    // ends. A packet without a data pointer becomes a message with no bytes.
    const uint8_t* bytes = data.m_data.GetData();
    if (bytes)
        message.m_kData.assign(bytes, bytes + data.m_data.GetSize());
    return true;
}
} // namespace

CNetSessionZorNet::CNetSessionZorNet() : m_pFacade(std::make_unique<ZorNet::P2PSessionManagerFacade>()) {}

// Defined here because unique_ptr needs the complete facade type to delete it, and the header only
// declares that type.
CNetSessionZorNet::~CNetSessionZorNet() = default;

const ZorNet::P2PSessionManager& CNetSessionZorNet::CurrentManager() const
{
    // A const unique_ptr still gives a non-const facade, so the cast is what selects the const
    // GetCurrentManager.
    return static_cast<const ZorNet::P2PSessionManagerFacade&>(*m_pFacade).GetCurrentManager();
}

bool CNetSessionZorNet::Poll(NetSessionMessage& message)
{
    // Messages that Convert turns down are dropped and the loop goes on, so one call may use up
    // several. False therefore means the facade's queue ran dry, not that the next message was of
    // another kind.
    while (std::unique_ptr<ZorNet::Message> polled = m_pFacade->Poll())
    {
        if (Convert(*polled, message))
            return true;
    }
    return false;
}

bool CNetSessionZorNet::Send(int32_t target, const uint8_t* data, size_t size, bool localCopy)
{
    // The size is checked before it is narrowed to 32 bits below. A null pointer is accepted with
    // size 0, which sends an empty packet.
    if (size > ZorNet::Buffer::kMaxCapacity || (!data && size > 0))
        return false;
    const ZorNet::Buffer packet(data, static_cast<uint32_t>(size), true, true);
    // The two constants for all members are matched by name, so nothing depends on how -1 converts
    // to unsigned.
    const uint32_t to =
        target == kAllMembers ? ZorNet::P2PSessionManager::kAllMembers : static_cast<uint32_t>(target);
    return m_pFacade->GetCurrentManager().SendSessionData(to, packet, localCopy);
}

bool CNetSessionZorNet::HasActiveManager() const
{
    return CurrentManager().GetState() != ZorNet::P2PSessionManager::StateOffline;
}

int32_t CNetSessionZorNet::GetLocalMemberId() const
{
    if (!HasActiveManager())
        return -1;
    // The local member is recognised by its node id. While the manager is active but its list does
    // not yet hold this node, the result is still -1.
    const ZorNet::SessionMember* self =
        FindMember(CurrentManager(), &HasNode, m_pFacade->GetNode().GetNodeId());
    return self ? static_cast<int32_t>(self->m_memberId) : -1;
}

bool CNetSessionZorNet::IsHostMode() const
{
    return m_pFacade->IsHostRole();
}

std::string CNetSessionZorNet::GetMemberName(int32_t memberId) const
{
    // Turned down before the cast, which would make a huge unsigned key out of a negative id such
    // as -1.
    if (memberId <= 0)
        return "";
    const ZorNet::SessionMember* member =
        FindMember(CurrentManager(), &HasId, static_cast<uint64_t>(memberId));
    return member ? member->m_name : "";
}

void CNetSessionZorNet::SetPlayerName(const std::string& name)
{
    // Kept for the next start; a session already running is not told of the change here.
    m_sPlayerName = name;
}

void CNetSessionZorNet::SetConnectionTimeoutMs(uint32_t timeoutMs)
{
    // The facade gets the value in either case; a node that is already started is also given it
    // directly.
    m_pFacade->SetSessionConnectionTimeout(timeoutMs);
    if (m_pFacade->GetNode().IsStarted())
        m_pFacade->GetNode().SetConnectionTimeout(timeoutMs);
}

void CNetSessionZorNet::SetAdmissionOpen(bool open)
{
    m_pFacade->GetHostManager().SetAdmissionOpen(open);
}

void CNetSessionZorNet::Stop()
{
    m_pFacade->Stop();
}

bool CNetSessionZorNet::Host(uint16_t localPort)
{
    return m_pFacade->HostDirectly(m_sPlayerName, localPort);
}

bool CNetSessionZorNet::Join(uint16_t localPort, const std::string& hostAddress, uint16_t hostPort)
{
    // The facade takes the local port last, after the host's endpoint, unlike this method's own
    // parameter order.
    return m_pFacade->JoinEndpoint(m_sPlayerName, ZorNet::Endpoint(hostAddress, hostPort, true), localPort);
}

bool CNetSessionZorNet::HostWithAlias(uint16_t localPort, const std::string& alias, const std::string& server,
                                      uint16_t serverPort)
{
    return m_pFacade->HostWithAlias(m_sPlayerName, alias, ZorNet::Endpoint(server, serverPort, true),
                                    localPort);
}

bool CNetSessionZorNet::JoinByAlias(uint16_t localPort, const std::string& alias, const std::string& server,
                                    uint16_t serverPort)
{
    return m_pFacade->JoinAlias(m_sPlayerName, alias, ZorNet::Endpoint(server, serverPort, true), localPort);
}

uint16_t CNetSessionZorNet::GetLocalPort() const
{
    // The node may have no transport, and the port is then reported as 0.
    ZorNet::Transport* transport = m_pFacade->GetNode().GetTransport();
    return transport ? transport->GetLocalPort() : 0;
}
} // namespace Gnar
