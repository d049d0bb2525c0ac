// A UDP peer: an IPv4 address and port with the host text it came from. Written on the wire
// as 6 bytes: u16 port little-endian, then the four octets of the address in network order.
#pragma once

#include <cstdint>
#include <string>

struct sockaddr_in;

namespace ZorNet
{
class Buffer;

class Endpoint
{
public:
    enum Status : uint32_t
    {
        StatusUnset = 0,
        StatusKnown = 1,
        StatusUnresolved = 2,
    };
    static constexpr uint32_t kWireSize = 6;

    Endpoint() = default;
    Endpoint(const std::string& host, uint16_t port, bool resolve);
    explicit Endpoint(const sockaddr_in& address);
    virtual ~Endpoint() = default;
    Endpoint(const Endpoint&) = default;
    Endpoint& operator=(const Endpoint&) = default;

    static Endpoint Loopback(uint16_t port);

    // Takes the text as the host; dotted addresses (or resolve false) are kept as they are,
    // other names are looked up.
    void SetAddress(const std::string& host, bool resolve);
    // Sets the address from an ip in network order.
    void SetIp(uint32_t ip);
    void SetPort(uint16_t port) { m_port = port; }
    // Empties texts, ip and port.
    void Clear();

    virtual bool Write(Buffer* buffer) const;
    virtual bool Read(Buffer* buffer);

    // "address:port".
    std::string ToString() const;
    void ToSocketAddress(sockaddr_in& address) const;

    const std::string& GetHost() const { return m_host; }
    const std::string& GetAddress() const { return m_address; }
    uint32_t GetIp() const { return m_ip; }
    uint16_t GetPort() const { return m_port; }
    uint32_t GetStatus() const { return m_status; }

    // Equal when address texts and ports are equal.
    bool operator==(const Endpoint& other) const
    {
        return m_port == other.m_port && m_address == other.m_address;
    }
    bool operator!=(const Endpoint& other) const { return !(*this == other); }

private:
    std::string m_host;
    std::string m_address;
    uint32_t m_ip = 0;
    uint16_t m_port = 0;
    uint32_t m_status = StatusUnset;
};

// The order of maps keyed by endpoint: ip (unsigned), then port.
struct EndpointLess
{
    bool operator()(const Endpoint& a, const Endpoint& b) const
    {
        if (a.GetIp() != b.GetIp())
            return a.GetIp() < b.GetIp();
        return a.GetPort() < b.GetPort();
    }
};
} // namespace ZorNet
