// The one object a program holds to be on the network: it owns the transport, the stage chain
// every message passes, the ping service and the table of connected peers, and it keeps the
// registered services and clients. Everything runs on the caller's thread inside Send,
// Disconnect and NextMessage; the transport runs its own thread unless told otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ZorNet/Core/Endpoint.h"
#include "ZorNet/Core/Message.h"
#include "ZorNet/Transport/RemoteNode.h"
#include "ZorNet/Transport/TransportOwner.h"

namespace ZorNet
{
class Buffer;
class DatagramFilter;
class MessageOutgoingData;
class MessageProcessor;
class ServicePinger;
class StageChain;
class Transport;

class NetNode : public TransportOwner
{
public:
    using Clock = std::function<uint32_t()>;

    static constexpr uint32_t kDefaultConnectionTimeoutMs = 15000;

    NetNode();
    ~NetNode() override;
    NetNode(const NetNode&) = delete;
    NetNode& operator=(const NetNode&) = delete;

    // Binds the port (0: any) and starts the transport; false when already started or when the
    // transport cannot start (the transport object then stays until Stop).
    bool Start(uint16_t port);
    // Ends the transport and forgets queued messages and peers; services stay registered.
    bool Stop();

    // Appended once; its node is set and OnRegistered runs.
    void RegisterService(MessageProcessor* processor);
    void UnregisterService(MessageProcessor* processor);
    void UnregisterAllServices();

    // Reliable data on channel 0 through the stage chain; false only without a chain.
    bool Send(const Endpoint& endpoint, const void* bytes, uint32_t length, float progressStep = 0.0f,
              const std::string& token = "");
    // The written bytes of the buffer.
    bool Send(const Endpoint& endpoint, const Buffer& buffer, float progressStep = 0.0f,
              const std::string& token = "");
    bool SendOutOfBand(const Endpoint& endpoint, const void* bytes, uint32_t length);
    void Disconnect(const Endpoint& endpoint);
    void DisconnectAll();
    void DisconnectNode(uint64_t nodeId);

    void GetConnectedEndpoints(std::vector<Endpoint>& endpoints) const;
    void GetRemoteNodes(std::vector<std::pair<uint64_t, Endpoint>>& nodes) const;
    // A copy of every entry, in map order.
    void GetRemoteNodeEntries(std::vector<RemoteNode>& nodes) const;
    bool FindRemoteNode(const Endpoint& endpoint, RemoteNode& node) const;
    bool FindRemoteNodeById(uint64_t nodeId, RemoteNode& node) const;
    bool IsConnected(const Endpoint& endpoint) const;
    bool IsConnectedToNode(uint64_t nodeId) const;

    // The next message for the application, or null; the caller owns it.
    std::unique_ptr<Message> NextMessage();
    // Moves what the transport received into the chain, runs it once and hands its downward
    // output to the transport. A flush asked for while one runs waits for the next.
    void Flush();

    // seconds × 1000000 + microseconds, the upper 32 bits XORed with a random value.
    static uint64_t MakeNodeId();
    static uint64_t ComposeNodeId(uint64_t seconds, uint32_t microseconds, uint32_t random);

    uint64_t GetNodeId() const override { return m_nodeId; }
    std::string GetNodeName() const override { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    // Also applied to a running transport.
    void SetConnectionTimeout(uint32_t ms);
    uint32_t GetConnectionTimeout() const { return m_connectionTimeout; }
    void SetThreaded(bool threaded) { m_threaded = threaded; }
    bool IsThreaded() const { return m_threaded; }
    bool IsStarted() const { return m_pTransport != nullptr; }

    // Handed to the transport at every start (tests and tools): a clock, which is also the clock
    // of the node's tasks, a receive filter (not owned), and the local addresses to advertise.
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    uint32_t GetTime() const;
    void SetReceiveFilter(DatagramFilter* filter) { m_pFilter = filter; }
    void SetLocalAddresses(std::vector<std::string> addresses);

    StageChain& GetStageChain() { return *m_pChain; }
    ServicePinger& GetPinger() { return *m_pPinger; }
    Transport* GetTransport() { return m_pTransport.get(); }
    const std::vector<MessageProcessor*>& GetServices() const { return m_services; }

private:
    static std::unique_ptr<MessageOutgoingData> MakeOutgoing(const Endpoint& endpoint, const void* bytes,
                                                             uint32_t length);
    void Dispatch();
    void UpdateRemoteNodes(Message& message);
    void PumpUnthreaded();
    void EmptyApplicationQueue();
    bool IsRegistered(const MessageProcessor* processor) const;

    std::unique_ptr<Transport> m_pTransport;
    std::unique_ptr<ServicePinger> m_pPinger;
    std::string m_name;
    std::vector<MessageProcessor*> m_services;
    MessageQueue m_applicationQueue;
    std::unique_ptr<StageChain> m_pChain;
    uint64_t m_nodeId = 0;
    uint32_t m_connectionTimeout = kDefaultConnectionTimeoutMs;
    bool m_threaded = true;
    std::map<Endpoint, RemoteNode, EndpointLess> m_remoteNodes;
    bool m_flushing = false;
    Clock m_clock;
    DatagramFilter* m_pFilter = nullptr;
    bool m_localAddressesSet = false;
    std::vector<std::string> m_localAddresses;
};
} // namespace ZorNet
