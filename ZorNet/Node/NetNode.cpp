// The network node: start and stop, services, sends through the stage chain, the flush that
// meets the transport, and the dispatch of received messages to services and the application.
#include "ZorNet/Node/NetNode.h"

#include <algorithm>

#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Core/Clock.h"
#include "ZorNet/Node/MessageProcessor.h"
#include "ZorNet/Node/ServicePinger.h"
#include "ZorNet/Node/StageChain.h"
#include "ZorNet/Transport/Transport.h"
#include "ZorNet/Transport/TransportMessages.h"

namespace ZorNet
{
// Runs a node over one transport, a stage chain and a list of registered processors. Sends enter
// the chain from above, and Flush hands them to the transport after feeding what was received into
// the chain from below. NextMessage drives the receiving side: once the application queue is empty
// it flushes and dispatches, which updates the table of remote nodes, offers messages to the
// processors in registration order and queues the rest. The application therefore has to keep
// calling NextMessage, or the table and the processors stand still.
NetNode::NetNode()
    : m_pPinger(std::make_unique<ServicePinger>()), m_pChain(std::make_unique<StageChain>(this)),
      m_nodeId(MakeNodeId())
{
    m_pPinger->SetClock([this] { return GetTime(); });
}

NetNode::~NetNode()
{
    // Processors are told while the transport still exists, so their OnUnregistered can still
    // reach a working node.
    UnregisterAllServices();
    m_pTransport.reset();
}

// The random value changes only the upper 32 bits; the lower ones come from the time alone. With 1
// second, 5 microseconds and random 2, the time is 1000005 and the id 8589934592 + 1000005 =
// 8590934597.
uint64_t NetNode::ComposeNodeId(uint64_t seconds, uint32_t microseconds, uint32_t random)
{
    const uint64_t time = seconds * 1000000u + microseconds;
    return time ^ (static_cast<uint64_t>(random) << 32);
}

uint64_t NetNode::MakeNodeId()
{
    uint64_t seconds = 0;
    uint32_t microseconds = 0;
    GetWallClock(seconds, microseconds);
    return ComposeNodeId(seconds, microseconds, NextProcessRandom());
}

// A clock that was set wins over the system's; the pinger reads its time through here too.
uint32_t NetNode::GetTime() const
{
    return m_clock ? m_clock() : GetTimeMs();
}

void NetNode::SetLocalAddresses(std::vector<std::string> addresses)
{
    m_localAddresses = std::move(addresses);
    // The flag makes an empty list count as set, so Start passes that on as well.
    m_localAddressesSet = true;
}

void NetNode::SetConnectionTimeout(uint32_t ms)
{
    // Kept for the next Start, and applied at once to a transport that already exists.
    m_connectionTimeout = ms;
    if (m_pTransport)
        m_pTransport->SetConnectionTimeout(ms);
}

void NetNode::EmptyApplicationQueue()
{
    m_applicationQueue.clear();
}

bool NetNode::Start(uint16_t port)
{
    if (m_pTransport)
        return false;
    EmptyApplicationQueue();
    m_pTransport = std::make_unique<Transport>();
    m_remoteNodes.clear();
    // Clock, filter and addresses are handed over before Init; the timeout follows once Init has
    // succeeded.
    if (m_clock)
        m_pTransport->SetClock(m_clock);
    if (m_pFilter)
        m_pTransport->SetReceiveFilter(m_pFilter);
    if (m_localAddressesSet)
        m_pTransport->SetLocalAddresses(m_localAddresses);
    if (!m_pTransport->Init(this, port, m_threaded))
        return false;
    m_pTransport->SetConnectionTimeout(m_connectionTimeout);
    RegisterService(m_pPinger.get());
    return true;
}

// Also works on a node that was never started, as each step accepts a missing transport or an
// unregistered pinger. Other processors stay registered across a stop and the next start.
bool NetNode::Stop()
{
    UnregisterService(m_pPinger.get());
    // The disconnections asked for last leave before the socket closes.
    if (m_pTransport)
        m_pTransport->Update();
    m_pTransport.reset();
    EmptyApplicationQueue();
    m_remoteNodes.clear();
    return true;
}

bool NetNode::IsRegistered(const MessageProcessor* processor) const
{
    return std::find(m_services.begin(), m_services.end(), processor) != m_services.end();
}

void NetNode::RegisterService(MessageProcessor* processor)
{
    if (!processor || IsRegistered(processor))
        return;
    m_services.push_back(processor);
    // The node is set before OnRegistered, so the processor can already use GetNode there;
    // unregistering clears it only after OnUnregistered.
    processor->SetNode(this);
    processor->OnRegistered();
}

void NetNode::UnregisterService(MessageProcessor* processor)
{
    if (!IsRegistered(processor))
        return;
    processor->OnUnregistered();
    processor->SetNode(nullptr);
    m_services.erase(std::find(m_services.begin(), m_services.end(), processor));
}

void NetNode::UnregisterAllServices()
{
    // Each call erases from the list, so the front is taken anew instead of walking with an
    // iterator.
    while (!m_services.empty())
        UnregisterService(m_services.front());
}

void NetNode::PumpUnthreaded()
{
    if (m_pTransport && !m_pTransport->IsThreaded())
        m_pTransport->Update();
}

std::unique_ptr<MessageOutgoingData> NetNode::MakeOutgoing(const Endpoint& endpoint, const void* bytes,
                                                           uint32_t length)
{
    return std::make_unique<MessageOutgoingData>(endpoint,
                                                 std::make_unique<Buffer>(bytes, length, true, true));
}

bool NetNode::Send(const Endpoint& endpoint, const void* bytes, uint32_t length, float progressStep,
                   const std::string& token)
{
    // True means the message was pushed onto the chain, not that it arrived.
    if (!m_pChain)
        return false;
    std::unique_ptr<MessageOutgoingData> message = MakeOutgoing(endpoint, bytes, length);
    message->m_progressStep = progressStep;
    message->m_token = token;
    m_pChain->PushFromAbove(std::move(message));
    Flush();
    // Flush only hands the data to the transport; an unthreaded one also needs an update to get on
    // with it.
    PumpUnthreaded();
    return true;
}

bool NetNode::Send(const Endpoint& endpoint, const Buffer& buffer, float progressStep,
                   const std::string& token)
{
    return Send(endpoint, buffer.GetData(), buffer.GetSize(), progressStep, token);
}

bool NetNode::SendOutOfBand(const Endpoint& endpoint, const void* bytes, uint32_t length)
{
    if (!m_pChain)
        return false;
    std::unique_ptr<MessageOutgoingData> message = MakeOutgoing(endpoint, bytes, length);
    message->m_reliable = false;
    message->m_outOfBand = true;
    m_pChain->PushFromAbove(std::move(message));
    Flush();
    return true;
}

// The endpoint stays in the table until Dispatch sees the matching disconnection or loss, so
// IsConnected can still be true right after this call.
void NetNode::Disconnect(const Endpoint& endpoint)
{
    m_pChain->PushFromAbove(std::make_unique<MessageOutgoingDisconnection>(endpoint));
    Flush();
    PumpUnthreaded();
}

void NetNode::DisconnectAll()
{
    std::vector<Endpoint> endpoints;
    GetConnectedEndpoints(endpoints);
    for (const Endpoint& endpoint : endpoints)
        Disconnect(endpoint);
}

void NetNode::DisconnectNode(uint64_t nodeId)
{
    RemoteNode node;
    if (FindRemoteNodeById(nodeId, node))
        Disconnect(node.m_activeEndpoint);
}

void NetNode::GetConnectedEndpoints(std::vector<Endpoint>& endpoints) const
{
    for (const auto& entry : m_remoteNodes)
        endpoints.push_back(entry.first);
}

void NetNode::GetRemoteNodes(std::vector<std::pair<uint64_t, Endpoint>>& nodes) const
{
    for (const auto& entry : m_remoteNodes)
        nodes.emplace_back(entry.second.m_nodeId, entry.second.m_activeEndpoint);
}

void NetNode::GetRemoteNodeEntries(std::vector<RemoteNode>& nodes) const
{
    for (const auto& entry : m_remoteNodes)
        nodes.push_back(entry.second);
}

bool NetNode::FindRemoteNode(const Endpoint& endpoint, RemoteNode& node) const
{
    const auto found = m_remoteNodes.find(endpoint);
    if (found == m_remoteNodes.end())
        return false;
    node = found->second;
    return true;
}

// The table is keyed by endpoint, so an id needs a full walk. The output is left untouched when
// nothing matches.
bool NetNode::FindRemoteNodeById(uint64_t nodeId, RemoteNode& node) const
{
    for (const auto& entry : m_remoteNodes)
    {
        if (entry.second.m_nodeId == nodeId)
        {
            node = entry.second;
            return true;
        }
    }
    return false;
}

bool NetNode::IsConnected(const Endpoint& endpoint) const
{
    return m_remoteNodes.count(endpoint) != 0;
}

bool NetNode::IsConnectedToNode(uint64_t nodeId) const
{
    RemoteNode node;
    return FindRemoteNodeById(nodeId, node);
}

void NetNode::Flush()
{
    // A call made during a flush returns at once; what it pushed stays with the chain.
    if (m_flushing)
        return;
    m_flushing = true;
    if (!m_pTransport)
    {
        m_flushing = false;
        return;
    }
    std::vector<std::unique_ptr<Message>> received;
    m_pTransport->TakeMessages(received);
    // Received messages go in before Process, so one run serves both directions.
    for (auto& message : received)
        m_pChain->PushFromBelow(std::move(message));
    m_pChain->Process();
    MessageQueue down;
    down.swap(m_pChain->GetDownwardOutput());
    // Messages of other types are not sent; they are released with this queue.
    for (auto& message : down)
    {
        if (IsA(message.get(), MessageOutgoingData::GetTypeInfo()))
        {
            auto& data = static_cast<MessageOutgoingData&>(*message);
            Buffer* payload = data.GetPayload();
            Buffer empty;
            // A message without a payload is sent as an empty buffer, since the transport is given
            // a reference.
            Buffer& bytes = payload ? *payload : empty;
            if (data.m_outOfBand)
                m_pTransport->SendOutOfBand(data.GetEndpoint(), bytes);
            else
                m_pTransport->Send(data.GetEndpoint(), bytes, data.m_reliable, data.m_channel,
                                   data.m_progressStep, data.m_token);
        }
        else if (IsA(message.get(), MessageOutgoingDisconnection::GetTypeInfo()))
        {
            m_pTransport->Disconnect(static_cast<TransportMessage&>(*message).GetEndpoint());
        }
    }
    m_flushing = false;
}

void NetNode::UpdateRemoteNodes(Message& message)
{
    if (IsA(&message, MessageIncomingConnection::GetTypeInfo()) ||
        IsA(&message, MessageConnectionAccepted::GetTypeInfo()))
    {
        const RemoteNode& node = static_cast<NodeTransportMessage&>(message).GetNode();
        // A new connection from a known endpoint replaces its entry.
        m_remoteNodes[node.m_activeEndpoint] = node;
        return;
    }
    if (IsA(&message, MessageConnectionLost::GetTypeInfo()) ||
        IsA(&message, MessageDisconnection::GetTypeInfo()))
        m_remoteNodes.erase(static_cast<TransportMessage&>(message).GetEndpoint());
}

void NetNode::Dispatch()
{
    MessageQueue working;
    working.swap(m_pChain->GetUpwardOutput());
    // The table takes in the whole batch before any processor runs. If a connection and its loss
    // arrive together, the endpoint is already gone when the first of them is offered.
    for (auto& message : working)
        UpdateRemoteNodes(*message);
    // A processor may register or unregister processors while it runs: walk a copy, skipping
    // those that left.
    const std::vector<MessageProcessor*> processors = m_services;
    for (MessageProcessor* processor : processors)
    {
        if (working.empty())
            break;
        // Only the pointer is compared, so a processor that has left and been destroyed is not
        // touched.
        if (!IsRegistered(processor))
            continue;
        for (auto it = working.begin(); it != working.end();)
        {
            // Consuming destroys the message here, so a processor must not keep a reference to it.
            if (processor->OnMessage(**it))
                it = working.erase(it);
            else
                ++it;
        }
    }
    // This pass runs even when no message is left, so updates do not depend on traffic.
    for (MessageProcessor* processor : processors)
    {
        if (!IsRegistered(processor))
            continue;
        processor->Update();
        MessageQueue posted;
        // Taking the queue whole lets a subscriber post to this processor meanwhile; such a post
        // waits for the next dispatch.
        posted.swap(processor->GetOutput());
        for (auto& message : posted)
        {
            bool taken = false;
            for (MessageProcessor* subscriber : processor->GetSubscribers())
            {
                if (subscriber->OnMessage(*message))
                {
                    taken = true;
                    break;
                }
            }
            // Posts join after the received messages and are offered to subscribers only, not to
            // the other processors.
            if (!taken)
                working.push_back(std::move(message));
        }
    }
    MoveMessages(working, m_applicationQueue);
}

std::unique_ptr<Message> NetNode::NextMessage()
{
    if (!m_pTransport)
        return nullptr;
    PumpUnthreaded();
    // A batch is handed out before the next dispatch. If one leaves three messages, this call and
    // the next two return them, and the fourth dispatches again.
    if (m_applicationQueue.empty())
    {
        Flush();
        Dispatch();
    }
    if (m_applicationQueue.empty())
        return nullptr;
    std::unique_ptr<Message> message = std::move(m_applicationQueue.front());
    m_applicationQueue.pop_front();
    return message;
}
} // namespace ZorNet
