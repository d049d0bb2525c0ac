// The transport's one non-blocking UDP socket: open with its options, send one datagram, and pump
// every waiting datagram into pooled records. Datagrams above 1200 bytes are discarded.
#pragma once

#include <cstdint>
#include <deque>

#include "ZorNet/Core/Endpoint.h"
#include "ZorNet/Transport/Datagram.h"

namespace ZorNet
{
class UdpSocket
{
public:
    // The receive buffer and the largest datagram accepted.
    static constexpr uint32_t kReceiveBufferSize = 1200;
    static constexpr int kSocketBufferBytes = 1048576;

    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Binds any local address at the port (0: the system chooses, read back).
    bool Open(uint16_t port);
    void Close();
    // One datagram to the endpoint; false when the system would block or refuses it.
    bool Send(const Endpoint& endpoint, const void* bytes, uint32_t length);
    // One receive. A datagram gives its length and sender with more set; nothing waiting gives
    // length 0 with more clear. An oversize datagram is discarded with length 0 and more set.
    bool ReceiveOne(uint32_t& length, uint8_t* buffer, Endpoint& sender, bool& more);
    // Every waiting datagram into the received list; empty datagrams are ignored.
    void Pump();
    // Datagrams in arrival order; the caller takes them and returns them to the pool.
    std::deque<Datagram*>& GetReceived() { return m_received; }

    bool IsOpen() const { return m_handle >= 0; }
    uint16_t GetLocalPort() const { return m_localPort; }

private:
    int m_handle = -1;
    uint16_t m_localPort = 0;
    std::deque<Datagram*> m_received;
};
} // namespace ZorNet
