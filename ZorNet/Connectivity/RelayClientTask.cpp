// A relay request and its answer.
#include "ZorNet/Connectivity/RelayClientTask.h"

#include "ZorNet/Connectivity/RelayClient.h"
#include "ZorNet/Connectivity/RelayMessages.h"
#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Core/Logger.h"
#include "ZorNet/Node/NetNode.h"
#include "ZorNet/Node/Service.h"
#include "ZorNet/Transport/Transport.h"
#include "ZorNet/Transport/TransportMessages.h"

namespace ZorNet
{
// Asks one relay server for a path to one node and passes the answer to the client. Start sends at
// once over an existing connection; otherwise it connects, and OnMessage sends the request when
// the relay accepts. m_phase tells OnMessage which event to expect and, after a failure, how far
// the request got.
RelayClientTask::RelayClientTask(RelayClient& client, const Endpoint& relay, uint64_t targetNodeId)
    : Task(client), m_client(client), m_relay(relay), m_targetNodeId(targetNodeId)
{
}

void RelayClientTask::Start(uint32_t timeoutMs)
{
    Task::Start(timeoutMs);
    NetNode* node = m_client.GetNode();
    // An open connection brings no new accept message to wait for, so the request goes out now.
    if (node && node->IsConnected(m_relay))
    {
        SendRequest();
        return;
    }
    // Set before Connect, so that OnMessage is ready for the accept message. Without a node the
    // task stays in this phase.
    m_phase = PhaseConnecting;
    if (node && node->GetTransport())
        node->GetTransport()->Connect(m_relay);
}

void RelayClientTask::SendRequest()
{
    if (!m_client.GetNode())
    {
        LogError(LogCategory::Relay, "RelayClientTask - Not attached To Node");
        return;
    }
    Buffer request;
    WriteRelayHeader(request, RelayCodeOpen);
    request.WriteU64(m_targetNodeId);
    m_client.Send(m_relay, request);
    m_phase = PhaseRequestSent;
}

bool RelayClientTask::OnMessage(Message& message)
{
    if (m_phase == PhaseConnecting)
    {
        // Accepts from other endpoints are ignored, as the node may be opening other connections.
        if (IsA(&message, MessageConnectionAccepted::GetTypeInfo()) &&
            static_cast<TransportMessage&>(message).GetEndpoint() == m_relay)
        {
            SendRequest();
            // Time spent connecting does not shorten the wait for the answer: after 7 s of
            // connecting, a 10 s timeout still leaves 10 s.
            RestartDeadline();
        }
        return false;
    }
    Buffer* payload = IncomingDataFrom(message, m_relay);
    if (!payload)
        return false;
    // Two bytes are the least a relay message can have: service id and code.
    if (payload->GetSize() < 2)
    {
        LogError(LogCategory::Relay, "Buffer Read error");
        return false;
    }
    Buffer* body = nullptr;
    uint8_t code = 0;
    if (!ReadServiceHeader(message, ServiceIdRelay, body, code) || code != RelayCodeOpened)
        return false;
    uint64_t nodeId = 0;
    uint8_t status = 0;
    Endpoint relayed;
    // An answer about another node is left alone, since several requests may share one relay.
    if (!body->ReadU64(nodeId) || !body->ReadU8(status) || nodeId != m_targetNodeId)
        return false;
    // The endpoint is read just for status 0; with another status it stays empty in the posted
    // result.
    if (status == 0 && (body->GetRemaining() < Endpoint::kWireSize || !relayed.Read(body)))
        return false;
    NetNode* node = m_client.GetNode();
    LogDebug(LogCategory::Relay, "%s - Got Reponse from relay servers To Dest :%s / %llu Response : %d",
             node ? node->GetNodeName().c_str() : "", relayed.ToString().c_str(),
             static_cast<unsigned long long>(nodeId), static_cast<int>(status));
    m_client.PostMessage(std::make_unique<MessageRelayResult>(relayed, m_relay, nodeId, status));
    // Stored before Succeed because RelayClient::OnTaskSucceeded logs it. Succeeding means that an
    // answer came, even one with a nonzero status.
    m_requestStatus = status;
    Succeed();
    return true;
}

void RelayClientTask::OnFailed()
{
    LogDebug(LogCategory::Services, "RelayClientTask::OnFailed - State : %d", m_phase);
    m_requestStatus = m_phase == PhaseConnecting ? 2 : 3;
}
} // namespace ZorNet
