// Dumps of the send reports.
#include "ZorNet/Transport/TransportMessages.h"

#include <sstream>

namespace ZorNet
{
// Builds the text dumps of finished and partly acknowledged sends, each placed after the base
// message's own text. Figures are worked out from the stored byte and millisecond counts at every
// call; the message itself is not changed.
std::string MessageDataSent::ToString() const
{
    std::ostringstream text;
    // Bytes per second divided by 1024: 204800 bytes in 2000 ms give 100 KB/s.
    const float throughput =
        static_cast<float>(m_totalSize) / (static_cast<float>(m_timeTakenMs) / 1000.0f) / 1024.0f;
    text << TransportMessage::ToString() << " User Token : " << m_token << " Sent Size : " << m_totalSize
         << " Time taken (ms):   " << m_timeTakenMs << " Throughput (KB/s): " << throughput;
    return text.str();
}

std::string MessageDataSendProgress::ToString() const
{
    std::ostringstream text;
    // A send of size 0 reports 0 percent instead of dividing by zero.
    const float percent = m_totalSize == 0
                              ? 0.0f
                              : static_cast<float>(m_acknowledged) * 100.0f / static_cast<float>(m_totalSize);
    const float throughput =
        static_cast<float>(m_bytesSinceReport) / (static_cast<float>(m_msSinceReport) / 1000.0f) / 1024.0f;
    text << TransportMessage::ToString() << " User Token : " << m_token << " Sent Size : " << m_acknowledged
         << " Sent % : " << percent << "\n"
         << " Time since last report (ms):   " << m_msSinceReport
         << " Throughput since last report (KB/s): " << throughput;
    return text.str();
}
} // namespace ZorNet
