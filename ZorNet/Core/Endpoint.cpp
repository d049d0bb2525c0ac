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
// The four octets of an ip in network order as "a.b.c.d" (what inet_ntop writes), without the
// formatting machinery: a datagram's sender is named this way on every receive.
std::string DottedForm(uint32_t ip)
{
    char text[16];
    char* at = text;
    for (int i = 0; i < 4; ++i)
    {
        const uint32_t octet = (ip >> (8 * i)) & 0xFF;
        if (i > 0)
            *at++ = '.';
        if (octet >= 100)
            *at++ = static_cast<char>('0' + octet / 100);
        if (octet >= 10)
            *at++ = static_cast<char>('0' + octet / 10 % 10);
        *at++ = static_cast<char>('0' + octet % 10);
    }
    return std::string(text, static_cast<size_t>(at - text));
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
    // What inet_addr reads back from the dotted form.
    m_ip = address.sin_addr.s_addr;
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
    // The ip is always inet_addr of the address text (kept together by every setter), so it
    // stands for the text here; an empty text reads as INADDR_NONE.
    address.sin_addr.s_addr = m_address.empty() ? INADDR_NONE : m_ip;
}
} // namespace ZorNet
