// Traffic figures of the transport and of each peer, kept for diagnosis: totals, per-second rates
// and peak rates, rolled every second. No decision of the transport depends on them.
#pragma once

#include <cstdint>

namespace ZorNet
{
struct RateCounter
{
    uint32_t m_total = 0;
    uint32_t m_thisSecond = 0;
    float m_rate = 0.0f;
    float m_peak = 0.0f;

    void Add(uint32_t count)
    {
        m_total += count;
        m_thisSecond += count;
    }
    void Roll(uint32_t elapsedMs);
};

class TransportStatistics
{
public:
    struct Direction
    {
        RateCounter m_packets;
        RateCounter m_dataPackets;
        RateCounter m_bytes;
        uint32_t m_ackPackets = 0;
    };

    // Computes the rates when a second has passed since the last roll.
    void RollIfDue(uint32_t now);
    void Clear() { *this = TransportStatistics(); }

    Direction m_sent;
    Direction m_received;
    uint32_t m_resends = 0;
    // Mean time from last transmission to acknowledgement of the packets completed in an update.
    uint32_t m_meanAckTime = 0;
    uint32_t m_lastRoll = 0;
};
} // namespace ZorNet
