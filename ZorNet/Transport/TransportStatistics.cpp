// Rolling the per-second traffic counters.
#include "ZorNet/Transport/TransportStatistics.h"

#include <initializer_list>

namespace ZorNet
{
// Turns counts gathered since the last roll into per-second rates and peaks. RollIfDue waits for
// at least 1000 ms, then Roll scales by the real window: 3000 counted in 1500 ms gives 2000.
void RateCounter::Roll(uint32_t elapsedMs)
{
    m_rate = static_cast<float>(m_thisSecond) / static_cast<float>(elapsedMs) * 1000.0f;
    if (m_rate > m_peak)
        m_peak = m_rate;
    m_thisSecond = 0;
}

void TransportStatistics::RollIfDue(uint32_t now)
{
    // Unsigned subtraction stays right when the millisecond clock wraps past zero.
    const uint32_t elapsed = now - m_lastRoll;
    if (elapsed < 1000)
        return;
    for (Direction* direction : {&m_sent, &m_received})
    {
        direction->m_packets.Roll(elapsed);
        direction->m_dataPackets.Roll(elapsed);
        direction->m_bytes.Roll(elapsed);
    }
    m_lastRoll = now;
}
} // namespace ZorNet
