// CZorNetLobbyLink: the lobby datagrams over the game's networking library, as out-of-band
// packets of a transport bound to 127.0.0.1, pumped from the main thread.
#pragma once

#include <deque>
#include <memory>
#include <utility>

#include "Platform/Online/LobbyLink.h"
#include "ZorNet/Transport/TransportOwner.h"

namespace ZorNet
{
class Transport;
}

namespace Gnar
{
class CZorNetLobbyLink : public Platform::ILobbyLink, public ZorNet::TransportOwner
{
public:
    CZorNetLobbyLink();
    ~CZorNetLobbyLink() override;

    // Opens the transport on the port (0: any); false when the socket cannot open.
    bool Open(uint16_t port);

    bool Send(const Platform::LobbyAddress& to, const std::vector<uint8_t>& bytes) override;
    bool Receive(Platform::LobbyAddress& from, std::vector<uint8_t>& bytes) override;
    Platform::LobbyAddress GetLocalAddress() const override;

    uint64_t GetNodeId() const override { return m_uNodeId; }
    std::string GetNodeName() const override { return "Lobby"; }

private:
    std::unique_ptr<ZorNet::Transport> m_pTransport;
    std::deque<std::pair<Platform::LobbyAddress, std::vector<uint8_t>>> m_kReceived;
    uint64_t m_uNodeId = 0;
};
} // namespace Gnar
