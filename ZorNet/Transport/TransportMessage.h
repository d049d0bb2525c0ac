// A message about one peer: its endpoint, its node id where known, and an owned payload.
#pragma once

#include <cstdint>
#include <memory>

#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Core/Endpoint.h"
#include "ZorNet/Core/Message.h"

namespace ZorNet
{
class TransportMessage : public Message
{
public:
    ZORNET_TYPE_RECORD("ZorNet::TransportMessage", &Message::GetTypeInfo())

    TransportMessage() = default;
    TransportMessage(const Endpoint& endpoint, uint64_t nodeId, std::unique_ptr<Buffer> payload = nullptr)
        : m_endpoint(endpoint), m_nodeId(nodeId), m_pPayload(std::move(payload))
    {
    }

    // Adds " ( node id / endpoint ) ".
    std::string ToString() const override;

    // The payload with its position reset to 0, or null.
    Buffer* GetPayload();
    std::unique_ptr<Buffer> TakePayload() { return std::move(m_pPayload); }
    void SetPayload(std::unique_ptr<Buffer> payload) { m_pPayload = std::move(payload); }

    const Endpoint& GetEndpoint() const { return m_endpoint; }
    uint64_t GetNodeId() const { return m_nodeId; }

private:
    Endpoint m_endpoint;
    uint64_t m_nodeId = 0;
    std::unique_ptr<Buffer> m_pPayload;
};
} // namespace ZorNet
