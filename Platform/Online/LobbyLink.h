// ILobbyLink: the datagram link the lobbies talk over, and the loopback address of a peer. The
// game puts its own networking behind it; tests may put an in-memory link.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Platform
{
struct LobbyAddress
{
    // IPv4 address in host order; only 127.0.0.0/8 is ever used.
    uint32_t ip = 0;
    uint16_t port = 0;

    bool operator==(const LobbyAddress& other) const { return ip == other.ip && port == other.port; }
    bool operator!=(const LobbyAddress& other) const { return !(*this == other); }
    bool IsLoopback() const { return (ip >> 24) == 127 && port != 0; }
    // "a.b.c.d:port".
    std::string ToString() const;
    // Reads "a.b.c.d:port"; false (address unchanged) for anything else.
    static bool Parse(const std::string& text, LobbyAddress& address);
};

class ILobbyLink
{
public:
    virtual ~ILobbyLink() = default;
    // Sends one datagram; false when it cannot go.
    virtual bool Send(const LobbyAddress& to, const std::vector<uint8_t>& bytes) = 0;
    // Takes the next datagram received; false when none waits.
    virtual bool Receive(LobbyAddress& from, std::vector<uint8_t>& bytes) = 0;
    // The address peers reach this link at.
    virtual LobbyAddress GetLocalAddress() const = 0;
};
} // namespace Platform
