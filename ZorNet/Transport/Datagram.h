// One UDP packet, received or built: the peer endpoint and the bytes. Pooled.
#pragma once

#include <cstdint>
#include <vector>

#include "ZorNet/Core/Endpoint.h"
#include "ZorNet/Core/ObjectPool.h"

namespace ZorNet
{
class Datagram : public PooledObject
{
public:
    using Pool = ObjectPool<Datagram>;

    // Copies the bytes in; the storage is reallocated only when the length changes.
    void SetBytes(uint32_t length, const void* bytes);
    void Clear();

    const uint8_t* GetBytes() const { return m_bytes.data(); }
    uint8_t* GetBytes() { return m_bytes.data(); }
    uint32_t GetLength() const { return static_cast<uint32_t>(m_bytes.size()); }

    Endpoint m_endpoint;

private:
    std::vector<uint8_t> m_bytes;
};
} // namespace ZorNet
