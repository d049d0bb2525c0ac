// The UDP socket on POSIX: the pump takes waiting datagrams a batch per call, would-block ends a
// pump, refused ports are not errors, oversize datagrams are seen with MSG_TRUNC and discarded.
#include "ZorNet/Transport/UdpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>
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

void UdpSocket::Pump()
{
    // One call takes every waiting datagram up to a batch; a batch that comes back short means
    // nothing more was waiting, which spares the call that would only report so.
    for (;;)
    {
        const int count = ReceiveBatch();
        if (count < 0)
            return;
        if (static_cast<uint32_t>(count) < kBatchSize)
            return;
    }
}

int UdpSocket::ReceiveBatch()
{
    if (m_handle < 0)
        return -1;
    static thread_local uint8_t t_buffers[kBatchSize][kReceiveBufferSize];
    mmsghdr messages[kBatchSize] = {};
    iovec vectors[kBatchSize];
    sockaddr_in sources[kBatchSize];
    for (uint32_t i = 0; i < kBatchSize; ++i)
    {
        vectors[i].iov_base = t_buffers[i];
        vectors[i].iov_len = kReceiveBufferSize;
        messages[i].msg_hdr.msg_iov = &vectors[i];
        messages[i].msg_hdr.msg_iovlen = 1;
        messages[i].msg_hdr.msg_name = &sources[i];
        messages[i].msg_hdr.msg_namelen = sizeof(sources[i]);
    }
    // MSG_TRUNC makes each entry give the datagram's real length, so an oversize one is seen.
    const int count = recvmmsg(m_handle, messages, kBatchSize, MSG_TRUNC, nullptr);
    if (count < 0)
    {
        const int error = errno;
        if (WouldBlock(error))
            return 0;
        // A port-unreachable report for an earlier send: the pump goes on.
        if (IsPortUnreachable(error) || error == EINTR)
            return static_cast<int>(kBatchSize);
        LogError(LogCategory::Sockets, "Socket error :%d", error);
        return -1;
    }
    for (int i = 0; i < count; ++i)
    {
        const uint32_t length = messages[i].msg_len;
        if (length > kReceiveBufferSize || (messages[i].msg_hdr.msg_flags & MSG_TRUNC) != 0)
        {
            // Discarded; the pump goes on with the next datagram.
            LogError(LogCategory::Sockets, "Socket error :%d", EMSGSIZE);
            continue;
        }
        if (length == 0)
            continue;
        Datagram* datagram = Datagram::Pool::Get().Acquire();
        datagram->m_endpoint = Endpoint(sources[i]);
        datagram->SetBytes(length, t_buffers[i]);
        m_received.push_back(datagram);
    }
    return count;
}
} // namespace ZorNet
