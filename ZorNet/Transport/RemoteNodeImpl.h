// The transport's own state of one peer: its three reliable channels, connection state and times,
// the connection id, the probed-size index, probe samples, statistics, and the sends that wait
// for a connection still being made.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "ZorNet/Transport/ReliableChannel.h"
#include "ZorNet/Transport/RemoteNode.h"
#include "ZorNet/Transport/TransportStatistics.h"

namespace ZorNet
{
class Transport;
class UserCommand;

class RemoteNodeImpl : public RemoteNode
{
public:
    enum State : uint32_t
    {
        StateIdle = 0,
        StateConnecting = 1,
        StateIncoming = 2,
        StateConnected = 3,
    };
    static constexpr uint8_t kChannelCount = 3;
    static constexpr size_t kMaxProbeSamples = 16;

    explicit RemoteNodeImpl(Transport& transport);
    ~RemoteNodeImpl() override;
    RemoteNodeImpl(const RemoteNodeImpl&) = delete;
    RemoteNodeImpl& operator=(const RemoteNodeImpl&) = delete;

    // Clears state, times, connection id, MTU, size index, statistics, held sends and channels.
    void Reset() override;

    ReliableChannel& GetChannel(uint8_t index) { return *m_channels[index]; }
    bool IsActive() const { return m_state >= StateConnecting && m_state <= StateConnected; }
    // Returns every held send to its pool.
    void DropPendingSends();

    uint32_t m_state = StateIdle;
    uint32_t m_connectStart = 0;
    uint32_t m_lastReceive = 0;
    uint32_t m_lastSend = 0;
    // The socket refuses sends to this peer, since the time given (cleared by an accepted send).
    bool m_sendsRefused = false;
    uint32_t m_refusedSince = 0;
    uint32_t m_connectionId = 0;
    uint32_t m_sizeIndex = 0;
    std::deque<int32_t> m_probeSamples;
    std::deque<std::pair<int32_t, uint32_t>> m_probeLengths;
    uint64_t m_bandwidthStart = 0;
    uint64_t m_bandwidthEnd = 0;
    uint32_t m_bandwidthLength = 0;
    TransportStatistics m_statistics;
    // Sends queued while the connection is being made; they go out once it is made.
    std::vector<UserCommand*> m_pendingSends;

private:
    std::array<std::unique_ptr<ReliableChannel>, kChannelCount> m_channels;
};
} // namespace ZorNet
