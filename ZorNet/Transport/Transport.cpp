// The transport engine: dispatch of received packets, the handshake, queued requests, fragmenting
// sends, time-outs, and the optional thread.
#include "ZorNet/Transport/Transport.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Core/ByteOrder.h"
#include "ZorNet/Core/Clock.h"
#include "ZorNet/Core/Logger.h"
#include "ZorNet/Core/SocketUtils.h"
#include "ZorNet/Transport/ConnectionInitiationData.h"
#include "ZorNet/Transport/Datagram.h"
#include "ZorNet/Transport/DatagramFilter.h"
#include "ZorNet/Transport/PacketHeader.h"
#include "ZorNet/Transport/RemoteNodeImpl.h"
#include "ZorNet/Transport/SendFilter.h"
#include "ZorNet/Transport/TransportMessages.h"
#include "ZorNet/Transport/TransportOwner.h"
#include "ZorNet/Transport/UdpSocket.h"
#include "ZorNet/Transport/UserCommand.h"
#include "ZorNet/Transport/WorkerThread.h"

namespace ZorNet
{
namespace
{
// The match is exact: a length between two entries of kProbedSizes fails. Both handshake handlers
// rely on this before a length from the network becomes m_mtu, which QueueSend later divides by.
bool IsProbedSize(uint32_t size)
{
    return std::find(std::begin(Transport::kProbedSizes), std::end(Transport::kProbedSizes), size) !=
           std::end(Transport::kProbedSizes);
}

// The most local addresses a request carries, so that it fits the smallest probed size.
constexpr uint32_t kMaxAdvertisedAddresses = (576 - PacketHeader::kSize - 24) / Endpoint::kWireSize;

void ReleaseDatagram(Datagram* datagram)
{
    Datagram::Pool::Get().Release(datagram);
}

// Appends the value low byte first, so 0x01020304 is stored as 04 03 02 01. The write position is
// taken after the resize, because growing the vector may move its storage.
void PutU32(std::vector<uint8_t>& bytes, uint32_t value)
{
    bytes.resize(bytes.size() + 4);
    WriteLittleU32(bytes.data() + bytes.size() - 4, value);
}

// A view of the bytes after the header.
Buffer BodyOf(const Datagram& datagram)
{
    // The view borrows the datagram's bytes, so it must not be used once the datagram is released
    // or handed to a channel. The subtraction needs a datagram at least as long as the header;
    // Dispatch calls the handlers after PacketHeader::Parse has accepted it.
    return Buffer(datagram.GetBytes() + PacketHeader::kSize, datagram.GetLength() - PacketHeader::kSize,
                  false, false);
}
} // namespace

// RunConnect numbers outgoing connections upward from this start value. The peer compares the
// number in HandleConnectRequest to tell a repeated request from a new connection.
Transport::Transport() : m_connectionCounter(NextProcessRandom()) {}

// The worker is stopped before m_updateLock is taken, because its Update needs the same lock. Then
// the peers go, then the socket. Commands that no Update has run are returned to the pool without
// being carried out. Taking m_updateLock before m_commandLock is the order RunCommands uses too;
// keep it, or two threads could block each other.
Transport::~Transport()
{
    if (m_pWorker)
        m_pWorker->Stop();
    m_pWorker.reset();
    std::lock_guard<std::mutex> guard(m_updateLock);
    m_remoteNodes.clear();
    if (m_pSocket)
        m_pSocket->Close();
    m_pSocket.reset();
    std::lock_guard<std::mutex> commands(m_commandLock);
    for (UserCommand* command : m_commands)
    {
        command->Reset();
        UserCommand::Pool::Get().Release(command);
    }
    m_commands.clear();
}

// A clock set in m_clock replaces the system one. Update stores the result in m_now, so that the
// steps between two readings work with the same time.
uint32_t Transport::ReadClock() const
{
    return m_clock ? m_clock() : GetTimeMs();
}

// Opens the port first and publishes the socket last, since Update does nothing while m_pSocket is
// null. The owner may be null; node id and name then keep the values they had. With threaded false
// no worker exists, and the caller has to call Update itself.
bool Transport::Init(TransportOwner* owner, uint16_t port, bool threaded)
{
    // A transport that already has an owner or a socket is not initialized again.
    if (m_pOwner || m_pSocket)
        return false;
    m_pOwner = owner;
    if (owner)
    {
        m_nodeId = owner->GetNodeId();
        m_nodeName = owner->GetNodeName();
    }
    auto socket = std::make_unique<UdpSocket>();
    if (!socket->Open(port))
    {
        LogError(LogCategory::Transport, "Transport Failed initialization - Could not open local port");
        return false;
    }
    m_now = ReadClock();
    m_statistics.m_lastRoll = m_now;
    {
        std::lock_guard<std::mutex> guard(m_updateLock);
        m_pSocket = std::move(socket);
    }
    m_threaded = threaded;
    if (threaded)
    {
        // The worker starts after the socket and clock are in place, so its first Update finds a
        // complete transport.
        m_pWorker = std::make_unique<WorkerThread>(&Transport::ThreadUpdate, this, kThreadIntervalMs,
                                                   "ZorNet::TransportThread");
        m_pWorker->Start();
    }
    return true;
}

// The worker takes a plain function and an untyped pointer; Init passes this transport as that
// pointer, so the object must outlive the worker. The destructor stops the worker first for that
// reason.
void Transport::ThreadUpdate(void* transport)
{
    static_cast<Transport*>(transport)->Update();
}

// Stops the worker and leaves socket, peers and queues as they are. Later progress needs direct
// calls of Update. Without a worker the call does nothing.
void Transport::StopThread()
{
    if (!m_pWorker)
        return;
    // The worker keeps updating during this pause, so requests queued just before the call can
    // still be carried out.
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    m_pWorker->Stop();
    m_pWorker.reset();
}

uint16_t Transport::GetLocalPort() const
{
    std::lock_guard<std::mutex> guard(m_updateLock);
    return m_pSocket ? m_pSocket->GetLocalPort() : 0;
}

// The pointer is stored without ownership, so the filter must stay alive until it is replaced or
// the transport is gone. The lock means a change never lands in the middle of an Update.
void Transport::SetReceiveFilter(DatagramFilter* filter)
{
    std::lock_guard<std::mutex> guard(m_updateLock);
    m_pFilter = filter;
}

void Transport::SetSendFilter(SendFilter* filter)
{
    std::lock_guard<std::mutex> guard(m_updateLock);
    m_pSendFilter = filter;
}

void Transport::SetLocalAddresses(std::vector<std::string> addresses)
{
    std::lock_guard<std::mutex> guard(m_updateLock);
    m_localAddresses = std::move(addresses);
    // The flag tells a list that was set to empty, which advertises no address, from one that was
    // never set, where FillInitiationData asks the system.
    m_localAddressesSet = true;
}

// Hands the command to the next RunCommands. Just m_commandLock is taken, so a caller does not
// wait for a running Update. From here on the queue owns the command.
void Transport::QueueCommand(UserCommand* command)
{
    std::lock_guard<std::mutex> guard(m_commandLock);
    m_commands.push_back(command);
}

void Transport::Connect(const Endpoint& endpoint)
{
    UserCommand* command = UserCommand::Pool::Get().Acquire();
    command->Reset();
    command->m_kind = UserCommand::KindConnect;
    command->m_endpoint = endpoint;
    QueueCommand(command);
}

void Transport::Disconnect(const Endpoint& endpoint)
{
    UserCommand* command = UserCommand::Pool::Get().Acquire();
    command->Reset();
    command->m_kind = UserCommand::KindDisconnect;
    command->m_endpoint = endpoint;
    QueueCommand(command);
}

// True means queued, not sent. Channel, size and connection state are looked at when RunCommands
// reaches the command, and a send that QueueSend drops there shows in the log, not in this result.
bool Transport::Send(const Endpoint& endpoint, Buffer& payload, bool reliable, uint8_t channel,
                     float progressStep, const std::string& token)
{
    std::lock_guard<std::mutex> guard(m_commandLock);
    UserCommand* command = UserCommand::Pool::Get().Acquire();
    command->Reset();
    command->m_kind = UserCommand::KindSend;
    command->m_endpoint = endpoint;
    command->m_reliable = reliable;
    command->m_channel = channel;
    command->m_progressStep = progressStep;
    command->m_token = token;
    TakePayload(payload, *command);
    m_commands.push_back(command);
    return true;
}

// An owning buffer is moved into the command, so the caller must not count on its contents after
// Send or SendOutOfBand.
void Transport::TakePayload(Buffer& payload, UserCommand& command)
{
    // A view's bytes belong to the caller and may be gone before the update: keep a copy.
    if (payload.OwnsData())
        command.m_payload = std::move(payload);
    else
        command.m_payload = Buffer(payload);
}

bool Transport::SendOutOfBand(const Endpoint& endpoint, Buffer& payload)
{
    std::lock_guard<std::mutex> guard(m_commandLock);
    UserCommand* command = UserCommand::Pool::Get().Acquire();
    command->Reset();
    command->m_kind = UserCommand::KindSendOutOfBand;
    command->m_endpoint = endpoint;
    command->m_reliable = false;
    TakePayload(payload, *command);
    m_commands.push_back(command);
    return true;
}

// Appends to the caller's vector without clearing it, in the order the messages were posted.
// Messages become visible here when the Update that posted them has finished, not while it runs.
void Transport::TakeMessages(std::vector<std::unique_ptr<Message>>& messages)
{
    std::lock_guard<std::mutex> guard(m_messageLock);
    for (auto& message : m_delivery)
        messages.push_back(std::move(message));
    m_delivery.clear();
}

// Takes no lock: m_posted belongs to the running Update, and the caller must hold m_updateLock.
// Update moves the messages on to m_delivery at its end.
void Transport::Post(std::unique_ptr<Message> message)
{
    m_posted.push_back(std::move(message));
}

// A missing socket, a refusal by the filter and a refusal by the socket all give the same false,
// so a caller cannot tell them apart. The filter is asked first, and what it refuses never reaches
// the socket.
bool Transport::SendDatagram(const Endpoint& endpoint, const uint8_t* bytes, uint32_t length)
{
    if (!m_pSocket)
        return false;
    if (m_pSendFilter && !m_pSendFilter->Pass(endpoint, bytes, length))
        return false;
    return m_pSocket->Send(endpoint, bytes, length);
}

// Takes no lock, so the caller must hold m_updateLock for as long as it uses the pointer: Update
// erases idle peers, which ends the node's life.
RemoteNodeImpl* Transport::FindNode(const Endpoint& endpoint) const
{
    const auto found = m_remoteNodes.find(endpoint);
    return found == m_remoteNodes.end() ? nullptr : found->second.get();
}

size_t Transport::GetRemoteNodeCount() const
{
    std::lock_guard<std::mutex> guard(m_updateLock);
    return m_remoteNodes.size();
}

// An unknown peer and an idle one both read as StateIdle, which fits Update, where idle peers are
// erased.
uint32_t Transport::GetRemoteNodeState(const Endpoint& endpoint) const
{
    std::lock_guard<std::mutex> guard(m_updateLock);
    const RemoteNodeImpl* node = FindNode(endpoint);
    return node ? node->m_state : RemoteNodeImpl::StateIdle;
}

uint32_t Transport::GetRemoteNodeMtu(const Endpoint& endpoint) const
{
    std::lock_guard<std::mutex> guard(m_updateLock);
    const RemoteNodeImpl* node = FindNode(endpoint);
    return node ? node->m_mtu : 0;
}

TransportStatistics Transport::GetStatistics() const
{
    std::lock_guard<std::mutex> guard(m_updateLock);
    return m_statistics;
}

// The callback runs under m_updateLock, which is not recursive. It must not call Update,
// GetStatistics, GetRemoteNodeMtu or other methods that take this lock, and must not keep the
// reference after it returns. For an unknown peer it is not called.
void Transport::InspectRemoteNode(const Endpoint& endpoint,
                                  const std::function<void(RemoteNodeImpl&)>& inspect) const
{
    std::lock_guard<std::mutex> guard(m_updateLock);
    RemoteNodeImpl* node = FindNode(endpoint);
    if (node)
        inspect(*node);
}

std::string Transport::Describe(const RemoteNodeImpl& node) const
{
    return node.ToString(true);
}

// One round of the engine: read the socket, dispatch each datagram, run the channels and time-outs
// of each peer, then carry out queued commands. The order matters: replies that dispatch queues
// can leave in the same round, and idle peers are gone before commands look them up. Returns the
// time of the round, or 0 without a socket.
uint32_t Transport::Update()
{
    std::unique_lock<std::mutex> update(m_updateLock);
    if (!m_pSocket)
        return 0;
    m_now = ReadClock();
    m_pSocket->Pump();
    std::deque<Datagram*>& received = m_pSocket->GetReceived();
    // The filter works on the queue itself, so it decides what is left for the dispatch loop.
    if (m_pFilter)
        m_pFilter->Filter(received);
    while (!received.empty())
    {
        Datagram* datagram = received.front();
        received.pop_front();
        Dispatch(datagram);
    }
    // Dispatch may have taken a while, so the clock is read again before time-outs are judged.
    m_now = ReadClock();
    for (auto it = m_remoteNodes.begin(); it != m_remoteNodes.end();)
    {
        RemoteNodeImpl& node = *it->second;
        for (uint8_t i = 0; i < RemoteNodeImpl::kChannelCount; ++i)
        {
            // This pass comes before the idle check below, so a peer that turned idle during
            // dispatch still has its channels run once before it is erased.
            ReliableChannel& channel = node.GetChannel(i);
            channel.ProcessReceived();
            channel.SendAcknowledgements();
            channel.SendQueue();
        }
        CheckTimeouts(node);
        node.m_statistics.RollIfDue(m_now);
        // This is where peers leave the map. Handlers merely set StateIdle, which keeps the node
        // pointers valid through dispatch. Erasing returns the next iterator, and the node's
        // destructor releases its held sends.
        if (node.m_state == RemoteNodeImpl::StateIdle)
            it = m_remoteNodes.erase(it);
        else
            ++it;
    }
    RunCommands();
    {
        std::lock_guard<std::mutex> statistics(m_statisticsLock);
        m_statistics.RollIfDue(m_now);
    }
    // m_now may change under another Update once the lock is released, so the return value is
    // copied first.
    const uint32_t now = m_now;
    std::vector<std::unique_ptr<Message>> posted;
    posted.swap(m_posted);
    // The update lock is released before m_messageLock is taken, so the two are never held
    // together here and TakeMessages waits just for the short move below, not for a whole round.
    update.unlock();
    std::lock_guard<std::mutex> messages(m_messageLock);
    for (auto& message : posted)
        m_delivery.push_back(std::move(message));
    return now;
}

// Handles the datagram's ownership: each path either releases it or passes it to a handler or
// channel that takes it over. Handshake and out-of-band packets come first because they may arrive
// from an endpoint with no node; the other types need a node and are dropped without one.
void Transport::Dispatch(Datagram* datagram)
{
    PacketHeader header;
    if (!PacketHeader::Parse(datagram->GetBytes(), datagram->GetLength(), header))
    {
        ReleaseDatagram(datagram);
        return;
    }
    RemoteNodeImpl* node = FindNode(datagram->m_endpoint);
    const bool knownChannel = header.m_channel < RemoteNodeImpl::kChannelCount;
    switch (header.m_type)
    {
    case PacketConnectRequest:
        HandleConnectRequest(datagram, header, node);
        return;
    case PacketConnectReply:
        HandleConnectReply(datagram, header, node);
        return;
    case PacketData:
        if (header.Has(FlagOutOfBand))
        {
            HandleOutOfBand(datagram);
            return;
        }
        break;
    default:
        break;
    }
    if (!node)
    {
        ReleaseDatagram(datagram);
        return;
    }
    switch (header.m_type)
    {
    case PacketDisconnect:
        HandleDisconnect(*node);
        break;
    case PacketProbe:
        HandleProbe(datagram, header, *node);
        return;
    case PacketProbeReply:
        HandleProbeReply(datagram, header, *node);
        return;
    case PacketAck:
    case PacketData:
        // The channel number comes from the network and GetChannel does not check it, so an
        // unknown one leads to the release below.
        if (knownChannel)
        {
            node->GetChannel(header.m_channel).TakeIn(datagram, header);
            return;
        }
        break;
    case PacketBandwidthStart:
        // A new start clears the previous end and length, so the three values never mix two
        // measurements.
        node->m_bandwidthStart = GetWallClockMicroseconds();
        node->m_bandwidthEnd = 0;
        node->m_bandwidthLength = 0;
        break;
    case PacketBandwidthEnd:
        node->m_bandwidthEnd = GetWallClockMicroseconds();
        node->m_bandwidthLength = datagram->GetLength();
        break;
    default:
        break;
    }
    ReleaseDatagram(datagram);
}

// The address is where this side reaches the peer; the peer stores it as m_seenAs and so learns
// how it looks from outside. The addresses listed are this side's own, each paired with the local
// port.
void Transport::FillInitiationData(const RemoteNodeImpl& node, const Endpoint& address, uint32_t connectionId,
                                   ConnectionInitiationData& data) const
{
    (void)node;
    data.m_address = address;
    data.m_nodeId = m_nodeId;
    data.m_localPort = m_pSocket ? m_pSocket->GetLocalPort() : 0;
    data.m_connectionId = connectionId;
    std::vector<std::string> addresses = m_localAddresses;
    if (!m_localAddressesSet)
    {
        addresses.clear();
        GetLocalAddresses(addresses);
    }
    // The list is cut at its end, so the first addresses win when there are too many.
    if (addresses.size() > kMaxAdvertisedAddresses)
        addresses.resize(kMaxAdvertisedAddresses);
    data.m_localAddresses.clear();
    for (const std::string& text : addresses)
        data.m_localAddresses.emplace_back(text, data.m_localPort, false);
}

// The length of the datagram is itself the probe: a request that arrives shows that its size gets
// through, and HandleConnectRequest takes that length as the packet size. The data is therefore
// padded to the probed size chosen by m_sizeIndex.
void Transport::BuildConnectRequest(RemoteNodeImpl& node, Datagram& datagram) const
{
    ConnectionInitiationData data;
    FillInitiationData(node, node.m_activeEndpoint, node.m_connectionId, data);
    Buffer bytes;
    uint8_t header[PacketHeader::kSize] = {};
    // Zeros hold the header's place; the request's real header fields are kept in the
    // OutgoingPacket.
    bytes.Write(PacketHeader::kSize, header);
    data.Write(&bytes);
    const uint32_t size = kProbedSizes[std::min<uint32_t>(node.m_sizeIndex, 2)];
    if (bytes.GetSize() < size)
        bytes.WritePadding(size - bytes.GetSize());
    datagram.SetBytes(bytes.GetSize(), bytes.GetData());
}

// Moves on to the next probed size and writes the request again into the same datagram, with the
// connection id unchanged. At the last size the index stays, so further calls rebuild that size.
void Transport::RebuildConnectRequest(RemoteNodeImpl& node, OutgoingPacket& packet)
{
    if (node.m_sizeIndex + 1 < std::size(kProbedSizes))
        ++node.m_sizeIndex;
    BuildConnectRequest(node, *packet.m_pDatagram);
}

// Does nothing for a peer that is connecting or connected, so a repeated Connect keeps the running
// attempt and its id. Otherwise it creates or resets the node and queues a reliable request on
// channel 0. The node is in StateConnecting at once, which makes RunCommands hold a Send that
// follows in the same batch.
void Transport::RunConnect(const Endpoint& endpoint)
{
    RemoteNodeImpl* node = FindNode(endpoint);
    if (node && node->m_state != RemoteNodeImpl::StateIdle)
        return;
    if (node)
    {
        node->Reset();
    }
    else
    {
        auto created = std::make_unique<RemoteNodeImpl>(*this);
        node = created.get();
        m_remoteNodes[endpoint] = std::move(created);
    }
    node->m_activeEndpoint = endpoint;
    node->m_connectStart = m_now;
    node->m_lastReceive = m_now;
    node->m_state = RemoteNodeImpl::StateConnecting;
    node->m_connectionId = m_connectionCounter++;
    OutgoingPacket packet;
    packet.m_header.m_type = PacketConnectRequest;
    packet.m_header.m_flags = FlagReliable;
    packet.m_pDatagram = Datagram::Pool::Get().Acquire();
    BuildConnectRequest(*node, *packet.m_pDatagram);
    node->GetChannel(0).Queue(packet, false);
}

// Accepts a connection: check the request, prepare the node, take the agreed size from the
// request's length, queue the reply and report the peer. Checks come before the node is touched,
// so a malformed request leaves an existing connection as it was.
void Transport::HandleConnectRequest(Datagram* datagram, const PacketHeader& header, RemoteNodeImpl* node)
{
    ConnectionInitiationData data;
    Buffer body = BodyOf(*datagram);
    const uint32_t size = datagram->GetLength();
    if (!data.Read(&body))
    {
        LogError(LogCategory::Transport, "Connection Request Parse error");
        ReleaseDatagram(datagram);
        return;
    }
    // The request's length becomes the packet size of the connection: only the probed sizes are.
    if (!IsProbedSize(size))
    {
        LogError(LogCategory::Transport, "Connection Request of unsupported size %u", size);
        ReleaseDatagram(datagram);
        return;
    }
    // The same id means another copy of a request already answered. Going on would reset a live
    // connection.
    if (node && node->m_state != RemoteNodeImpl::StateIdle && node->m_connectionId == data.m_connectionId)
    {
        ReleaseDatagram(datagram);
        return;
    }
    if (node)
    {
        // A different id from a peer still held as active means it started over. The old
        // connection is reported as ended before the new one is announced, so the owner sees the
        // two in order.
        if (node->m_state != RemoteNodeImpl::StateIdle)
        {
            LogDebug(LogCategory::Connections, "Disconnection (on reconnect) from remote peer (%s) ",
                     Describe(*node).c_str());
            Post(std::make_unique<MessageDisconnection>(node->m_activeEndpoint, node->m_nodeId));
        }
        // Reset must come before the fields below are filled, since it clears state, connection id
        // and MTU. The last receive time is set again right away; left at 0 it could make
        // CheckTimeouts see a long silence.
        node->Reset();
        node->m_lastReceive = m_now;
    }
    else
    {
        auto created = std::make_unique<RemoteNodeImpl>(*this);
        node = created.get();
        m_remoteNodes[datagram->m_endpoint] = std::move(created);
        node->m_lastReceive = m_now;
    }
    node->m_state = RemoteNodeImpl::StateIncoming;
    node->m_seenAs = data.m_address;
    node->m_localEndpoints = data.m_localAddresses;
    node->m_nodeId = data.m_nodeId;
    node->m_connectionId = data.m_connectionId;
    node->m_activeEndpoint = datagram->m_endpoint;
    node->m_behindNatKnown = false;
    node->m_mtu = size;
    const uint32_t requestSequence = header.m_sequence;
    // The channel takes over the datagram here, so nothing below reads it; size and endpoint were
    // copied before.
    node->GetChannel(0).TakeIn(datagram, header);

    ConnectionInitiationData reply;
    FillInitiationData(*node, node->m_activeEndpoint, data.m_connectionId, reply);
    Buffer bytes;
    PacketHeader replyHeader;
    replyHeader.m_type = PacketConnectReply;
    replyHeader.m_flags = FlagReliable | FlagAckValid;
    replyHeader.m_ack = requestSequence;
    uint8_t headerBytes[PacketHeader::kSize] = {};
    bytes.Write(PacketHeader::kSize, headerBytes);
    // The body starts with a result byte, where nonzero means accepted, and the agreed size as 16
    // bits. HandleConnectReply reads them in this order, followed by the initiation data.
    bytes.WriteU8(1);
    bytes.WriteU16(static_cast<uint16_t>(size));
    reply.Write(&bytes);
    OutgoingPacket packet;
    packet.m_header = replyHeader;
    packet.m_pDatagram = Datagram::Pool::Get().Acquire();
    packet.m_pDatagram->SetBytes(bytes.GetSize(), bytes.GetData());
    node->GetChannel(0).Queue(packet, false);

    LogDebug(LogCategory::Connections, "Remote peer connected (%s)", Describe(*node).c_str());
    Post(std::make_unique<MessageIncomingConnection>(*node));
    node->m_state = RemoteNodeImpl::StateConnected;
}

// Finishes a connection this side began. A reply counts while the handshake is open; one from an
// unknown peer, or a repeat after the connection stands, is released. A nonzero result makes the
// peer connected, zero makes it idle so that the same Update erases it.
void Transport::HandleConnectReply(Datagram* datagram, const PacketHeader& header, RemoteNodeImpl* node)
{
    if (!node || node->m_state == RemoteNodeImpl::StateConnected ||
        node->m_state == RemoteNodeImpl::StateIdle || header.m_channel >= RemoteNodeImpl::kChannelCount)
    {
        ReleaseDatagram(datagram);
        return;
    }
    Buffer body = BodyOf(*datagram);
    uint8_t result = 0;
    uint16_t size = 0;
    ConnectionInitiationData data;
    if (!body.ReadU8(result) || !body.ReadU16(size) || !data.Read(&body))
    {
        LogError(LogCategory::Transport, "Connection Request Parse error");
        ReleaseDatagram(datagram);
        return;
    }
    // Only a probed size may become the packet size (a smaller one would divide by zero).
    if (result != 0 && !IsProbedSize(size))
    {
        LogError(LogCategory::Transport, "Connection Reply of unsupported size %u",
                 static_cast<uint32_t>(size));
        ReleaseDatagram(datagram);
        return;
    }
    // For a refusal the size is unchecked, but the node turns idle below and is erased before
    // commands run, so no send is cut with it.
    node->m_mtu = size;
    node->m_seenAs = data.m_address;
    node->m_localEndpoints = data.m_localAddresses;
    node->m_nodeId = data.m_nodeId;
    node->m_connectionId = data.m_connectionId;
    node->m_behindNatKnown = false;
    if (result != 0)
    {
        LogDebug(LogCategory::Connections, "Remote (%s) accepted connection.", Describe(*node).c_str());
        Post(std::make_unique<MessageConnectionAccepted>(*node));
        node->m_state = RemoteNodeImpl::StateConnected;
        node->m_lastReceive = m_now;
        node->GetChannel(header.m_channel).TakeIn(datagram, header);
        // Held sends are cut into packets last, because QueueSend needs the m_mtu set above.
        SendHeldSends(*node);
        return;
    }
    LogDebug(LogCategory::Connections, "Connection refused from remote (%s)", Describe(*node).c_str());
    Post(std::make_unique<MessageConnectionRefused>(node->m_activeEndpoint));
    node->m_state = RemoteNodeImpl::StateIdle;
    node->DropPendingSends();
    node->GetChannel(header.m_channel).TakeIn(datagram, header);
}

// Marks the peer idle and reports it; the node itself stays until the peer loop of this Update.
// The idle check keeps a second disconnect packet in the same round from being reported twice.
void Transport::HandleDisconnect(RemoteNodeImpl& node)
{
    if (node.m_state == RemoteNodeImpl::StateIdle)
        return;
    node.m_state = RemoteNodeImpl::StateIdle;
    LogDebug(LogCategory::Connections, "Disconnection from Remote peer (%s) ", Describe(node).c_str());
    Post(std::make_unique<MessageDisconnection>(node.m_activeEndpoint, node.m_nodeId));
}

// Answers with three 32-bit values: the two words of the probe unchanged and the length it arrived
// with. That makes the 12 bytes HandleProbeReply requires after the header. The reply is built
// before TakeIn, which takes over the datagram.
void Transport::HandleProbe(Datagram* datagram, const PacketHeader& header, RemoteNodeImpl& node)
{
    if (datagram->GetLength() < PacketHeader::kSize + 8)
    {
        ReleaseDatagram(datagram);
        return;
    }
    std::vector<uint8_t> bytes(PacketHeader::kSize);
    PacketHeader replyHeader;
    replyHeader.m_type = PacketProbeReply;
    replyHeader.WriteTo(bytes.data());
    PutU32(bytes, ReadLittleU32(datagram->GetBytes() + PacketHeader::kSize));
    PutU32(bytes, ReadLittleU32(datagram->GetBytes() + PacketHeader::kSize + 4));
    PutU32(bytes, datagram->GetLength());
    OutgoingPacket packet;
    packet.m_header = replyHeader;
    packet.m_pDatagram = Datagram::Pool::Get().Acquire();
    packet.m_pDatagram->SetBytes(static_cast<uint32_t>(bytes.size()), bytes.data());
    node.GetChannel(0).Queue(packet, true);
    node.GetChannel(0).TakeIn(datagram, header);
}

void Transport::HandleProbeReply(Datagram* datagram, const PacketHeader& header, RemoteNodeImpl& node)
{
    if (datagram->GetLength() < PacketHeader::kSize + 12 || header.m_channel >= RemoteNodeImpl::kChannelCount)
    {
        ReleaseDatagram(datagram);
        return;
    }
    const uint32_t stamp = ReadLittleU32(datagram->GetBytes() + PacketHeader::kSize);
    // Stamp and clock are low 32-bit halves in microseconds, and the unsigned difference stays
    // right when they wrap: stamp 4294967290 and clock 10 give 16. A difference of 2^31 or more
    // turns negative and is not recorded.
    const int32_t sample = static_cast<int32_t>(static_cast<uint32_t>(GetWallClockMicroseconds()) - stamp);
    if (sample >= 0)
    {
        node.m_probeSamples.push_back(sample);
        node.m_probeLengths.emplace_back(sample, datagram->GetLength());
        // Both queues grow together and keep the newest 16 entries, so entry i of one belongs to
        // entry i of the other.
        while (node.m_probeSamples.size() > RemoteNodeImpl::kMaxProbeSamples)
            node.m_probeSamples.pop_front();
        while (node.m_probeLengths.size() > RemoteNodeImpl::kMaxProbeSamples)
            node.m_probeLengths.pop_front();
    }
    node.GetChannel(header.m_channel).TakeIn(datagram, header);
}

void Transport::HandleOutOfBand(Datagram* datagram)
{
    // The message lives on after the datagram returns to the pool, so its payload cannot be a view
    // of the datagram's bytes.
    auto payload = std::make_unique<Buffer>(datagram->GetBytes() + PacketHeader::kSize,
                                            datagram->GetLength() - PacketHeader::kSize, true, true);
    Post(std::make_unique<MessageIncomingOfflineData>(datagram->m_endpoint, std::move(payload)));
    ReleaseDatagram(datagram);
}

// Swaps the queue out under m_commandLock and works without that lock, so callers can go on
// queuing; what they add waits for the next round. Commands run in the order queued. Each is
// released afterwards, except a held one, which now belongs to the node.
void Transport::RunCommands()
{
    std::vector<UserCommand*> commands;
    {
        std::lock_guard<std::mutex> guard(m_commandLock);
        commands.swap(m_commands);
    }
    // The channels that sends of this update queued data on, in the order of their first send.
    std::vector<ReliableChannel*> sentOn;
    for (UserCommand* command : commands)
    {
        bool held = false;
        switch (command->m_kind)
        {
        case UserCommand::KindConnect:
            RunConnect(command->m_endpoint);
            break;
        case UserCommand::KindDisconnect:
            if (RemoteNodeImpl* node = FindNode(command->m_endpoint))
                RunDisconnect(*node);
            break;
        case UserCommand::KindSend:
            if (RemoteNodeImpl* node = FindNode(command->m_endpoint);
                node && node->m_state == RemoteNodeImpl::StateConnecting)
            {
                // The packet size is not agreed yet: the send waits for the connection.
                node->m_pendingSends.push_back(command);
                held = true;
                break;
            }
            // Each channel is listed once however many sends used it. No peer is erased while
            // commands run, so the pointers stay valid until the loop at the end.
            if (ReliableChannel* channel = RunSend(*command);
                channel && std::find(sentOn.begin(), sentOn.end(), channel) == sentOn.end())
                sentOn.push_back(channel);
            break;
        case UserCommand::KindSendOutOfBand:
            RunSendOutOfBand(command->m_endpoint, command->m_payload);
            break;
        default:
            break;
        }
        if (held)
            continue;
        command->Reset();
        UserCommand::Pool::Get().Release(command);
    }
    // What the sends queued goes out now instead of at the next update.
    for (ReliableChannel* channel : sentOn)
        channel->SendNewData();
}

// Queues a reliable disconnect packet and reports the end at once, without waiting for the peer.
// The state is not changed here: StateIdle would let the next Update erase the node after a single
// channel pass, before a lost packet could be resent.
void Transport::RunDisconnect(RemoteNodeImpl& node)
{
    if (node.m_state == RemoteNodeImpl::StateIdle)
        return;
    OutgoingPacket packet;
    packet.m_header.m_type = PacketDisconnect;
    packet.m_header.m_flags = FlagReliable;
    packet.m_pDatagram = Datagram::Pool::Get().Acquire();
    std::vector<uint8_t> bytes(PacketHeader::kSize);
    packet.m_header.WriteTo(bytes.data());
    packet.m_pDatagram->SetBytes(PacketHeader::kSize, bytes.data());
    node.GetChannel(0).Queue(packet, false);
    LogDebug(LogCategory::Connections, "Disconnection to remote peer (%s) ", Describe(node).c_str());
    Post(std::make_unique<MessageDisconnection>(node.m_activeEndpoint, node.m_nodeId));
    node.DropPendingSends();
}

// A payload for a peer without a node goes out as one out-of-band datagram; its reliable flag,
// channel and token then have no effect. Null tells RunCommands that no channel needs flushing.
ReliableChannel* Transport::RunSend(UserCommand& command)
{
    RemoteNodeImpl* node = FindNode(command.m_endpoint);
    if (!node)
    {
        RunSendOutOfBand(command.m_endpoint, command.m_payload);
        return nullptr;
    }
    return QueueSend(*node, command);
}

// Queues the sends in the order they were held. The list is swapped out first, so the node no
// longer refers to commands that go back to the pool here. This runs during dispatch, ahead of the
// channel pass of the same Update, so the returned channels are not needed.
void Transport::SendHeldSends(RemoteNodeImpl& node)
{
    std::vector<UserCommand*> held;
    held.swap(node.m_pendingSends);
    for (UserCommand* command : held)
    {
        QueueSend(node, *command);
        command->Reset();
        UserCommand::Pool::Get().Release(command);
    }
}

// Cuts a message into packets of at most share bytes and numbers them downward, so the first tells
// how many follow and 0 marks the end. With a share of 500, 1200 bytes become pieces 2, 1 and 0 of
// 500, 500 and 200 bytes. An exact multiple ends in an empty piece: 1000 bytes give 500, 500 and
// 0. Up to 499 bytes stay one unfragmented packet. Returns null when the send is dropped.
ReliableChannel* Transport::QueueSend(RemoteNodeImpl& node, UserCommand& command)
{
    const uint32_t size = command.m_payload.GetSize();
    if (command.m_channel >= RemoteNodeImpl::kChannelCount)
    {
        LogError(LogCategory::Transport, "Send on unknown channel %u dropped",
                 static_cast<uint32_t>(command.m_channel));
        return nullptr;
    }
    if (size > ReliableChannel::kMaxMessageSize)
    {
        LogError(LogCategory::Transport, "Send of %u bytes above the largest message dropped", size);
        return nullptr;
    }
    // Without this check the share below would be zero and divide by zero, or wrap around to a
    // huge value.
    if (node.m_mtu <= PacketHeader::kSize)
    {
        LogError(LogCategory::Transport, "Send without an agreed packet size dropped");
        return nullptr;
    }
    const uint32_t share = node.m_mtu - PacketHeader::kSize;
    const uint32_t last = size / share;
    const bool fragmented = last > 0;
    // A message of several packets goes reliably: unreliable pieces could not be put together.
    const bool reliable = command.m_reliable || fragmented;
    std::shared_ptr<SendProgressTracker> tracker;
    // Progress is tracked just for sends with a token. All pieces share one tracker, which lives
    // until the last packet holding it is gone.
    if (!command.m_token.empty())
    {
        tracker = std::make_shared<SendProgressTracker>();
        tracker->m_firstFragment = last;
        tracker->m_total = size;
        tracker->m_queueTime = m_now;
        tracker->m_token = command.m_token;
        tracker->m_step = command.m_progressStep;
    }
    ReliableChannel& channel = node.GetChannel(command.m_channel);
    const uint8_t* payload = command.m_payload.GetData();
    uint32_t offset = 0;
    // Testing before the decrement lets the unsigned index run from last down to 0 and stop there.
    for (uint32_t i = last + 1; i-- > 0;)
    {
        const uint32_t piece = std::min(share, size - offset);
        OutgoingPacket packet;
        packet.m_header.m_type = PacketData;
        packet.m_header.m_flags =
            static_cast<uint8_t>((fragmented ? FlagFragment : 0) | (reliable ? FlagReliable : 0));
        packet.m_header.m_channel = command.m_channel;
        packet.m_header.m_fragment = fragmented ? i : 0;
        // Header and piece are put straight into the pooled datagram's storage.
        packet.m_pDatagram = Datagram::Pool::Get().Acquire();
        packet.m_pDatagram->SetBytes(PacketHeader::kSize + piece, nullptr);
        uint8_t* bytes = packet.m_pDatagram->GetBytes();
        packet.m_header.WriteTo(bytes);
        // An empty message or closing piece has nothing to copy, and its payload pointer may be
        // null.
        if (piece > 0)
            std::memcpy(bytes + PacketHeader::kSize, payload + offset, piece);
        offset += piece;
        packet.m_pTracker = tracker;
        channel.Queue(packet, false);
    }
    return &channel;
}

// Sends straight to the socket, past the channels: no fragmenting, no resend and no connection
// needed. The limit counts the header too, and a larger payload is logged and dropped.
void Transport::RunSendOutOfBand(const Endpoint& endpoint, const Buffer& payload)
{
    const uint32_t size = payload.GetSize();
    if (size + PacketHeader::kSize > kOutOfBandLimit)
    {
        LogError(LogCategory::Transport, "Out of band buffer exceed mtu");
        return;
    }
    PacketHeader header;
    header.m_type = PacketData;
    header.m_flags = FlagOutOfBand;
    std::vector<uint8_t> bytes(PacketHeader::kSize);
    header.WriteTo(bytes.data());
    if (size > 0)
        bytes.insert(bytes.end(), payload.GetData(), payload.GetData() + size);
    // Only datagrams the socket accepted are counted; a refused one is lost without a retry.
    if (SendDatagram(endpoint, bytes.data(), static_cast<uint32_t>(bytes.size())))
    {
        m_statistics.m_sent.m_packets.Add(1);
        m_statistics.m_sent.m_bytes.Add(static_cast<uint32_t>(bytes.size()));
    }
}

// A connecting peer is judged by the time since its connect began, whatever has arrived meanwhile;
// an established one by the time since it was last heard. Either way the state turns idle after
// the message is posted, and the calling loop erases the node right after.
void Transport::CheckTimeouts(RemoteNodeImpl& node)
{
    if (node.m_state == RemoteNodeImpl::StateConnecting)
    {
        if (m_now - node.m_connectStart > kConnectTimeoutMs)
        {
            LogDebug(LogCategory::Connections, "Connection failed with Remote peer (%s) ",
                     Describe(node).c_str());
            Post(std::make_unique<MessageConnectionFailed>(node.m_activeEndpoint));
            node.m_state = RemoteNodeImpl::StateIdle;
        }
        return;
    }
    if (node.m_state == RemoteNodeImpl::StateIncoming || node.m_state == RemoteNodeImpl::StateConnected)
    {
        // A socket that refuses every send for as long ends the connection like silence does.
        const bool refusing = node.m_sendsRefused && m_now - node.m_refusedSince > m_connectionTimeout;
        // The comparison is strict: silence of exactly the time-out still keeps the connection,
        // one millisecond more ends it.
        if (m_now - node.m_lastReceive > m_connectionTimeout || refusing)
        {
            LogDebug(LogCategory::Connections, "Connection lost with Remote peer (%s) ",
                     Describe(node).c_str());
            Post(std::make_unique<MessageConnectionLost>(node.m_activeEndpoint, node.m_nodeId));
            node.m_state = RemoteNodeImpl::StateIdle;
        }
    }
}
} // namespace ZorNet
