// Reliable channel: taking packets in, in-order delivery and reassembly, acknowledgements and the
// send queue with resends under the congestion window.
#include "ZorNet/Transport/ReliableChannel.h"

#include <algorithm>
#include <cstring>

#include "ZorNet/Core/ByteOrder.h"
#include "ZorNet/Core/Clock.h"
#include "ZorNet/Core/Logger.h"
#include "ZorNet/Transport/Datagram.h"
#include "ZorNet/Transport/RemoteNodeImpl.h"
#include "ZorNet/Transport/Transport.h"
#include "ZorNet/Transport/TransportMessages.h"

namespace ZorNet
{
// Turns datagrams into ordered messages for one channel of a peer and keeps outgoing packets
// queued until they are sent or, when reliable, acknowledged. TakeIn files arrivals,
// ProcessReceived advances m_inOrder and delivers what has become contiguous, SendAcknowledgements
// queues a report of that state, and SendQueue transmits, resends and retires packets. The order
// matters because the acknowledgement is built from the m_inOrder and selective list that
// ProcessReceived has just set. SendNewData relies on m_passStopped, which stays false only when
// SendQueue reached the end of the queue. The channel owns the datagrams in both lists and returns
// them to the pool.
ReliableChannel::ReliableChannel(Transport& transport, RemoteNodeImpl& node, uint8_t index)
    : m_transport(transport), m_node(node), m_index(index)
{
}

ReliableChannel::~ReliableChannel()
{
    Reset();
}

void ReliableChannel::Release(Datagram* datagram)
{
    Datagram::Pool::Get().Release(datagram);
}

void ReliableChannel::Reset()
{
    for (const ReceivedPacket& packet : m_received)
        Release(packet.m_pDatagram);
    for (const OutgoingPacket& packet : m_queue)
        Release(packet.m_pDatagram);
    m_received.clear();
    m_heldSequences.clear();
    m_queue.clear();
    m_sendCounter = 0;
    m_peerAckSeen = false;
    m_peerAck = 0;
    m_receiveStarted = false;
    m_inOrder = 0;
    m_lastAckSent = 0;
    m_lastKeepAlive = 0;
    m_duplicateSeen = false;
    m_ackOwed = false;
    m_passStopped = true;
    ResetReassembly();
}

void ReliableChannel::ResetReassembly()
{
    // No fragment has been seen yet: the next message may start with any field below kNoFragment.
    m_lastFragment = kNoFragment;
    m_discardingMessage = false;
    m_reassembly.Clear();
}

void ReliableChannel::Queue(const OutgoingPacket& packet, bool atFront)
{
    if (atFront)
        m_queue.push_front(packet);
    else
        m_queue.push_back(packet);
}

bool ReliableChannel::IsHeld(uint32_t sequence) const
{
    return m_heldSequences.count(sequence) != 0;
}

void ReliableChannel::MarkSelectivelyAcknowledged(const Datagram& datagram)
{
    const uint32_t length = datagram.GetLength();
    if (length < PacketHeader::kSize + 4)
        return;
    const uint8_t* body = datagram.GetBytes() + PacketHeader::kSize;
    // The list ends where the body ends, whatever the count says.
    const uint32_t count = std::min(ReadLittleU32(body), (length - PacketHeader::kSize - 4) / 4);
    std::vector<uint32_t> sequences(count);
    for (uint32_t i = 0; i < count; ++i)
        sequences[i] = ReadLittleU32(body + 4 + 4 * i);
    std::sort(sequences.begin(), sequences.end());
    for (OutgoingPacket& packet : m_queue)
    {
        // An unsent packet may still carry sequence 0 without having been numbered, so it must not
        // match a 0 in the list.
        if (!packet.m_header.Has(FlagReliable) || packet.m_sendCount == 0)
            continue;
        if (std::binary_search(sequences.begin(), sequences.end(), packet.m_header.m_sequence))
            packet.m_acknowledged = true;
    }
}

void ReliableChannel::TakeIn(Datagram* datagram, const PacketHeader& header)
{
    if (!m_node.IsActive())
    {
        Release(datagram);
        return;
    }
    const uint32_t now = m_transport.GetNow();
    if (header.Has(FlagAckValid))
    {
        m_peerAckSeen = true;
        // Datagrams can arrive out of order, and an older acknowledgement must not move the mark
        // back: after 9, an ack of 7 leaves 9.
        m_peerAck = std::max(m_peerAck, header.m_ack);
        m_congestion.OnAck(header.m_ack, now);
    }
    if (header.m_type == PacketAck && header.Has(FlagSelectiveAcks))
        MarkSelectivelyAcknowledged(*datagram);

    const uint32_t length = datagram->GetLength();
    // Counted for the peer and for the transport before the duplicate and window checks, so
    // packets discarded below still count as received.
    for (TransportStatistics* statistics : {&m_node.m_statistics, &m_transport.GetStatisticsInUpdate()})
    {
        statistics->m_received.m_packets.Add(1);
        statistics->m_received.m_bytes.Add(length);
        if (header.m_type == PacketData)
            statistics->m_received.m_dataPackets.Add(1);
        if (header.m_type == PacketAck)
            ++statistics->m_received.m_ackPackets;
    }

    if (header.Has(FlagReliable))
    {
        const uint32_t sequence = header.m_sequence;
        // m_inOrder is 0 both before anything arrived and after sequence 0 did; m_receiveStarted
        // tells the two apart, so that the first packet is not taken for a duplicate.
        if ((m_receiveStarted && sequence <= m_inOrder) || IsHeld(sequence))
        {
            LogDebug(
                LogCategory::Transport,
                "(%u) %s :Noooooot Queueing a packet - type(%d) - seq (%d) - ack(%d) - We're waiting seq:%d",
                now, m_transport.GetNodeName().c_str(), header.m_type, static_cast<int>(sequence),
                static_cast<int>(header.m_ack), static_cast<int>(m_lastAckSent + 1));
            // A repeat suggests that the peer missed our acknowledgement, so SendAcknowledgements
            // may send one even if m_inOrder has not moved.
            m_duplicateSeen = true;
            Release(datagram);
            return;
        }
        // The receive window: a peer cannot make us hold packets without limit.
        const uint64_t limit = (m_receiveStarted ? static_cast<uint64_t>(m_inOrder) : 0) + kReceiveWindow;
        // With m_inOrder at 10 the last accepted sequence is 2058. The 64-bit sum cannot wrap near
        // the top of the sequence range.
        if (sequence > limit)
        {
            Release(datagram);
            return;
        }
        // Mirrors the reliable packets in m_received so that IsHeld can reject a second copy
        // without a scan; ProcessReceived removes the number on delivery.
        m_heldSequences.insert(sequence);
    }
    else if (header.m_type == PacketData && header.Has(FlagFragment))
    {
        // Unreliable fragments could splice two messages; this transport never sends them.
        Release(datagram);
        return;
    }
    m_received.push_back({now, header, datagram});
}

void ReliableChannel::ProcessReceived()
{
    // In sequence order one pass is enough to close gaps: with m_inOrder at 4 and 8, 6, 5
    // received, 5 and 6 are delivered and 8 waits. Packets of equal sequence keep their arrival
    // order.
    std::stable_sort(m_received.begin(), m_received.end(),
                     [](const ReceivedPacket& a, const ReceivedPacket& b)
                     { return a.m_header.m_sequence < b.m_header.m_sequence; });
    m_selectiveAcks.clear();
    std::vector<ReceivedPacket> waiting;
    for (const ReceivedPacket& packet : m_received)
    {
        const bool reliable = packet.m_header.Has(FlagReliable);
        const uint32_t sequence = packet.m_header.m_sequence;
        if (reliable)
        {
            if (!m_receiveStarted && sequence == 0)
            {
                m_receiveStarted = true;
                m_inOrder = 0;
            }
            else if (m_receiveStarted && sequence == m_inOrder + 1)
            {
                m_inOrder = sequence;
            }
            else if (m_receiveStarted ? sequence > m_inOrder + 1 : sequence > 0)
            {
                m_selectiveAcks.push_back(sequence);
            }
        }
        // The loop runs by sequence, not by time, and waiting packets come round again each
        // update, so an older arrival must not replace a later one.
        if (IsLater(packet.m_arrival, m_node.m_lastReceive))
            m_node.m_lastReceive = packet.m_arrival;
        if (reliable && (!m_receiveStarted || sequence > m_inOrder))
        {
            waiting.push_back(packet);
            continue;
        }
        if (reliable)
            m_heldSequences.erase(sequence);
        Deliver(packet);
        Release(packet.m_pDatagram);
    }
    m_received.swap(waiting);
}

void ReliableChannel::Deliver(const ReceivedPacket& packet)
{
    if (packet.m_header.m_type != PacketData)
        return;
    if (packet.m_header.Has(FlagFragment))
    {
        DeliverFragment(packet);
        return;
    }
    const Datagram& datagram = *packet.m_pDatagram;
    auto payload = std::make_unique<Buffer>(datagram.GetBytes() + PacketHeader::kSize,
                                            datagram.GetLength() - PacketHeader::kSize, true, true);
    m_transport.Post(
        std::make_unique<MessageIncomingData>(m_node.m_activeEndpoint, m_node.m_nodeId, std::move(payload)));
}

void ReliableChannel::DeliverFragment(const ReceivedPacket& packet)
{
    const uint32_t field = packet.m_header.m_fragment;
    // Fragment fields count down to 0, as in 2, 1, 0. One that does not fall below the previous
    // field is ignored.
    if (field >= m_lastFragment)
        return;
    m_lastFragment = field;
    const Datagram& datagram = *packet.m_pDatagram;
    const uint32_t share = datagram.GetLength() - PacketHeader::kSize;
    // The sum is taken in 64 bits so that it cannot wrap past the limit; a message of exactly
    // kMaxMessageSize still passes. After an overrun the remaining fragments are consumed without
    // being stored until field 0 arrives.
    if (!m_discardingMessage && m_reassembly.GetSize() + static_cast<uint64_t>(share) > kMaxMessageSize)
    {
        LogError(LogCategory::Transport, "%s :Fragmented data above %u bytes dropped",
                 m_transport.GetNodeName().c_str(), kMaxMessageSize);
        m_discardingMessage = true;
        m_reassembly.Clear();
    }
    if (!m_discardingMessage)
        m_reassembly.Write(share, datagram.GetBytes() + PacketHeader::kSize);
    if (field != 0)
        return;
    if (!m_discardingMessage)
    {
        const uint32_t size = m_reassembly.GetSize();
        auto payload = std::make_unique<Buffer>(std::move(m_reassembly));
        payload->SetPosition(0);
        LogDebug(LogCategory::Transport, "%s :Received Fragmented data - Size(%d) Sequence : (%d)",
                 m_transport.GetNodeName().c_str(), static_cast<int>(size),
                 static_cast<int>(packet.m_header.m_sequence));
        m_transport.Post(std::make_unique<MessageIncomingData>(m_node.m_activeEndpoint, m_node.m_nodeId,
                                                               std::move(payload)));
    }
    // Needed after a discarded message too: m_lastFragment is 0 here and would reject every
    // fragment of the next one.
    ResetReassembly();
}

void ReliableChannel::SendAcknowledgements()
{
    // Before sequence 0 has arrived, an m_inOrder of 0 would falsely acknowledge it.
    if (m_node.m_state != RemoteNodeImpl::StateConnected || !m_receiveStarted)
        return;
    // Channel 0, which carries the handshake, queues no standalone acknowledgement until the
    // peer's own first one has come in; the other channels do not wait for that.
    if (!m_peerAckSeen && m_index == 0)
        return;
    const uint32_t now = m_transport.GetNow();
    // Transmit moves m_lastKeepAlive too, on reliable sends that carry an acknowledgement, so a
    // channel busy with such sends needs no keep-alive.
    const bool keepAlive = now - m_lastKeepAlive > kKeepAliveMs;
    if (!(m_inOrder > m_lastAckSent || keepAlive || m_duplicateSeen || m_ackOwed))
        return;
    m_ackOwed = false;
    PacketHeader header;
    header.m_type = PacketAck;
    header.m_flags = FlagAckValid;
    header.m_channel = m_index;
    header.m_ack = m_inOrder;
    if (keepAlive)
    {
        // As a reliable packet the keep-alive is numbered and stays queued until the peer
        // acknowledges it, unlike a plain acknowledgement, which is sent once.
        header.m_flags |= FlagReliable;
        m_lastKeepAlive = now;
    }
    // Set when the packet is queued, not when it is sent; if the socket refuses a plain
    // acknowledgement, m_ackOwed makes up for it.
    m_lastAckSent = m_inOrder;
    // The whole ack must fit the agreed packet size: header, count and the numbers.
    const uint32_t room =
        m_node.m_mtu > PacketHeader::kSize + 4 ? (m_node.m_mtu - PacketHeader::kSize - 4) / 4 : 0;
    // An m_mtu of 1400 leaves (1400 - 24) / 4 = 344 numbers. The list is ascending, so when it is
    // cut the sequences nearest the gap are kept.
    const uint32_t count = std::min<uint32_t>(room, static_cast<uint32_t>(m_selectiveAcks.size()));
    std::vector<uint8_t> bytes(PacketHeader::kSize);
    if (count > 0)
    {
        header.m_flags |= FlagSelectiveAcks;
        bytes.resize(PacketHeader::kSize + 4 + 4 * count);
        WriteLittleU32(bytes.data() + PacketHeader::kSize, count);
        for (uint32_t i = 0; i < count; ++i)
            WriteLittleU32(bytes.data() + PacketHeader::kSize + 4 + 4 * i, m_selectiveAcks[i]);
    }
    header.WriteTo(bytes.data());
    OutgoingPacket packet;
    packet.m_header = header;
    packet.m_pDatagram = Datagram::Pool::Get().Acquire();
    packet.m_pDatagram->SetBytes(static_cast<uint32_t>(bytes.size()), bytes.data());
    // In front, so that it goes out before queued data and a packet further back that stops the
    // pass cannot delay it.
    Queue(packet, true);
    if (m_duplicateSeen)
    {
        LogDebug(LogCategory::Transport, "Acking on duplicate :%u", m_inOrder);
        m_duplicateSeen = false;
    }
}

void ReliableChannel::PrepareTransmission(OutgoingPacket& packet)
{
    PacketHeader& header = packet.m_header;
    if (!header.Has(FlagReliable))
        return;
    // Numbers are given at the first attempt to send, not on queueing, so they follow the order of
    // transmission; a nonzero sequence set beforehand is kept. The first packet of a fresh channel
    // gets 0, the sequence a receiving channel waits for.
    if (!packet.m_numbered)
    {
        if (header.m_sequence == 0)
            header.m_sequence = m_sendCounter++;
        packet.m_numbered = true;
    }
    // A first send is no resend, and after a refusal the resend was already counted on the earlier
    // attempt.
    if (packet.m_sendCount == 0 || packet.m_refused)
        return;
    LogDebug(LogCategory::Transport, "(%u) %s :Resending a packet - type(%d) - seq (%d) - ack(%d)",
             m_transport.GetNow(), m_transport.GetNodeName().c_str(), header.m_type,
             static_cast<int>(header.m_sequence), static_cast<int>(header.m_ack));
    ++m_node.m_statistics.m_resends;
    ++m_transport.GetStatisticsInUpdate().m_resends;
    if (header.m_type == PacketConnectRequest && packet.m_sendCount % 3 == 0)
        m_transport.RebuildConnectRequest(m_node, packet);
    if (header.m_type == PacketData)
        m_congestion.OnLoss();
}

void ReliableChannel::OnRefused(OutgoingPacket& packet)
{
    packet.m_refused = true;
    // Only the first refusal of a run sets the time, so m_refusedSince tells when the socket began
    // refusing; a successful send in Transmit ends the run.
    if (!m_node.m_sendsRefused)
    {
        m_node.m_sendsRefused = true;
        m_node.m_refusedSince = m_transport.GetNow();
    }
}

bool ReliableChannel::Transmit(OutgoingPacket& packet)
{
    const uint32_t now = m_transport.GetNow();
    PacketHeader& header = packet.m_header;
    header.m_headerSize = PacketHeader::kSize;
    header.m_channel = m_index;
    if (m_receiveStarted)
    {
        header.m_flags |= FlagAckValid;
        header.m_ack = m_inOrder;
    }
    const bool reliable = header.Has(FlagReliable);
    PrepareTransmission(packet);
    Datagram& datagram = *packet.m_pDatagram;
    header.WriteTo(datagram.GetBytes());
    if (!m_transport.SendDatagram(m_node.m_activeEndpoint, datagram.GetBytes(), datagram.GetLength()))
    {
        OnRefused(packet);
        return false;
    }
    packet.m_refused = false;
    m_node.m_sendsRefused = false;
    if (header.Has(FlagAckValid))
        m_lastAckSent = header.m_ack;
    ++packet.m_sendCount;
    packet.m_lastSend = now;
    m_node.m_lastSend = now;
    for (TransportStatistics* statistics : {&m_node.m_statistics, &m_transport.GetStatisticsInUpdate()})
    {
        statistics->m_sent.m_packets.Add(1);
        statistics->m_sent.m_bytes.Add(datagram.GetLength());
        if (header.m_type == PacketAck)
            ++statistics->m_sent.m_ackPackets;
    }
    if (header.m_type == PacketDisconnect)
        m_node.m_state = RemoteNodeImpl::StateIdle;
    if (header.Has(FlagAckValid) && reliable)
        m_lastKeepAlive = now;
    if (reliable && header.m_type == PacketData)
    {
        m_congestion.OnSend(header.m_sequence, datagram.GetLength(), now);
        SendProgressTracker* tracker = packet.m_pTracker.get();
        // m_sendCount is already 1 after the first successful send. Only the message's first
        // fragment starts the clock, and a resend does not restart it.
        if (tracker && packet.m_sendCount == 1 && tracker->m_firstFragment == header.m_fragment)
        {
            tracker->m_firstSend = now;
            tracker->m_lastReport = now;
        }
    }
    return true;
}

bool ReliableChannel::IsComplete(const OutgoingPacket& packet) const
{
    if (packet.m_acknowledged)
        return true;
    // m_peerAck is 0 before any acknowledgement, and an unsent packet may still have sequence 0;
    // without the first two conditions such packets would count as acknowledged.
    return m_peerAckSeen && packet.m_sendCount > 0 && packet.m_header.m_sequence <= m_peerAck;
}

void ReliableChannel::Complete(OutgoingPacket& packet)
{
    if (packet.m_header.m_type != PacketData)
        return;
    // Counted on completion and not in Transmit, so that a data packet sent three times counts
    // once.
    for (TransportStatistics* statistics : {&m_node.m_statistics, &m_transport.GetStatisticsInUpdate()})
        statistics->m_sent.m_dataPackets.Add(1);
    SendProgressTracker* tracker = packet.m_pTracker.get();
    if (!tracker || tracker->m_ended)
        return;
    const uint32_t now = m_transport.GetNow();
    if (packet.m_header.m_fragment != 0)
    {
        tracker->m_acknowledged += packet.m_pDatagram->GetLength() - PacketHeader::kSize;
        const float percent =
            static_cast<float>(tracker->m_acknowledged) * 100.0f / static_cast<float>(tracker->m_total);
        // With a step of 10 and the last report at 20 percent, 30 posts nothing and 31 does.
        if (tracker->m_lastPercent + tracker->m_step < percent)
        {
            tracker->m_lastPercent = percent;
            m_transport.Post(std::make_unique<MessageDataSendProgress>(
                m_node.m_activeEndpoint, m_node.m_nodeId, tracker->m_token, tracker->m_total,
                tracker->m_acknowledged, tracker->m_acknowledged - tracker->m_bytesAtLastReport,
                now - tracker->m_lastReport));
            tracker->m_bytesAtLastReport = tracker->m_acknowledged;
            tracker->m_lastReport = now;
        }
        return;
    }
    m_transport.Post(std::make_unique<MessageDataSent>(
        m_node.m_activeEndpoint, m_node.m_nodeId, tracker->m_token, tracker->m_total,
        now - tracker->m_firstSend, tracker->m_firstSend - tracker->m_queueTime));
    tracker->m_ended = true;
}

void ReliableChannel::SendQueue()
{
    const uint32_t now = m_transport.GetNow();
    const uint32_t timeout = m_congestion.GetResendTimeout();
    uint64_t ackTimeSum = 0;
    uint32_t ackCount = 0;
    m_passStopped = false;
    for (auto it = m_queue.begin(); it != m_queue.end();)
    {
        OutgoingPacket& packet = *it;
        if (!packet.m_pDatagram || packet.m_pDatagram->GetLength() < PacketHeader::kSize)
        {
            LogError(LogCategory::Transport, "Command with NULL DATA");
            Release(packet.m_pDatagram);
            it = m_queue.erase(it);
            continue;
        }
        const PacketHeader& header = packet.m_header;
        const bool reliable = header.Has(FlagReliable);
        const bool sent = packet.m_sendCount > 0;
        const bool due = IsDue(packet, now, timeout);
        // The window holds back data only; handshakes, acknowledgements and disconnects pass even
        // when it is full.
        const bool room = m_congestion.HasRoom() || header.m_type != PacketData;
        bool transmit = true;
        if (reliable)
        {
            if (packet.m_acknowledged || !room)
            {
                // A time-out with the window full counts as a loss. The pass ends here, so no
                // packet further back overtakes the one waiting to be resent.
                if (due && !room && sent)
                {
                    m_congestion.OnLoss();
                    m_passStopped = true;
                    break;
                }
                // Not sent, but still checked for completion below, which is how an acknowledged
                // packet leaves the queue.
                transmit = false;
            }
            else if (sent && !due)
            {
                transmit = false;
            }
        }
        if (transmit && !Transmit(packet))
        {
            // A refused standalone acknowledgement is built again from the state of the next update.
            if (header.m_type == PacketAck && !reliable)
            {
                Release(packet.m_pDatagram);
                // packet and header refer into the queue and are invalid after this erase; the
                // break below leaves the loop before they are used again.
                m_queue.erase(it);
                m_ackOwed = true;
            }
            m_passStopped = true;
            break;
        }
        // A sent disconnect ends the connection: nothing more goes to this peer.
        if (m_node.m_state == RemoteNodeImpl::StateIdle)
        {
            m_passStopped = true;
            break;
        }
        const bool complete = reliable ? IsComplete(packet) : true;
        if (!complete)
        {
            ++it;
            continue;
        }
        if (reliable)
        {
            // Measured from the latest send: a packet sent at 100 and again at 400 that completes
            // at 450 adds 50.
            ackTimeSum += now - packet.m_lastSend;
            ++ackCount;
        }
        Complete(packet);
        Release(packet.m_pDatagram);
        it = m_queue.erase(it);
    }
    if (ackCount > 0)
        m_node.m_statistics.m_meanAckTime = static_cast<uint32_t>(ackTimeSum / ackCount);
}

bool ReliableChannel::IsDue(const OutgoingPacket& packet, uint32_t now, uint32_t timeout) const
{
    const PacketHeader& header = packet.m_header;
    // A packet covered by the cumulative acknowledgement only awaits removal, so it must not look
    // overdue; a connect request gets no such exemption.
    if (header.Has(FlagReliable) && header.m_type != PacketConnectRequest && packet.m_sendCount > 0 &&
        m_peerAckSeen && header.m_sequence <= m_peerAck)
        return false;
    // With a time-out of 200 and a send at 1000, a packet is due at 1201 but not at 1200. The
    // unsigned difference stays right when the clock wraps.
    return now - packet.m_lastSend > timeout;
}

void ReliableChannel::SendNewData()
{
    if (m_passStopped)
        return;
    const uint32_t now = m_transport.GetNow();
    const uint32_t timeout = m_congestion.GetResendTimeout();
    for (auto it = m_queue.begin(); it != m_queue.end();)
    {
        OutgoingPacket& packet = *it;
        if (!packet.m_pDatagram || packet.m_pDatagram->GetLength() < PacketHeader::kSize)
            return; // the next full pass reports it
        const PacketHeader& header = packet.m_header;
        const bool reliable = header.Has(FlagReliable);
        if (packet.m_sendCount > 0)
        {
            // Packets sent before are left to the full pass; one to resend goes before any new one.
            if (!IsComplete(packet) && IsDue(packet, now, timeout))
                return;
            ++it;
            continue;
        }
        // Returning instead of skipping keeps the queue order: no later packet may overtake one
        // that has to wait for the full pass.
        if (packet.m_refused || header.m_type != PacketData || (reliable && !m_congestion.HasRoom()))
            return;
        if (!Transmit(packet))
            return;
        if (reliable)
        {
            ++it;
            continue;
        }
        // No acknowledgement is awaited for an unreliable packet, so it is retired at once, as in
        // SendQueue.
        Complete(packet);
        Release(packet.m_pDatagram);
        it = m_queue.erase(it);
    }
}
} // namespace ZorNet
