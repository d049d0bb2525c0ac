// A channel's congestion window over reliable data packets (slow start, then one 1200-byte step
// per window of acknowledged bytes, back to 1200 bytes on loss) and its round-trip measure,
// whose mean sets the channel's resend time-out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace ZorNet
{
class CongestionControl
{
public:
    static constexpr uint32_t kInitialWindow = 2400;
    static constexpr uint32_t kInitialThreshold = 307200;
    static constexpr uint32_t kStep = 1200;
    static constexpr uint32_t kMinimumThreshold = 2400;
    static constexpr uint32_t kMaxRoundTrips = 64;
    // Data packets in flight at most, so that a peer's receive window is never overrun by us.
    static constexpr uint32_t kMaxPacketsInFlight = 1024;

    enum Phase : uint32_t
    {
        PhaseSlowStart = 0,
        PhaseAvoidance = 1,
    };

    void OnSend(uint32_t sequence, uint32_t length, uint32_t now);
    void OnAck(uint32_t ack, uint32_t now);
    void OnLoss();
    bool HasRoom() const;
    // 500 ms without a round-trip sample, else 4 x the mean within 300 to 1000 ms.
    uint32_t GetResendTimeout() const;

    uint32_t GetWindow() const { return m_window; }
    uint32_t GetThreshold() const { return m_threshold; }
    uint32_t GetInFlight() const { return m_inFlight; }
    uint32_t GetPhase() const { return m_phase; }
    int32_t GetMeanRoundTrip() const { return m_meanRoundTrip; }
    size_t GetInFlightCount() const { return m_inFlightList.size(); }

private:
    struct Entry
    {
        uint32_t sequence;
        uint32_t length;
        uint32_t sendTime;
    };

    uint32_t m_window = kInitialWindow;
    uint32_t m_threshold = kInitialThreshold;
    uint32_t m_inFlight = 0;
    uint32_t m_phase = PhaseSlowStart;
    std::deque<uint32_t> m_roundTrips;
    std::deque<Entry> m_inFlightList;
    uint32_t m_avoidanceCredit = 0;
    // At least the highest sequence in the in-flight list while it holds any.
    uint32_t m_highestInFlight = 0;
    int32_t m_meanRoundTrip = -1;
};
} // namespace ZorNet
