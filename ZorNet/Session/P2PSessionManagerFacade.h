// The one object through which the game uses the networking library: it owns the node, both
// session managers, the connectivity client and the relay client, puts the node in the host or
// the peer role, hands the game every message the node produces, and runs the four ways the
// game opens a session (host, host under an alias, join an endpoint, join an alias).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ZorNet/Core/Endpoint.h"
#include "ZorNet/Core/Message.h"

namespace ZorNet
{
class ClientConnectivity;
class MessageProcessor;
class NetNode;
class P2PSessionManager;
class P2PSessionManagerHost;
class P2PSessionManagerPeer;
class RelayClient;

class P2PSessionManagerFacade
{
public:
    static constexpr uint16_t kHostPort = 16998;
    static constexpr uint16_t kPeerPort = 16999;
    static constexpr uint32_t kSessionConnectionTimeoutMs = 60000;

    P2PSessionManagerFacade();
    virtual ~P2PSessionManagerFacade();
    P2PSessionManagerFacade(const P2PSessionManagerFacade&) = delete;
    P2PSessionManagerFacade& operator=(const P2PSessionManagerFacade&) = delete;

    // Leaves any session, unregisters everything and stops the node.
    bool Stop();
    void SetConnectivityEnabled(bool enable);
    // Leave any session and register the chosen manager alone.
    void SwitchToPeer();
    void SwitchToHost();
    // The next message for the game, or null; the caller owns it.
    std::unique_ptr<Message> Poll();
    // The peer's session carried over into the host manager, which becomes the registered one.
    void UpgradeToHost();
    virtual std::string Dump() const;

    // The game's calling sequences; each starts from any earlier state and is false when the
    // node cannot start on the port (0: any free port).
    bool HostDirectly(const std::string& name, uint16_t port = kHostPort);
    bool HostWithAlias(const std::string& name, const std::string& alias, const Endpoint& server,
                       uint16_t port = kHostPort);
    bool JoinEndpoint(const std::string& name, const Endpoint& host, uint16_t port = kPeerPort);
    bool JoinAlias(const std::string& name, const std::string& alias, const Endpoint& server,
                   uint16_t port = kHostPort);
    // The connection time-out the sequences give the node and its transport.
    void SetSessionConnectionTimeout(uint32_t ms) { m_sessionTimeout = ms; }

    // The host manager in the host role, else the peer manager.
    P2PSessionManager& GetCurrentManager();
    const P2PSessionManager& GetCurrentManager() const;
    NetNode& GetNode() { return *m_pNode; }
    const NetNode& GetNode() const { return *m_pNode; }
    P2PSessionManagerHost& GetHostManager() { return *m_pHostManager; }
    P2PSessionManagerPeer& GetPeerManager() { return *m_pPeerManager; }
    ClientConnectivity& GetConnectivityClient() { return *m_pConnectivity; }
    RelayClient& GetRelayClient() { return *m_pRelay; }
    bool IsHostRole() const { return m_hostRole; }
    bool IsConnectivityEnabled() const { return m_connectivityEnabled; }
    void SetExtraPeerService(MessageProcessor* service) { m_pExtraPeerService = service; }

private:
    bool IsRegistered(const MessageProcessor* processor) const;
    // Stop, start the node on the port and take the peer role with the names set.
    bool Restart(uint16_t port, const std::string& name, const Endpoint* server);
    void Finish();

    std::unique_ptr<NetNode> m_pNode;
    bool m_connectivityEnabled = false;
    std::unique_ptr<ClientConnectivity> m_pConnectivity;
    std::unique_ptr<RelayClient> m_pRelay;
    bool m_hostRole = false;
    std::unique_ptr<P2PSessionManagerPeer> m_pPeerManager;
    std::unique_ptr<P2PSessionManagerHost> m_pHostManager;
    MessageProcessor* m_pExtraPeerService = nullptr;
    uint32_t m_sessionTimeout = kSessionConnectionTimeoutMs;
};
} // namespace ZorNet
