// The stage that makes a relayed peer look like a directly connected one: it turns the relay
// server's announcements into connection messages, wraps data and disconnections for relayed
// peers into relay payloads, and unwraps relayed data into ordinary incoming data. Relay payloads
// are taken only from a relay server this node asked (or is about to ask for the announced
// node), and a peer's data and end only from the relay that carries it.
#pragma once

#include <memory>

#include "ZorNet/Node/StagedMessageProcessor.h"

namespace ZorNet
{
class Buffer;
class Endpoint;
class RelayClient;
class RemoteNode;

class RelayStage : public StagedMessageProcessor
{
public:
    ZORNET_TYPE_RECORD("RelayStage", &StagedMessageProcessor::GetTypeInfo())

    // The spare word of a remote-node entry carried by a relay server.
    static constexpr uint32_t kRelayedWord = 1;

    explicit RelayStage(RelayClient& client) : m_client(client) {}

    void HandleUp(std::unique_ptr<Message> message) override;
    void HandleDown(std::unique_ptr<Message> message) override;
    void OnDetached() override;

private:
    // The node's entry for the endpoint when it is a relayed peer.
    bool FindRelayed(const Endpoint& endpoint, RemoteNode& entry) const;
    void UpLost(std::unique_ptr<Message> message);
    // Whether a relay payload from the endpoint is taken at all.
    bool IsFromOwnRelay(const Endpoint& relay, uint8_t code, Buffer& body);
    // True when the message was used up (it is then released).
    bool UpRelayPayload(Message& message, const Endpoint& relay, uint8_t code, Buffer& body);
    void SendClose(const RemoteNode& entry);

    RelayClient& m_client;
};
} // namespace ZorNet
