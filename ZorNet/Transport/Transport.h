// The reliable UDP transport: one socket, one state per peer with three reliable channels, the
// connection handshake with size probing, a queue of requests from the node and a list of
// messages for it. Everything happens in Update, run by the "ZorNet::TransportThread" worker every
// 3 ms or by the node's own loop. The node talks to it only through the queued requests and by
// taking the messages updates produced.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ZorNet/Core/Endpoint.h"
#include "ZorNet/Core/Message.h"
#include "ZorNet/Transport/TransportStatistics.h"

namespace ZorNet
{
class Buffer;
class ConnectionInitiationData;
class Datagram;
class DatagramFilter;
class RemoteNodeImpl;
class ReliableChannel;
class SendFilter;
class TransportOwner;
class UdpSocket;
class UserCommand;
class WorkerThread;
struct OutgoingPacket;
struct PacketHeader;

class Transport
{
public:
    using Clock = std::function<uint32_t()>;

    static constexpr uint32_t kConnectTimeoutMs = 100000;
    static constexpr uint32_t kDefaultConnectionTimeoutMs = 150000;
    static constexpr uint32_t kThreadIntervalMs = 3;
    static constexpr uint32_t kOutOfBandLimit = 592;
    static constexpr uint32_t kProbedSizes[3] = {1200, 1000, 576};

    Transport();
    ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // Opens the socket on the port (0: any) and starts the thread when threaded.
    bool Init(TransportOwner* owner, uint16_t port, bool threaded);
    void Connect(const Endpoint& endpoint);
    void Disconnect(const Endpoint& endpoint);
    // Takes over the payload's bytes (the caller's buffer is emptied).
    bool Send(const Endpoint& endpoint, Buffer& payload, bool reliable, uint8_t channel, float progressStep,
              const std::string& token);
    bool SendOutOfBand(const Endpoint& endpoint, Buffer& payload);
    // One pass; returns the clock reading it used.
    uint32_t Update();
    // Appends the messages produced so far; the caller owns them.
    void TakeMessages(std::vector<std::unique_ptr<Message>>& messages);
    void StopThread();

    void SetConnectionTimeout(uint32_t ms) { m_connectionTimeout = ms; }
    uint32_t GetConnectionTimeout() const { return m_connectionTimeout; }
    uint16_t GetLocalPort() const;
    bool IsThreaded() const { return m_threaded; }

    // A clock in place of the library's millisecond clock (set before Init; tests drive time).
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    // A filter between the socket and the dispatch (null for none); not owned.
    void SetReceiveFilter(DatagramFilter* filter);
    // A filter in front of the socket's send (null for none); not owned.
    void SetSendFilter(SendFilter* filter);
    // Local addresses advertised in place of the machine's own (tests pin the request layout).
    void SetLocalAddresses(std::vector<std::string> addresses);

    // Read under the update lock, for diagnosis and tests.
    size_t GetRemoteNodeCount() const;
    // The peer's state (0 when there is none) and its agreed packet size.
    uint32_t GetRemoteNodeState(const Endpoint& endpoint) const;
    uint32_t GetRemoteNodeMtu(const Endpoint& endpoint) const;
    TransportStatistics GetStatistics() const;
    // Runs a function on the peer's state under the update lock (nothing when there is none).
    void InspectRemoteNode(const Endpoint& endpoint,
                           const std::function<void(RemoteNodeImpl&)>& inspect) const;

    // Used by the channels during an update.
    uint32_t GetNow() const { return m_now; }
    const std::string& GetNodeName() const { return m_nodeName; }
    void Post(std::unique_ptr<Message> message);
    bool SendDatagram(const Endpoint& endpoint, const uint8_t* bytes, uint32_t length);
    TransportStatistics& GetStatisticsInUpdate() { return m_statistics; }
    // Rebuilds a resent connection request at the next probed size.
    void RebuildConnectRequest(RemoteNodeImpl& node, OutgoingPacket& packet);

private:
    static void ThreadUpdate(void* transport);
    uint32_t ReadClock() const;
    RemoteNodeImpl* FindNode(const Endpoint& endpoint) const;
    void QueueCommand(UserCommand* command);
    static void TakePayload(Buffer& payload, UserCommand& command);

    void Dispatch(Datagram* datagram);
    void HandleConnectRequest(Datagram* datagram, const PacketHeader& header, RemoteNodeImpl* node);
    void HandleConnectReply(Datagram* datagram, const PacketHeader& header, RemoteNodeImpl* node);
    void HandleDisconnect(RemoteNodeImpl& node);
    void HandleProbe(Datagram* datagram, const PacketHeader& header, RemoteNodeImpl& node);
    void HandleProbeReply(Datagram* datagram, const PacketHeader& header, RemoteNodeImpl& node);
    void HandleOutOfBand(Datagram* datagram);

    void RunCommands();
    void RunConnect(const Endpoint& endpoint);
    void RunDisconnect(RemoteNodeImpl& node);
    // Both give the channel the data was queued on, or null.
    ReliableChannel* RunSend(UserCommand& command);
    ReliableChannel* QueueSend(RemoteNodeImpl& node, UserCommand& command);
    void RunSendOutOfBand(const Endpoint& endpoint, const Buffer& payload);
    void SendHeldSends(RemoteNodeImpl& node);
    void CheckTimeouts(RemoteNodeImpl& node);

    void FillInitiationData(const RemoteNodeImpl& node, const Endpoint& address, uint32_t connectionId,
                            ConnectionInitiationData& data) const;
    void BuildConnectRequest(RemoteNodeImpl& node, Datagram& datagram) const;
    std::string Describe(const RemoteNodeImpl& node) const;

    TransportOwner* m_pOwner = nullptr;
    uint64_t m_nodeId = 0;
    std::string m_nodeName;
    std::unique_ptr<UdpSocket> m_pSocket;
    uint32_t m_connectionTimeout = kDefaultConnectionTimeoutMs;
    std::map<Endpoint, std::unique_ptr<RemoteNodeImpl>, EndpointLess> m_remoteNodes;
    std::vector<std::unique_ptr<Message>> m_posted;
    std::vector<std::unique_ptr<Message>> m_delivery;
    std::vector<UserCommand*> m_commands;
    std::mutex m_commandLock;
    std::mutex m_messageLock;
    std::mutex m_statisticsLock;
    mutable std::mutex m_updateLock;
    std::unique_ptr<WorkerThread> m_pWorker;
    bool m_threaded = false;
    uint32_t m_connectionCounter = 0;
    uint32_t m_now = 0;
    TransportStatistics m_statistics;
    Clock m_clock;
    DatagramFilter* m_pFilter = nullptr;
    SendFilter* m_pSendFilter = nullptr;
    bool m_localAddressesSet = false;
    std::vector<std::string> m_localAddresses;
};
} // namespace ZorNet
