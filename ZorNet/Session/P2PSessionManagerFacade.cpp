// The roles of the node, the game's calling sequences, and the host change of Poll.
#include "ZorNet/Session/P2PSessionManagerFacade.h"

#include <algorithm>
#include <sstream>

#include "ZorNet/Connectivity/ClientConnectivity.h"
#include "ZorNet/Connectivity/RelayClient.h"
#include "ZorNet/Core/Logger.h"
#include "ZorNet/Node/NetNode.h"
#include "ZorNet/Session/P2PSessionManagerHost.h"
#include "ZorNet/Session/P2PSessionManagerPeer.h"
#include "ZorNet/Session/SessionMessages.h"

namespace ZorNet
{
// Keeps one node in either the host or the peer role: a switch unregisters both session managers
// and registers the chosen one, and m_hostRole records which is current. The four opening calls
// share a path: Restart stops everything, starts the node and sets the names, a switch picks the
// role, the manager opens or joins, and Finish adds the relay client and the time-out. Poll passes
// on the node's messages, acting first on a host migration. The node's service list holds plain
// pointers, so services must be unregistered before their objects are freed.
P2PSessionManagerFacade::P2PSessionManagerFacade()
    : m_pNode(std::make_unique<NetNode>()), m_pConnectivity(std::make_unique<ClientConnectivity>()),
      m_pRelay(std::make_unique<RelayClient>()), m_pPeerManager(std::make_unique<P2PSessionManagerPeer>()),
      m_pHostManager(std::make_unique<P2PSessionManagerHost>())
{
}

P2PSessionManagerFacade::~P2PSessionManagerFacade()
{
    // Unregisters the services while they and the node still exist. The resets then free the
    // managers before the node and the node before the two clients; plain member destruction would
    // free the node last.
    Stop();
    m_pHostManager.reset();
    m_pPeerManager.reset();
    m_pNode.reset();
    m_pConnectivity.reset();
    m_pRelay.reset();
}

bool P2PSessionManagerFacade::IsRegistered(const MessageProcessor* processor) const
{
    const auto& services = m_pNode->GetServices();
    return std::find(services.begin(), services.end(), processor) != services.end();
}

P2PSessionManager& P2PSessionManagerFacade::GetCurrentManager()
{
    return m_hostRole ? static_cast<P2PSessionManager&>(*m_pHostManager) : *m_pPeerManager;
}

const P2PSessionManager& P2PSessionManagerFacade::GetCurrentManager() const
{
    return m_hostRole ? static_cast<const P2PSessionManager&>(*m_pHostManager) : *m_pPeerManager;
}

bool P2PSessionManagerFacade::Stop()
{
    // Sessions are left before DisconnectAll and the node's Stop, because afterwards no connection
    // remains to carry anything.
    if (m_pPeerManager->GetState() != P2PSessionManager::StateOffline)
    {
        m_pPeerManager->LeaveSession(P2PSessionManager::LeaveByApplication);
        m_pPeerManager->Clear();
    }
    if (m_pHostManager->GetState() != P2PSessionManager::StateOffline)
        m_pHostManager->OpenSession(false);
    m_pNode->DisconnectAll();
    m_pNode->UnregisterService(m_pHostManager.get());
    m_pNode->UnregisterService(m_pPeerManager.get());
    if (m_pExtraPeerService)
        m_pNode->UnregisterService(m_pExtraPeerService);
    m_pNode->UnregisterAllServices();
    m_pNode->Stop();
    return true;
}

void P2PSessionManagerFacade::SetConnectivityEnabled(bool enable)
{
    // Both branches look in the service list first, so a repeated call neither registers the
    // client twice nor disconnects one that is not registered.
    if (enable && !IsRegistered(m_pConnectivity.get()))
        m_pNode->RegisterService(m_pConnectivity.get());
    else if (!enable && IsRegistered(m_pConnectivity.get()))
    {
        m_pConnectivity->DisconnectServer();
        m_pNode->UnregisterService(m_pConnectivity.get());
    }
    // Remembered even when nothing changed, since SwitchToPeer applies this setting again.
    m_connectivityEnabled = enable;
}

void P2PSessionManagerFacade::SwitchToPeer()
{
    if (m_pPeerManager->GetState() != P2PSessionManager::StateOffline)
    {
        m_pPeerManager->LeaveSession(P2PSessionManager::LeaveByApplication);
        m_pPeerManager->Clear();
    }
    if (m_pHostManager->GetState() != P2PSessionManager::StateOffline)
        m_pHostManager->OpenSession(false);
    // Both managers are taken out whatever the earlier role was, so the peer manager is entered
    // once and the host manager gets no more messages.
    m_pNode->UnregisterService(m_pPeerManager.get());
    m_pNode->UnregisterService(m_pHostManager.get());
    m_pNode->RegisterService(m_pPeerManager.get());
    if (m_pExtraPeerService)
        m_pNode->RegisterService(m_pExtraPeerService);
    SetConnectivityEnabled(m_connectivityEnabled);
    m_hostRole = false;
}

void P2PSessionManagerFacade::SwitchToHost()
{
    if (m_pPeerManager->GetState() != P2PSessionManager::StateOffline)
        m_pPeerManager->LeaveSession(P2PSessionManager::LeaveByApplication);
    if (m_pHostManager->GetState() != P2PSessionManager::StateOffline)
        m_pHostManager->OpenSession(false);
    m_pNode->UnregisterService(m_pPeerManager.get());
    m_pNode->UnregisterService(m_pHostManager.get());
    if (m_pExtraPeerService)
        m_pNode->UnregisterService(m_pExtraPeerService);
    m_pNode->RegisterService(m_pHostManager.get());
    m_hostRole = true;
}

std::unique_ptr<Message> P2PSessionManagerFacade::Poll()
{
    std::unique_ptr<Message> message = m_pNode->NextMessage();
    // A migration matters only in the peer role; in the host role it passes through like other
    // messages.
    if (!message || m_hostRole || !IsA(message.get(), MessageHostMigrate::GetTypeInfo()))
        return message;
    // Refers into the message, which is owned here until it is returned, so it stays valid through
    // the calls below.
    const SessionMember& newHost = static_cast<const MessageHostMigrate&>(*message).m_host;
    const SessionMember* self = m_pPeerManager->FindMemberByNode(m_pNode->GetNodeId());
    if (!self)
        LogDebug(LogCategory::P2PSession, "Self member is null.");
    else
    {
        LogDebug(LogCategory::P2PSession, "New Host idMember : %d Self Id member : %d",
                 static_cast<int>(newHost.m_memberId), static_cast<int>(self->m_memberId));
        // With own id 3, a new host with id 3 means this node takes over; one with id 2 leaves it
        // a peer that changes its host. Without an own member there is nothing to compare, and it
        // also stays a peer.
        if (newHost.m_memberId == self->m_memberId)
        {
            LogDebug(LogCategory::P2PSession, "Local System is the new Host");
            UpgradeToHost();
            return message;
        }
    }
    m_pPeerManager->SetHost(newHost);
    return message;
}

void P2PSessionManagerFacade::UpgradeToHost()
{
    if (m_hostRole)
    {
        LogError(LogCategory::P2PSession, " P2PSessionManagerFacade::UpgradeToHost - Not In peer mode");
        return;
    }
    // Must come first, since the next lines empty the peer manager.
    m_pHostManager->CopySessionFrom(*m_pPeerManager);
    // Set directly instead of through LeaveSession, because the session continues under the host
    // manager. Being offline also keeps a later Stop or switch from leaving it through the peer
    // manager.
    m_pPeerManager->SetState(P2PSessionManager::StateOffline);
    m_pPeerManager->ClearMembers();
    m_pNode->UnregisterService(m_pPeerManager.get());
    m_pNode->UnregisterService(m_pHostManager.get());
    m_pNode->RegisterService(m_pHostManager.get());
    m_hostRole = true;
}

std::string P2PSessionManagerFacade::Dump() const
{
    std::ostringstream text;
    text << "****** P2PSessionManagerFacade ******\n"
         << "Host Flag : " << (m_hostRole ? 1 : 0) << "\n";
    if (m_pPeerManager)
        text << "PeerManager :\n" << m_pPeerManager->Dump();
    if (m_pHostManager)
        text << "HostManager :\n" << m_pHostManager->Dump();
    return text.str();
}

bool P2PSessionManagerFacade::Restart(uint16_t port, const std::string& name, const Endpoint* server)
{
    Stop();
    // A failed start returns before any role, name or service is set up again.
    if (!m_pNode->Start(port))
        return false;
    SwitchToPeer();
    // UpgradeToHost may have copied the mode of an earlier peer session, so a newly hosted one
    // starts from all-to-host again.
    if (m_pHostManager->GetState() == P2PSessionManager::StateOffline)
        m_pHostManager->SetMode(P2PSessionManager::ModeAllToHost);
    if (server)
    {
        m_pConnectivity->SetServerEndpoint(*server);
        if (!IsRegistered(m_pConnectivity.get()))
            m_pNode->RegisterService(m_pConnectivity.get());
        m_connectivityEnabled = true;
    }
    // The names must be set before OpenSession, which copies the host manager's name into the
    // host's own member.
    m_pPeerManager->SetLocalName(name);
    m_pHostManager->SetLocalName(name);
    return true;
}

void P2PSessionManagerFacade::Finish()
{
    // Stop unregistered the relay client with the rest, so every opening sequence adds it again.
    if (!IsRegistered(m_pRelay.get()))
        m_pNode->RegisterService(m_pRelay.get());
    m_pNode->SetConnectionTimeout(m_sessionTimeout);
}

bool P2PSessionManagerFacade::HostDirectly(const std::string& name, uint16_t port)
{
    if (!Restart(port, name, nullptr))
        return false;
    SwitchToHost();
    // The role is switched first, because SwitchToHost would close a session that was already
    // open.
    m_pHostManager->OpenSession(true);
    Finish();
    return true;
}

bool P2PSessionManagerFacade::HostWithAlias(const std::string& name, const std::string& alias,
                                            const Endpoint& server, uint16_t port)
{
    if (!Restart(port, name, &server))
        return false;
    SwitchToHost();
    m_pHostManager->OpenSession(true);
    m_pConnectivity->RegisterAlias(alias);
    Finish();
    return true;
}

bool P2PSessionManagerFacade::JoinEndpoint(const std::string& name, const Endpoint& host, uint16_t port)
{
    if (!Restart(port, name, nullptr))
        return false;
    SwitchToPeer();
    // The result is JoinByEndpoint's own; Finish runs whichever it is.
    const bool joining = m_pPeerManager->JoinByEndpoint(host);
    Finish();
    return joining;
}

bool P2PSessionManagerFacade::JoinAlias(const std::string& name, const std::string& alias,
                                        const Endpoint& server, uint16_t port)
{
    if (!Restart(port, name, &server))
        return false;
    SwitchToPeer();
    // Restart has already set the server and registered the connectivity client that the alias
    // needs.
    const bool joining = m_pPeerManager->JoinByAlias(alias);
    Finish();
    return joining;
}
} // namespace ZorNet
