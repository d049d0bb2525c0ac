// Connection record wire form: endpoint, u64 node id, u16 port, u32 count, endpoints, u32 id.
#include "ZorNet/Transport/ConnectionInitiationData.h"

#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Core/Logger.h"

namespace ZorNet
{
bool ConnectionInitiationData::Write(Buffer* buffer) const
{
    if (!buffer || !m_address.Write(buffer))
        return false;
    if (!buffer->WriteU64(m_nodeId) || !buffer->WriteU16(m_localPort) ||
        !buffer->WriteU32(static_cast<uint32_t>(m_localAddresses.size())))
        return false;
    for (const Endpoint& local : m_localAddresses)
    {
        if (!local.Write(buffer))
            return false;
    }
    return buffer->WriteU32(m_connectionId);
}

bool ConnectionInitiationData::Read(Buffer* buffer)
{
    if (!buffer || !m_address.Read(buffer))
    {
        LogError(LogCategory::Buffer, "Error Reading from buffer");
        return false;
    }
    uint32_t count = 0;
    if (!buffer->ReadU64(m_nodeId) || !buffer->ReadU16(m_localPort) || !buffer->ReadU32(count))
        return false;
    // The count comes off the wire: it cannot ask for more entries than the bytes that follow.
    if (count > buffer->GetRemaining() / Endpoint::kWireSize)
    {
        LogError(LogCategory::Buffer, "Error Reading from buffer");
        return false;
    }
    m_localAddresses.clear();
    m_localAddresses.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        Endpoint local;
        if (!local.Read(buffer))
        {
            LogError(LogCategory::Buffer, "Error Reading from buffer");
            return false;
        }
        m_localAddresses.push_back(local);
    }
    return buffer->ReadU32(m_connectionId);
}
} // namespace ZorNet
