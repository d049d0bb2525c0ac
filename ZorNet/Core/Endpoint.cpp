// Endpoint texts, resolution and the 6-byte wire form.
#include "ZorNet/Core/Endpoint.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Core/Logger.h"
#include "ZorNet/Core/SocketUtils.h"

namespace ZorNet
{
namespace
{
std::string DottedForm(uint32_t ip)
{
    in_addr address{};
    address.s_addr = ip;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof(text));
    return text;
}
} // namespace

Endpoint::Endpoint(const std::string& host, uint16_t port, bool resolve) : m_port(port)
{
    SetAddress(host, resolve);
}

Endpoint::Endpoint(const sockaddr_in& address)
{
    m_port = ntohs(address.sin_port);
    m_address = DottedForm(address.sin_addr.s_addr);
    m_host = m_address;
    m_status = StatusKnown;
    m_ip = inet_addr(m_address.c_str());
}

Endpoint Endpoint::Loopback(uint16_t port)
{
    return Endpoint("127.0.0.1", port, false);
}

void Endpoint::SetAddress(const std::string& host, bool resolve)
{
    m_host = host;
    m_address.clear();
    if (!resolve || IsDottedAddress(host))
    {
        m_address = host;
        m_status = StatusKnown;
    }
    else if (ResolveHost(host, m_address))
    {
        m_status = StatusKnown;
    }
    else
    {
        m_status = StatusUnresolved;
    }
    m_ip = inet_addr(m_address.c_str());
}

void Endpoint::SetIp(uint32_t ip)
{
    m_ip = ip;
    m_address = DottedForm(ip);
    m_status = StatusKnown;
}

void Endpoint::Clear()
{
    m_host.clear();
    m_address.clear();
    m_ip = 0;
    m_port = 0;
}

bool Endpoint::Write(Buffer* buffer) const
{
    if (!buffer)
    {
        LogError(LogCategory::Services, "No buffer pointer");
        return false;
    }
    // The ip is kept in network order: its bytes in memory are the octets in wire order.
    const uint8_t octets[4] = {static_cast<uint8_t>(m_ip), static_cast<uint8_t>(m_ip >> 8),
                               static_cast<uint8_t>(m_ip >> 16), static_cast<uint8_t>(m_ip >> 24)};
    if (!buffer->WriteU16(m_port) || !buffer->Write(4, octets))
    {
        LogError(LogCategory::Services, "Buffer Read error");
        return false;
    }
    return true;
}

bool Endpoint::Read(Buffer* buffer)
{
    if (!buffer)
    {
        LogError(LogCategory::Services, "No buffer pointer");
        return false;
    }
    uint16_t port = 0;
    uint8_t octets[4] = {};
    if (!buffer->ReadU16(port) || !buffer->Read(4, octets))
    {
        LogError(LogCategory::Services, "Buffer Read error");
        return false;
    }
    SetIp(static_cast<uint32_t>(octets[0]) | static_cast<uint32_t>(octets[1]) << 8 |
          static_cast<uint32_t>(octets[2]) << 16 | static_cast<uint32_t>(octets[3]) << 24);
    m_port = port;
    return true;
}

std::string Endpoint::ToString() const
{
    return m_address + ":" + std::to_string(m_port);
}

void Endpoint::ToSocketAddress(sockaddr_in& address) const
{
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_port);
    address.sin_addr.s_addr = inet_addr(m_address.c_str());
}
} // namespace ZorNet
