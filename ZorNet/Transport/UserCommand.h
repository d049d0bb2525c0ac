// A request the node queues for the transport: connect, disconnect, send or send out of band.
// Pooled.
#pragma once

#include <cstdint>
#include <string>

#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Core/Endpoint.h"
#include "ZorNet/Core/ObjectPool.h"

namespace ZorNet
{
class UserCommand : public PooledObject
{
public:
    using Pool = ObjectPool<UserCommand>;

    enum Kind : uint32_t
    {
        KindNone = 0,
        KindConnect = 1,
        KindDisconnect = 2,
        KindSend = 3,
        KindSendOutOfBand = 4,
    };

    // Back to the values every use starts from; the payload is freed.
    void Reset();

    uint32_t m_kind = KindNone;
    Endpoint m_endpoint;
    bool m_reliable = true;
    uint8_t m_channel = 0;
    float m_progressStep = 0.0f;
    std::string m_token;
    Buffer m_payload;
};
} // namespace ZorNet
