// A peer's transport state.
#include "ZorNet/Transport/RemoteNodeImpl.h"

#include "ZorNet/Transport/UserCommand.h"

namespace ZorNet
{
// The channels are created once and live as long as the node; Reset clears them in place, so a
// pointer from GetChannel survives a reconnect.
RemoteNodeImpl::RemoteNodeImpl(Transport& transport)
{
    for (uint8_t i = 0; i < kChannelCount; ++i)
        m_channels[i] = std::make_unique<ReliableChannel>(transport, *this, i);
}

RemoteNodeImpl::~RemoteNodeImpl()
{
    // Held commands are raw pointers, so the vector alone would not return them to the pool.
    DropPendingSends();
}

void RemoteNodeImpl::DropPendingSends()
{
    for (UserCommand* command : m_pendingSends)
    {
        command->Reset();
        UserCommand::Pool::Get().Release(command);
    }
    m_pendingSends.clear();
}

void RemoteNodeImpl::Reset()
{
    m_state = StateIdle;
    m_connectStart = 0;
    m_lastReceive = 0;
    m_lastSend = 0;
    m_sendsRefused = false;
    m_refusedSince = 0;
    m_connectionId = 0;
    m_mtu = 0;
    m_sizeIndex = 0;
    m_statistics.Clear();
    // Sends held for the former connection are dropped, not carried into the next one.
    DropPendingSends();
    for (auto& channel : m_channels)
        channel->Reset();
}
} // namespace ZorNet
