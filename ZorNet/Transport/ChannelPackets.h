// The records a reliable channel keeps: received packets waiting to be processed, outgoing packets
// waiting to be sent or acknowledged, and the progress tracker shared by the packets of one send.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ZorNet/Transport/PacketHeader.h"

namespace ZorNet
{
class Datagram;

struct SendProgressTracker
{
    uint32_t m_firstFragment = 0;
    uint32_t m_total = 0;
    uint32_t m_acknowledged = 0;
    uint32_t m_queueTime = 0;
    uint32_t m_firstSend = 0;
    uint32_t m_lastReport = 0;
    std::string m_token;
    float m_step = 0.0f;
    float m_lastPercent = 0.0f;
    uint32_t m_bytesAtLastReport = 0;
    // Set once the last packet completed; later completions report nothing.
    bool m_ended = false;
};

struct ReceivedPacket
{
    uint32_t m_arrival = 0;
    PacketHeader m_header;
    Datagram* m_pDatagram = nullptr;
};

struct OutgoingPacket
{
    uint32_t m_lastSend = 0;
    uint32_t m_sendCount = 0;
    bool m_acknowledged = false;
    // The sequence number was given (at the first attempt, whatever the socket answered).
    bool m_numbered = false;
    // The socket refused the last attempt, whose resend was already counted.
    bool m_refused = false;
    PacketHeader m_header;
    Datagram* m_pDatagram = nullptr;
    std::shared_ptr<SendProgressTracker> m_pTracker;
};
} // namespace ZorNet
