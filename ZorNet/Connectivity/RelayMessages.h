// The relay client's result message, and the relay protocol's codes and header.
#pragma once

#include <cstdint>

#include "ZorNet/Core/Endpoint.h"
#include "ZorNet/Core/Message.h"

namespace ZorNet
{
class Buffer;

enum RelayCode : uint8_t
{
    RelayCodeOpen = 0,
    RelayCodeOpened = 1,
    RelayCodeData = 2,
    RelayCodeClose = 3,
    RelayCodeClosed = 4,
};

// Writes the two header bytes of a relay payload.
void WriteRelayHeader(Buffer& buffer, uint8_t code);

class MessageRelayResult : public Message
{
public:
    ZORNET_TYPE_RECORD("ZorNet::MessageRelayResult", &Message::GetTypeInfo())
    enum Status : int32_t
    {
        StatusOpen = 0,
        StatusRelayUnreachable = 2,
        StatusNoAnswer = 3,
        StatusOtherFailure = 5,
    };
    MessageRelayResult(const Endpoint& relayed, const Endpoint& relay, uint64_t targetNodeId, int32_t status)
        : m_relayed(relayed), m_relay(relay), m_targetNodeId(targetNodeId), m_status(status)
    {
    }

    // The endpoint the relay assigned to the target; empty on failure.
    Endpoint m_relayed;
    Endpoint m_relay;
    uint64_t m_targetNodeId;
    int32_t m_status;
};
} // namespace ZorNet
