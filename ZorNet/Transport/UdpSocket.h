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
    // Datagrams taken by one receive call of the pump.
    static constexpr uint32_t kBatchSize = 32;

    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Binds any local address at the port (0: the system chooses, read back).
    bool Open(uint16_t port);
    void Close();
    // One datagram to the endpoint; false when the system would block or refuses it.
    bool Send(const Endpoint& endpoint, const void* bytes, uint32_t length);
    // Every waiting datagram into the received list, in arrival order; empty datagrams are
    // ignored, oversize ones logged and discarded.
    void Pump();
    // Datagrams in arrival order; the caller takes them and returns them to the pool.
    std::deque<Datagram*>& GetReceived() { return m_received; }

    bool IsOpen() const { return m_handle >= 0; }
    uint16_t GetLocalPort() const { return m_localPort; }

private:
    // One receive call for up to a batch of datagrams into the received list: the number the
    // call returned (a short batch when nothing more waits), or -1 when the pump must stop.
    int ReceiveBatch();

    int m_handle = -1;
    uint16_t m_localPort = 0;
    std::deque<Datagram*> m_received;
};
} // namespace ZorNet
