// Reading the service payload header.
#include "ZorNet/Node/Service.h"

#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Transport/TransportMessages.h"

namespace ZorNet
{
// Both received-data types are accepted, and the id is checked before anything is read. A payload
// for another service therefore keeps its read position, and the next processor can try it. On
// success the position is just past the code.
bool ReadServiceHeader(Message& message, uint8_t serviceId, Buffer*& payload, uint8_t& code)
{
    if (!IsA(&message, MessageIncomingData::GetTypeInfo()) &&
        !IsA(&message, MessageIncomingOfflineData::GetTypeInfo()))
        return false;
    Buffer* buffer = static_cast<TransportMessage&>(message).GetPayload();
    // The size test has to come before the look at byte 0, which a shorter payload may not have.
    if (!buffer || buffer->GetSize() < 2 || buffer->GetData()[0] != serviceId)
        return false;
    uint8_t id = 0;
    if (!buffer->ReadU8(id) || !buffer->ReadU8(code))
        return false;
    payload = buffer;
    return true;
}

Buffer* IncomingDataFrom(Message& message, const Endpoint& from)
{
    if (!IsA(&message, MessageIncomingData::GetTypeInfo()))
        return nullptr;
    // The cast is only valid after the type check above, which also turns away out-of-band data.
    auto& data = static_cast<MessageIncomingData&>(message);
    return data.GetEndpoint() == from ? data.GetPayload() : nullptr;
}

bool Service::ReadHeader(Message& message, Buffer*& payload, uint8_t& serviceId, uint8_t& code) const
{
    if (!ReadServiceHeader(message, m_serviceId, payload, code))
        return false;
    serviceId = m_serviceId;
    return true;
}
} // namespace ZorNet
