// Congestion window and round-trip mean.
#include "ZorNet/Transport/CongestionControl.h"

#include <algorithm>

#include "ZorNet/Core/Clock.h"
#include "ZorNet/Core/Logger.h"

namespace ZorNet
{
// Limits the unacknowledged bytes of a channel and derives its resend time from measured round
// trips. OnSend books a sequence once while it is listed, so a resend keeps the first send time
// and adds no bytes. OnAck releases entries, samples their round trips and grows the window;
// OnLoss empties the list and shrinks it.
void CongestionControl::OnSend(uint32_t sequence, uint32_t length, uint32_t now)
{
    // A sequence above every one in the list is new without a look (new data counts up); only
    // a resend walks the list.
    const bool above = m_inFlightList.empty() || sequence > m_highestInFlight;
    const bool known =
        !above && std::any_of(m_inFlightList.begin(), m_inFlightList.end(),
                              [sequence](const Entry& entry) { return entry.sequence == sequence; });
    if (known)
        return;
    m_inFlightList.push_back({sequence, length, now});
    m_inFlight += length;
    if (above)
        m_highestInFlight = sequence;
}

void CongestionControl::OnAck(uint32_t ack, uint32_t now)
{
    bool removed = false;
    for (auto it = m_inFlightList.begin(); it != m_inFlightList.end();)
    {
        // Acknowledgements are cumulative: with 5, 6 and 7 listed, an ack of 6 releases 5 and 6.
        if (it->sequence > ack)
        {
            ++it;
            continue;
        }
        // Across the clock's wrap too; an acknowledgement stamped before the send counts 0.
        const uint32_t sample = IsLater(now, it->sendTime) ? now - it->sendTime : 0;
        m_roundTrips.push_front(sample);
        if (m_roundTrips.size() > kMaxRoundTrips)
            m_roundTrips.pop_back();
        if (m_phase == PhaseSlowStart)
        {
            // One step per released packet: two of them take the window from 2400 to 4800.
            m_window += kStep;
            if (m_threshold < m_window)
            {
                LogDebug(LogCategory::Transport, "Congestion Control - Slow END");
                m_phase = PhaseAvoidance;
                m_avoidanceCredit = 0;
            }
        }
        else
        {
            m_avoidanceCredit += it->length;
            // A window of 4800 needs four acknowledged 1200-byte packets to reach 6000; any
            // surplus credit is dropped.
            if (m_avoidanceCredit >= m_window)
            {
                m_window += kStep;
                m_avoidanceCredit = 0;
            }
        }
        m_inFlight -= it->length;
        it = m_inFlightList.erase(it);
        removed = true;
    }
    if (!removed)
        return;
    if (m_roundTrips.empty())
    {
        m_meanRoundTrip = -1;
        return;
    }
    uint64_t sum = 0;
    for (uint32_t sample : m_roundTrips)
        sum += sample;
    m_meanRoundTrip = static_cast<int32_t>(sum / m_roundTrips.size());
}

void CongestionControl::OnLoss()
{
    // Taken before the bytes in flight are zeroed: 12000 gives 6000, and 3000 gives the 2400
    // minimum.
    m_threshold = std::max(m_inFlight / 2, kMinimumThreshold);
    m_inFlightList.clear();
    m_avoidanceCredit = 0;
    m_inFlight = 0;
    m_window = kStep;
    if (m_phase == PhaseAvoidance)
    {
        m_phase = PhaseSlowStart;
        LogDebug(LogCategory::Transport, "Congestion Control - Back to slow start");
    }
}

bool CongestionControl::HasRoom() const
{
    // The next packet's size is not considered, so it may overshoot the window.
    return m_window > m_inFlight && m_inFlightList.size() < kMaxPacketsInFlight;
}

uint32_t CongestionControl::GetResendTimeout() const
{
    if (m_meanRoundTrip < 0)
        return 500;
    const int64_t timeout = 4 * static_cast<int64_t>(m_meanRoundTrip);
    // A mean of 50 gives 300, 100 gives 400 and 400 gives 1000.
    return static_cast<uint32_t>(std::clamp<int64_t>(timeout, 300, 1000));
}
} // namespace ZorNet
