// The relay stage: relayed peers as connections, relay payloads in and out.
#include "ZorNet/Connectivity/RelayStage.h"

#include <vector>

#include "ZorNet/Connectivity/RelayClient.h"
#include "ZorNet/Connectivity/RelayMessages.h"
#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Core/Logger.h"
#include "ZorNet/Node/NetNode.h"
#include "ZorNet/Node/Service.h"
#include "ZorNet/Transport/RemoteNode.h"
#include "ZorNet/Transport/TransportMessages.h"

namespace ZorNet
{
namespace
{
// Lets the stages above deal with a peer reached through a relay by that peer's own endpoint and
// node id. Going up, the end of a relay's connection is spread to the peers behind it, and relay
// payloads are checked against the asked relays before they become connection, data or
// disconnection messages. Going down, data and disconnections for such a peer leave through the
// relay client instead of the stages below. Both directions rest on the node's remote-node
// entries, where kRelayedWord marks a relayed peer and m_spareEndpoint names its relay.
std::string NodeName(const NetNode* node)
{
    return node ? node->GetNodeName() : std::string();
}
} // namespace

// Without a node nothing counts as relayed. Callers may use entry only after a true result.
bool RelayStage::FindRelayed(const Endpoint& endpoint, RemoteNode& entry) const
{
    return m_pNode && m_pNode->FindRemoteNode(endpoint, entry) && entry.m_spareWord == kRelayedWord;
}

// The relay is told which path to end by node id, not by endpoint.
void RelayStage::SendClose(const RemoteNode& entry)
{
    Buffer close;
    WriteRelayHeader(close, RelayCodeClose);
    close.WriteU64(entry.m_nodeId);
    m_client.Send(entry.m_spareEndpoint, close);
}

// When a relay server's connection ends, the peers it carried get an end of the same kind, since
// their path is gone. A relay with two peers yields three messages: one for each peer, then its
// own.
void RelayStage::UpLost(std::unique_ptr<Message> message)
{
    // This refers into message, so the message may be moved on only after the loop.
    const auto& lost = static_cast<TransportMessage&>(*message);
    const bool isLost = IsA(message.get(), MessageConnectionLost::GetTypeInfo());
    std::vector<RemoteNode> entries;
    if (m_pNode)
        m_pNode->GetRemoteNodeEntries(entries);
    for (const RemoteNode& entry : entries)
    {
        if (entry.m_spareWord != kRelayedWord || entry.m_spareEndpoint != lost.GetEndpoint())
            continue;
        if (isLost)
            m_upwardOutput.push_back(
                std::make_unique<MessageConnectionLost>(entry.m_activeEndpoint, entry.m_nodeId));
        else
            m_upwardOutput.push_back(
                std::make_unique<MessageDisconnection>(entry.m_activeEndpoint, entry.m_nodeId));
    }
    m_upwardOutput.push_back(std::move(message));
}

void RelayStage::HandleUp(std::unique_ptr<Message> message)
{
    if (!IsA(message.get(), TransportMessage::GetTypeInfo()))
    {
        m_upwardOutput.push_back(std::move(message));
        return;
    }
    if (IsA(message.get(), MessageConnectionLost::GetTypeInfo()) ||
        IsA(message.get(), MessageDisconnection::GetTypeInfo()))
    {
        UpLost(std::move(message));
        return;
    }
    Buffer* body = nullptr;
    uint8_t code = 0;
    if (!IsA(message.get(), MessageIncomingData::GetTypeInfo()) ||
        !ReadServiceHeader(*message, ServiceIdRelay, body, code))
    {
        m_upwardOutput.push_back(std::move(message));
        return;
    }
    const Endpoint relay = static_cast<TransportMessage&>(*message).GetEndpoint();
    // Open and close codes skip the check and pass up unchanged.
    if (code == RelayCodeOpened || code == RelayCodeData || code == RelayCodeClosed)
    {
        // Only a relay server this node asked may announce, carry or end relayed paths.
        if (!IsFromOwnRelay(relay, code, *body))
        {
            LogDebug(LogCategory::Relay, "%s - Relay payload %d from %s, not an asked relay, dropped",
                     NodeName(m_pNode).c_str(), static_cast<int>(code), relay.ToString().c_str());
            // Returning here releases the message, so the stages above do not see the payload.
            return;
        }
        // False means the original still has to go up, behind anything the call has already
        // pushed.
        if (UpRelayPayload(*message, relay, code, *body))
            return;
    }
    m_upwardOutput.push_back(std::move(message));
}

bool RelayStage::IsFromOwnRelay(const Endpoint& relay, uint8_t code, Buffer& body)
{
    if (m_client.IsAskedRelay(relay))
        return true;
    if (code != RelayCodeOpened)
        return false;
    // The path the other side asked for may be announced before this side asks.
    const uint32_t start = body.GetPosition();
    uint64_t nodeId = 0;
    const bool read = body.ReadU64(nodeId);
    // UpRelayPayload reads the id again, so the cursor goes back whether or not this read
    // succeeded.
    body.SetPosition(start);
    return read && m_client.TakesAnnouncement(relay, nodeId);
}

bool RelayStage::UpRelayPayload(Message& message, const Endpoint& relay, uint8_t code, Buffer& body)
{
    (void)message;
    if (code == RelayCodeOpened)
    {
        uint64_t nodeId = 0;
        uint8_t status = 0;
        if (!body.ReadU64(nodeId) || !body.ReadU8(status))
        {
            LogError(LogCategory::Buffer, "Error Reading from buffer");
            return false;
        }
        Endpoint relayed;
        // An announcement with a non-zero status or a short body makes no connection but still
        // goes up. Testing the size first keeps Endpoint::Read from logging an error.
        if (status != 0 || body.GetRemaining() < Endpoint::kWireSize || !relayed.Read(&body))
            return false;
        RemoteNode peer;
        peer.m_activeEndpoint = relayed;
        peer.m_nodeId = nodeId;
        // FindRelayed and the checks on the carrying relay compare these spare fields, so both
        // must be set here.
        peer.m_spareEndpoint = relay;
        peer.m_spareWord = kRelayedWord;
        RemoteNode server;
        // The peer inherits m_seenAs from the relay's entry. When that entry is missing, the
        // connection is still announced, with the default value.
        if (m_pNode && m_pNode->FindRemoteNode(relay, server))
            peer.m_seenAs = server.m_seenAs;
        else
            LogError(LogCategory::Relay, "Relay Stage - Cannot found Relay server RemoteNode");
        LogDebug(LogCategory::Relay, "%s - Relay Stage generating incoming connection for : %s/%llu",
                 NodeName(m_pNode).c_str(), relayed.ToString().c_str(),
                 static_cast<unsigned long long>(nodeId));
        // Pushed before HandleUp forwards the announcement, so the connection comes first in the
        // output.
        m_upwardOutput.push_back(std::make_unique<MessageIncomingConnection>(peer));
        // The announcement goes on up too: the relay request waits for it.
        return false;
    }
    if (code == RelayCodeData)
    {
        Endpoint sender;
        if (body.GetRemaining() < Endpoint::kWireSize || !sender.Read(&body))
        {
            LogError(LogCategory::Buffer, "Error Reading from buffer");
            return true;
        }
        RemoteNode entry;
        uint32_t length = 0;
        // The sender must be a peer of this very relay, and the length must fit what is left: with
        // 100 bytes after the length field, 100 passes and 101 is dropped.
        if (!FindRelayed(sender, entry) || entry.m_spareEndpoint != relay || !body.ReadU32(length) ||
            length > body.GetRemaining())
            return true;
        // The bytes are copied because the original message is released once this returns true.
        auto data = std::make_unique<Buffer>(body.GetData() + body.GetPosition(), length, true, true);
        m_upwardOutput.push_back(
            std::make_unique<MessageIncomingData>(sender, entry.m_nodeId, std::move(data)));
        return true;
    }
    // Closed is the one code left here, as HandleUp lets only three through. The id is read to
    // step over it; the disconnection carries the id of the stored entry.
    uint64_t nodeId = 0;
    Endpoint gone;
    if (!body.ReadU64(nodeId) || body.GetRemaining() < Endpoint::kWireSize || !gone.Read(&body))
        return false;
    RemoteNode entry;
    if (FindRelayed(gone, entry) && entry.m_spareEndpoint == relay)
        m_upwardOutput.push_back(std::make_unique<MessageDisconnection>(gone, entry.m_nodeId));
    return true;
}

void RelayStage::HandleDown(std::unique_ptr<Message> message)
{
    RemoteNode entry;
    if (!IsA(message.get(), TransportMessage::GetTypeInfo()) ||
        !FindRelayed(static_cast<TransportMessage&>(*message).GetEndpoint(), entry))
    {
        m_downwardOutput.push_back(std::move(message));
        return;
    }
    if (IsA(message.get(), MessageOutgoingDisconnection::GetTypeInfo()))
    {
        // The disconnection goes up at once, without waiting for the relay's closed answer, and
        // the outgoing message ends here.
        SendClose(entry);
        m_upwardOutput.push_back(
            std::make_unique<MessageDisconnection>(entry.m_activeEndpoint, entry.m_nodeId));
        return;
    }
    if (IsA(message.get(), MessageOutgoingData::GetTypeInfo()))
    {
        Buffer* payload = static_cast<MessageOutgoingData&>(*message).GetPayload();
        // A null payload is still sent, with length 0. For 100 bytes the wrapped form takes 2 + 8
        // + 4 + 100 = 114; it names the target by id, while incoming relayed data names the sender
        // by endpoint.
        const uint32_t size = payload ? payload->GetSize() : 0;
        Buffer wrapped;
        WriteRelayHeader(wrapped, RelayCodeData);
        wrapped.WriteU64(entry.m_nodeId);
        wrapped.WriteU32(size);
        if (size > 0)
            wrapped.Write(size, payload->GetData());
        m_client.Send(entry.m_spareEndpoint, wrapped);
        return;
    }
    m_downwardOutput.push_back(std::move(message));
}

// Asks the relays to end the paths they carry for this node. It needs m_pNode still set; without
// it the list stays empty and no close is sent.
void RelayStage::OnDetached()
{
    std::vector<RemoteNode> entries;
    if (m_pNode)
        m_pNode->GetRemoteNodeEntries(entries);
    for (const RemoteNode& entry : entries)
    {
        if (entry.m_spareWord == kRelayedWord)
            SendClose(entry);
    }
}
} // namespace ZorNet
