// One of a peer's three reliable channels: numbers reliable packets, acknowledges what arrived
// (cumulatively and selectively), resends on a time-out drawn from the round trip, delivers data in
// sequence order, reassembles fragmented messages and reports tracked sends.
// A channel expects sequence 0 first (the handshake on channel 0) and holds packets at most
// kReceiveWindow ahead of what arrived in order; a reassembled message is at most kMaxMessageSize.
#pragma once

#include <cstdint>
#include <deque>
#include <set>
#include <vector>

#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Transport/ChannelPackets.h"
#include "ZorNet/Transport/CongestionControl.h"

namespace ZorNet
{
class Datagram;
class RemoteNodeImpl;
class Transport;

class ReliableChannel
{
public:
    static constexpr uint32_t kReceiveWindow = 2048;
    static constexpr uint32_t kMaxMessageSize = 4u << 20;
    static constexpr uint32_t kKeepAliveMs = 5000;
    static constexpr uint32_t kNoFragment = 0xFFFFFFFFu;

    ReliableChannel(Transport& transport, RemoteNodeImpl& node, uint8_t index);
    ~ReliableChannel();
    ReliableChannel(const ReliableChannel&) = delete;
    ReliableChannel& operator=(const ReliableChannel&) = delete;

    // A received packet whose header was checked; the channel returns the datagram to the pool.
    void TakeIn(Datagram* datagram, const PacketHeader& header);
    // Queues a packet (the channel owns its datagram from now on).
    void Queue(const OutgoingPacket& packet, bool atFront);

    // The three steps of every update, in this order.
    void ProcessReceived();
    void SendAcknowledgements();
    void SendQueue();
    // After the commands of an update: sends the data packets they queued at the end, when
    // this update's full pass went through the whole queue and nothing waits to be resent
    // before them. Never resends, registers no loss and sends nothing but new data, so the
    // packets leave in the order the next full pass would send them, only sooner.
    void SendNewData();

    // Empties both lists and clears counters, flags, times and the reassembly.
    void Reset();

    uint8_t GetIndex() const { return m_index; }
    uint32_t GetInOrder() const { return m_inOrder; }
    bool HasReceiveStarted() const { return m_receiveStarted; }
    uint32_t GetPeerAck() const { return m_peerAck; }
    const CongestionControl& GetCongestion() const { return m_congestion; }
    CongestionControl& GetCongestion() { return m_congestion; }
    size_t GetQueueLength() const { return m_queue.size(); }
    size_t GetReceivedLength() const { return m_received.size(); }
    uint32_t GetReassemblySize() const { return m_reassembly.GetSize(); }
    const std::vector<uint32_t>& GetSelectiveAcks() const { return m_selectiveAcks; }

private:
    void MarkSelectivelyAcknowledged(const Datagram& datagram);
    bool IsHeld(uint32_t sequence) const;
    void Deliver(const ReceivedPacket& packet);
    void DeliverFragment(const ReceivedPacket& packet);
    // Sends one packet; false when the socket refused it.
    bool Transmit(OutgoingPacket& packet);
    // Numbers a reliable packet once and counts a resend once, however often the socket refuses it.
    void PrepareTransmission(OutgoingPacket& packet);
    void OnRefused(OutgoingPacket& packet);
    bool IsComplete(const OutgoingPacket& packet) const;
    // A packet sent before whose resend time-out has passed (and that the peer has not acked).
    bool IsDue(const OutgoingPacket& packet, uint32_t now, uint32_t timeout) const;
    void Complete(OutgoingPacket& packet);
    void ResetReassembly();
    void Release(Datagram* datagram);

    Transport& m_transport;
    RemoteNodeImpl& m_node;
    uint8_t m_index;
    uint32_t m_sendCounter = 0;
    bool m_peerAckSeen = false;
    uint32_t m_peerAck = 0;
    bool m_receiveStarted = false;
    uint32_t m_inOrder = 0;
    uint32_t m_lastAckSent = 0;
    uint32_t m_lastKeepAlive = 0;
    bool m_duplicateSeen = false;
    // A standalone acknowledgement was refused by the socket: the next update builds a new one.
    bool m_ackOwed = false;
    // This update's full pass ended before the end of the queue (or has not run yet).
    bool m_passStopped = true;
    CongestionControl m_congestion;
    uint32_t m_lastFragment = kNoFragment;
    // The fragments of the message being received are skipped until its last one.
    bool m_discardingMessage = false;
    Buffer m_reassembly;
    std::vector<ReceivedPacket> m_received;
    std::set<uint32_t> m_heldSequences;
    std::deque<OutgoingPacket> m_queue;
    std::vector<uint32_t> m_selectiveAcks;
};
} // namespace ZorNet
