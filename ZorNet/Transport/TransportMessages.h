// The transport's message family: connection events and received data going up, send and
// disconnect requests going down. Each record is named "ZorNet::<class>" with the transport
// message as its parent.
#pragma once

#include <cstdint>
#include <string>

#include "ZorNet/Transport/RemoteNode.h"
#include "ZorNet/Transport/TransportMessage.h"

#define ZORNET_TRANSPORT_MESSAGE(Name) ZORNET_TYPE_RECORD("ZorNet::" #Name, &TransportMessage::GetTypeInfo())

namespace ZorNet
{
// Up: a message that carries a copy of the peer's description.
class NodeTransportMessage : public TransportMessage
{
public:
    NodeTransportMessage(const RemoteNode& node)
        : TransportMessage(node.m_activeEndpoint, node.m_nodeId), m_node(node)
    {
    }
    const RemoteNode& GetNode() const { return m_node; }

private:
    RemoteNode m_node;
};

// Up: a peer's connection request was accepted here.
class MessageIncomingConnection : public NodeTransportMessage
{
public:
    ZORNET_TRANSPORT_MESSAGE(MessageIncomingConnection)
    using NodeTransportMessage::NodeTransportMessage;
};

// Up: our connection request was accepted by the peer.
class MessageConnectionAccepted : public NodeTransportMessage
{
public:
    ZORNET_TRANSPORT_MESSAGE(MessageConnectionAccepted)
    using NodeTransportMessage::NodeTransportMessage;
};

// Up: our request was refused.
class MessageConnectionRefused : public TransportMessage
{
public:
    ZORNET_TRANSPORT_MESSAGE(MessageConnectionRefused)
    explicit MessageConnectionRefused(const Endpoint& endpoint) : TransportMessage(endpoint, 0) {}
};

// Up: our request got no answer in time.
class MessageConnectionFailed : public TransportMessage
{
public:
    ZORNET_TRANSPORT_MESSAGE(MessageConnectionFailed)
    explicit MessageConnectionFailed(const Endpoint& endpoint) : TransportMessage(endpoint, 0) {}
};

// Up: a connected peer was silent longer than the connection time-out.
class MessageConnectionLost : public TransportMessage
{
public:
    ZORNET_TRANSPORT_MESSAGE(MessageConnectionLost)
    MessageConnectionLost(const Endpoint& endpoint, uint64_t nodeId) : TransportMessage(endpoint, nodeId) {}
};

// Up: the peer disconnected, we disconnected it, or it came back with a new connection id.
class MessageDisconnection : public TransportMessage
{
public:
    ZORNET_TRANSPORT_MESSAGE(MessageDisconnection)
    MessageDisconnection(const Endpoint& endpoint, uint64_t nodeId) : TransportMessage(endpoint, nodeId) {}
};

// Up: one whole message received over a connection.
class MessageIncomingData : public TransportMessage
{
public:
    ZORNET_TRANSPORT_MESSAGE(MessageIncomingData)
    using TransportMessage::TransportMessage;
};

// Up: an out-of-band packet from any endpoint.
class MessageIncomingOfflineData : public TransportMessage
{
public:
    ZORNET_TRANSPORT_MESSAGE(MessageIncomingOfflineData)
    MessageIncomingOfflineData(const Endpoint& endpoint, std::unique_ptr<Buffer> payload)
        : TransportMessage(endpoint, 0, std::move(payload))
    {
    }
};

// Up: a tracked send completed.
class MessageDataSent : public TransportMessage
{
public:
    ZORNET_TRANSPORT_MESSAGE(MessageDataSent)
    MessageDataSent(const Endpoint& endpoint, uint64_t nodeId, std::string token, uint32_t totalSize,
                    uint32_t timeTakenMs, uint32_t queueDelayMs)
        : TransportMessage(endpoint, nodeId), m_token(std::move(token)), m_totalSize(totalSize),
          m_timeTakenMs(timeTakenMs), m_queueDelayMs(queueDelayMs)
    {
    }
    std::string ToString() const override;

    std::string m_token;
    uint32_t m_totalSize;
    // First transmission to acknowledgement of the last fragment.
    uint32_t m_timeTakenMs;
    // Queueing to first transmission.
    uint32_t m_queueDelayMs;
};

// Up: a tracked send passed its next progress step. It answers with the record of
// MessageDataSent (so IsA of the two holds) and derives from it, so that a consumer that casts
// on that test reads fields that are really there.
class MessageDataSendProgress : public MessageDataSent
{
public:
    MessageDataSendProgress(const Endpoint& endpoint, uint64_t nodeId, std::string token, uint32_t totalSize,
                            uint32_t acknowledged, uint32_t bytesSinceReport, uint32_t msSinceReport)
        : MessageDataSent(endpoint, nodeId, std::move(token), totalSize, 0, 0), m_acknowledged(acknowledged),
          m_bytesSinceReport(bytesSinceReport), m_msSinceReport(msSinceReport)
    {
    }
    std::string ToString() const override;

    uint32_t m_acknowledged;
    uint32_t m_bytesSinceReport;
    uint32_t m_msSinceReport;
};

// Down: the node asks the transport to send.
class MessageOutgoingData : public TransportMessage
{
public:
    ZORNET_TRANSPORT_MESSAGE(MessageOutgoingData)
    MessageOutgoingData(const Endpoint& destination, std::unique_ptr<Buffer> payload)
        : TransportMessage(destination, 0, std::move(payload))
    {
    }
    bool m_reliable = true;
    bool m_outOfBand = false;
    uint8_t m_channel = 0;
    float m_progressStep = 0.0f;
    std::string m_token;
};

// Down: the node asks the transport to disconnect a peer.
class MessageOutgoingDisconnection : public TransportMessage
{
public:
    ZORNET_TRANSPORT_MESSAGE(MessageOutgoingDisconnection)
    explicit MessageOutgoingDisconnection(const Endpoint& endpoint) : TransportMessage(endpoint, 0) {}
};
} // namespace ZorNet
