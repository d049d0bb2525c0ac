// The UDP socket on POSIX: would-block ends a pump, refused ports are not errors, oversize
// datagrams are seen with MSG_TRUNC and discarded.
#include "ZorNet/Transport/UdpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ZorNet/Core/Logger.h"
#include "ZorNet/Core/SocketUtils.h"

namespace ZorNet
{
namespace
{
bool WouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

// The report of an earlier send to a closed port; an unconnected socket normally gets none.
bool IsPortUnreachable(int error)
{
    return error == ECONNREFUSED || error == ECONNRESET;
}
} // namespace

UdpSocket::~UdpSocket()
{
    Close();
}

bool UdpSocket::Open(uint16_t port)
{
    Close();
    int handle = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (handle < 0)
    {
        LogError(LogCategory::Sockets, "Socket error : %d", errno);
        return false;
    }
    const int flags = fcntl(handle, F_GETFL, 0);
    if (flags < 0 || fcntl(handle, F_SETFL, flags | O_NONBLOCK) != 0)
    {
        LogError(LogCategory::Sockets, "Udp - SocketNonBlocking - Socket error : %d Descriptor :%d", errno,
                 handle);
        CloseSocket(handle);
        return false;
    }
    const int one = 1;
    if (setsockopt(handle, SOL_SOCKET, SO_BROADCAST, &one, sizeof(one)) != 0)
    {
        LogError(LogCategory::Sockets, "Udp - setsockopt - Socket error : %d Descriptor :%d", errno, handle);
        CloseSocket(handle);
        return false;
    }
    const int bytes = kSocketBufferBytes;
    if (setsockopt(handle, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes)) != 0)
        LogError(LogCategory::Sockets, "Error setting socket Recv buffer");
    if (setsockopt(handle, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof(bytes)) != 0)
        LogError(LogCategory::Sockets, "Error setting socket Snd buffer");
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(port);
    if (bind(handle, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0)
    {
        const int error = errno;
        std::printf("Socket error :%d\n", error);
        LogError(LogCategory::Sockets, "Udp - bind - Socket error :%d - Descriptor :%d", error, handle);
        CloseSocket(handle);
        return false;
    }
    m_localPort = port;
    if (port == 0)
    {
        sockaddr_in bound{};
        socklen_t length = sizeof(bound);
        if (getsockname(handle, reinterpret_cast<sockaddr*>(&bound), &length) != 0)
        {
            LogError(LogCategory::Sockets, "Udp - getsockname - Socket error :%d - Descriptor : %d", errno,
                     handle);
            CloseSocket(handle);
            return false;
        }
        m_localPort = ntohs(bound.sin_port);
    }
    m_handle = handle;
    return true;
}

void UdpSocket::Close()
{
    CloseSocket(m_handle);
    for (Datagram* datagram : m_received)
        Datagram::Pool::Get().Release(datagram);
    m_received.clear();
}

bool UdpSocket::Send(const Endpoint& endpoint, const void* bytes, uint32_t length)
{
    if (m_handle < 0)
        return false;
    sockaddr_in target{};
    endpoint.ToSocketAddress(target);
    const ssize_t sent =
        sendto(m_handle, bytes, length, 0, reinterpret_cast<const sockaddr*>(&target), sizeof(target));
    if (sent >= 0)
        return true;
    const int error = errno;
    if (WouldBlock(error) || error == ENOBUFS)
        return false;
    LogError(LogCategory::Sockets, "Socket error :%d", error);
    return false;
}

bool UdpSocket::ReceiveOne(uint32_t& length, uint8_t* buffer, Endpoint& sender, bool& more)
{
    length = 0;
    more = false;
    if (m_handle < 0)
        return false;
    sockaddr_in source{};
    socklen_t sourceLength = sizeof(source);
    // MSG_TRUNC makes the call return the datagram's real length, so an oversize one is seen.
    const ssize_t received = recvfrom(m_handle, buffer, kReceiveBufferSize, MSG_TRUNC,
                                      reinterpret_cast<sockaddr*>(&source), &sourceLength);
    if (received < 0)
    {
        const int error = errno;
        if (WouldBlock(error))
            return true;
        if (IsPortUnreachable(error) || error == EINTR)
        {
            more = true;
            return true;
        }
        LogError(LogCategory::Sockets, "Socket error :%d", error);
        return false;
    }
    more = true;
    if (static_cast<size_t>(received) > kReceiveBufferSize)
    {
        // Discarded; the pump goes on with the next datagram.
        LogError(LogCategory::Sockets, "Socket error :%d", EMSGSIZE);
        return true;
    }
    length = static_cast<uint32_t>(received);
    sender = Endpoint(source);
    return true;
}

void UdpSocket::Pump()
{
    uint8_t buffer[kReceiveBufferSize];
    for (;;)
    {
        uint32_t length = 0;
        bool more = false;
        Endpoint sender;
        if (!ReceiveOne(length, buffer, sender, more) || !more)
            return;
        if (length == 0)
            continue;
        Datagram* datagram = Datagram::Pool::Get().Acquire();
        datagram->m_endpoint = sender;
        datagram->SetBytes(length, buffer);
        m_received.push_back(datagram);
    }
}
} // namespace ZorNet
