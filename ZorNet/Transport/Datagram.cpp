// Datagram bytes.
#include "ZorNet/Transport/Datagram.h"

#include <cstring>

namespace ZorNet
{
// Copies the caller's bytes into storage sized to match, and empties that storage and the endpoint
// together.
void Datagram::SetBytes(uint32_t length, const void* bytes)
{
    m_bytes.resize(length);
    if (length > 0 && bytes)
        std::memcpy(m_bytes.data(), bytes, length);
}

void Datagram::Clear()
{
    m_bytes.clear();
    m_endpoint.Clear();
}
} // namespace ZorNet
