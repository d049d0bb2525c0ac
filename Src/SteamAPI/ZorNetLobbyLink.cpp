// Lobby datagrams as out-of-band packets of a loopback transport.
#include "Src/SteamAPI/ZorNetLobbyLink.h"

#include <arpa/inet.h>

#include <random>

#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Transport/Transport.h"
#include "ZorNet/Transport/TransportMessages.h"

namespace Gnar
{
namespace
{
// Carries lobby datagrams between programs on the same machine over a transport that is pumped by
// the calls themselves. Send checks the target and size, queues the packet and pumps at once;
// Receive pumps only when its own queue is empty, then hands out one datagram per call. Addresses
// cross this class in host byte order, as in this constant for 127.0.0.1.
constexpr uint32_t kLoopback = 0x7F000001u;
}

CZorNetLobbyLink::CZorNetLobbyLink() : m_pTransport(std::make_unique<ZorNet::Transport>())
{
    std::random_device device;
    // Two draws fill the high and low 32 bits of the id.
    m_uNodeId = (static_cast<uint64_t>(device()) << 32) | device();
}

// Defined here because the header only declares the transport, and deleting it needs the full
// type.
CZorNetLobbyLink::~CZorNetLobbyLink() = default;

bool CZorNetLobbyLink::Open(uint16_t port)
{
    return m_pTransport->Init(this, port, false);
}

bool CZorNetLobbyLink::Send(const Platform::LobbyAddress& to, const std::vector<uint8_t>& bytes)
{
    // Refuses targets off this machine and payloads that would exceed the out-of-band limit with
    // 20 bytes added.
    if (!to.IsLoopback() || bytes.size() + 20 > ZorNet::Transport::kOutOfBandLimit)
        return false;
    const std::string text = to.ToString();
    const ZorNet::Endpoint endpoint(text.substr(0, text.rfind(':')), to.port, false);
    ZorNet::Buffer payload(bytes.data(), static_cast<uint32_t>(bytes.size()), true, true);
    if (!m_pTransport->SendOutOfBand(endpoint, payload))
        return false;
    // The transport is pumped here, not by a thread of its own: send at once.
    m_pTransport->Update();
    return true;
}

bool CZorNetLobbyLink::Receive(Platform::LobbyAddress& from, std::vector<uint8_t>& bytes)
{
    if (m_kReceived.empty())
    {
        m_pTransport->Update();
        std::vector<std::unique_ptr<ZorNet::Message>> messages;
        m_pTransport->TakeMessages(messages);
        for (auto& message : messages)
        {
            // Other kinds of transport message are dropped here.
            if (!ZorNet::IsA(message.get(), ZorNet::MessageIncomingOfflineData::GetTypeInfo()))
                continue;
            auto& data = static_cast<ZorNet::MessageIncomingOfflineData&>(*message);
            // The endpoint holds its address in network byte order, hence the conversion.
            Platform::LobbyAddress sender{ntohl(data.GetEndpoint().GetIp()), data.GetEndpoint().GetPort()};
            ZorNet::Buffer* payload = data.GetPayload();
            std::vector<uint8_t> received;
            if (payload && payload->GetSize() > 0)
                received.assign(payload->GetData(), payload->GetData() + payload->GetSize());
            // An empty payload is still queued, so the caller can receive a datagram of zero
            // bytes.
            m_kReceived.emplace_back(sender, std::move(received));
        }
    }
    if (m_kReceived.empty())
        return false;
    from = m_kReceived.front().first;
    bytes = std::move(m_kReceived.front().second);
    m_kReceived.pop_front();
    return true;
}

Platform::LobbyAddress CZorNetLobbyLink::GetLocalAddress() const
{
    return Platform::LobbyAddress{kLoopback, m_pTransport->GetLocalPort()};
}
} // namespace Gnar
