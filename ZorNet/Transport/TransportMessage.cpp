// The transport message's dump and payload access.
#include "ZorNet/Transport/TransportMessage.h"

namespace ZorNet
{
std::string TransportMessage::ToString() const
{
    return Message::ToString() + " ( " + std::to_string(m_nodeId) + " / " + m_endpoint.ToString() + " ) ";
}

Buffer* TransportMessage::GetPayload()
{
    if (!m_pPayload)
        return nullptr;
    m_pPayload->SetPosition(0);
    return m_pPayload.get();
}
} // namespace ZorNet
