// The record two nodes exchange when they connect: how the sender addresses the receiver, its
// node id, its bound port, its own addresses and the connection id.
#pragma once

#include <cstdint>
#include <vector>

#include "ZorNet/Core/Endpoint.h"

namespace ZorNet
{
class Buffer;

class ConnectionInitiationData
{
public:
    virtual ~ConnectionInitiationData() = default;
    virtual bool Write(Buffer* buffer) const;
    virtual bool Read(Buffer* buffer);

    // Bytes of the wire form.
    uint32_t GetWireSize() const
    {
        return 24 + Endpoint::kWireSize * static_cast<uint32_t>(m_localAddresses.size());
    }

    Endpoint m_address;
    uint64_t m_nodeId = 0;
    uint16_t m_localPort = 0;
    std::vector<Endpoint> m_localAddresses;
    uint32_t m_connectionId = 0;
};
} // namespace ZorNet
