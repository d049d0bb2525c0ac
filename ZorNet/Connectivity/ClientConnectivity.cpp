// The connectivity client: server connection, aliases, traversal requests and the protocol.
#include "ZorNet/Connectivity/ClientConnectivity.h"

#include <utility>
#include <vector>

#include "ZorNet/Connectivity/AliasRegTask.h"
#include "ZorNet/Connectivity/ConnectivityMessages.h"
#include "ZorNet/Connectivity/ConnectivityTask.h"
#include "ZorNet/Connectivity/RelayClient.h"
#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Core/Clock.h"
#include "ZorNet/Core/Logger.h"
#include "ZorNet/Node/NetNode.h"
#include "ZorNet/Node/Service.h"
#include "ZorNet/Transport/Transport.h"
#include "ZorNet/Transport/TransportMessages.h"

namespace ZorNet
{
namespace
{
// Connects the node to the connectivity server and runs alias registrations and NAT traversals as
// tasks. Public calls send a request, start a task or do both; incoming transport messages update
// the server state, are checked for their sender and are then decoded or offered to the tasks.
// Outcomes reach the application as posted messages, sent from the decoder, from the task
// callbacks or from the alias task itself. The server endpoint has to be set and the node attached
// before requests can go out.
constexpr const char* kNotAttached = "ClientConnectivity -Not attached To Node";

// Punches and their answers come from other nodes, so their codes are absent here. A new code that
// only the server may send must be added, or the default lets it through from any endpoint.
bool IsServerOnlyCode(uint8_t code)
{
    switch (code)
    {
    case ClientConnectivity::CodeNodeStatus:
    case ClientConnectivity::CodeEndpointStatus:
    case ClientConnectivity::CodeRegisteredNodes:
    case ClientConnectivity::CodeTarget:
    case ClientConnectivity::CodeAliasAnswer:
    case ClientConnectivity::CodeResolution:
    case ClientConnectivity::CodeConnectTo:
        return true;
    default:
        return false;
    }
}
} // namespace

void WriteConnectivityHeader(Buffer& buffer, uint8_t code)
{
    buffer.WriteU8(ServiceIdConnectivity);
    buffer.WriteU8(code);
}

ClientConnectivity::ClientConnectivity()
{
    // The node is looked up at each clock reading, so a node attached later is picked up and the
    // local time serves until then. The function holds this object's address, so the client must
    // stay where it was built.
    SetClock([this] { return m_pNode ? m_pNode->GetTime() : GetTimeMs(); });
}

bool ClientConnectivity::HasNode(bool log) const
{
    if (m_pNode)
        return true;
    if (log)
        LogError(LogCategory::NatTraversal, "%s", kNotAttached);
    return false;
}

bool ClientConnectivity::ConnectServer()
{
    if (!HasNode(true))
        return false;
    if (m_pNode->IsConnected(m_serverEndpoint))
        return true;
    // The request returns before the connection exists. Its acceptance arrives later through
    // OnMessage, which is why the answer here is still false.
    ConnectTransport(m_serverEndpoint);
    return false;
}

bool ClientConnectivity::IsConnectedToServer() const
{
    // This asks the node directly, whereas m_serverState follows the messages seen by OnMessage.
    return HasNode(true) && m_pNode->IsConnected(m_serverEndpoint);
}

void ClientConnectivity::DisconnectServer()
{
    // m_serverState is left alone here; it changes when the disconnection or loss is reported by
    // message.
    if (HasNode(true))
        m_pNode->Disconnect(m_serverEndpoint);
}

void ClientConnectivity::RegisterAlias(const std::string& alias)
{
    // The alias is stored before the server answers, so GetAlias returns the requested name even
    // if the registration fails.
    m_alias = alias;
    StartTask(std::make_unique<AliasRegTask>(*this, alias), kTaskTimeoutMs);
}

// No task is started, so there is no timeout: without an answer from the server, no result is
// posted. A call made while the server is not connected ends silently.
void ClientConnectivity::ResolveAlias(const std::string& alias)
{
    if (!m_pNode || m_serverState != ServerConnected)
        return;
    Buffer request;
    WriteConnectivityHeader(request, CodeResolveAlias);
    request.WriteString(alias);
    SendToServer(request);
}

void ClientConnectivity::ConnectToNode(uint64_t nodeId)
{
    if (!HasNode(true) || m_serverState != ServerConnected)
        return;
    Buffer request;
    WriteConnectivityHeader(request, CodeConnectToNode);
    request.WriteU64(nodeId);
    request.WriteU8(1);
    SendToServer(request);
    ConnectivityTarget target;
    target.m_eTargetType = ConnectivityTarget::TargetByNodeId;
    target.m_idNode = nodeId;
    // The task starts out waiting, because the server has yet to send the target's addresses. They
    // arrive as CodeTarget and are offered to the tasks.
    StartTraversal(target, true, ConnectivityTask::PhaseWaitingForTarget);
}

void ClientConnectivity::ConnectToEndpoint(const Endpoint& endpoint)
{
    // Unlike RegisterAlias, this does not open the server connection itself. Without one it
    // returns with no request, task or result message.
    if (!HasNode(true) || m_serverState != ServerConnected)
        return;
    Buffer request;
    WriteConnectivityHeader(request, CodeConnectToEndpoint);
    endpoint.Write(&request);
    request.WriteU8(1);
    SendToServer(request);
    ConnectivityTarget target;
    target.m_eTargetType = ConnectivityTarget::TargetByEndpoint;
    target.m_endpointExternalAddress = endpoint;
    StartTraversal(target, true, ConnectivityTask::PhaseWaitingForTarget);
}

void ClientConnectivity::StartTraversal(const ConnectivityTarget& target, bool initiator, int32_t phase)
{
    StartTask(std::make_unique<ConnectivityTask>(*this, target, initiator, phase), kTaskTimeoutMs);
}

// False without a node. The payload must already begin with the connectivity header, since nothing
// is added here.
bool ClientConnectivity::SendToServer(const Buffer& payload)
{
    return m_pNode && m_pNode->Send(m_serverEndpoint, payload);
}

bool ClientConnectivity::SendOutOfBand(const Endpoint& endpoint, const Buffer& payload)
{
    return m_pNode && m_pNode->SendOutOfBand(endpoint, payload.GetData(), payload.GetSize());
}

void ClientConnectivity::ConnectTransport(const Endpoint& endpoint)
{
    // Without a node or a transport the request is quietly dropped, and an endpoint already
    // connected is not dialled again.
    if (m_pNode && m_pNode->GetTransport() && !m_pNode->IsConnected(endpoint))
        m_pNode->GetTransport()->Connect(endpoint);
}

uint64_t ClientConnectivity::GetNodeId() const
{
    // Zero stands for no node.
    return m_pNode ? m_pNode->GetNodeId() : 0;
}

uint16_t ClientConnectivity::GetLocalPort() const
{
    return m_pNode && m_pNode->GetTransport() ? m_pNode->GetTransport()->GetLocalPort() : 0;
}

MessageProcessor* ClientConnectivity::FindRelayClient() const
{
    if (!m_pNode)
        return nullptr;
    for (MessageProcessor* processor : m_pNode->GetServices())
    {
        // Services are told apart by their type record, and the first match is returned.
        if (IsA(processor, RelayClient::GetTypeInfo()))
            return processor;
    }
    return nullptr;
}

void ClientConnectivity::Update()
{
    TaskManager::Update();
}

bool ClientConnectivity::OnMessage(Message& message)
{
    if (!IsA(&message, TransportMessage::GetTypeInfo()))
        return false;
    // The type check above is what makes this cast valid.
    const Endpoint& from = static_cast<TransportMessage&>(message).GetEndpoint();
    if (IsA(&message, MessageConnectionAccepted::GetTypeInfo()) ||
        IsA(&message, MessageIncomingConnection::GetTypeInfo()))
    {
        // The state changes before the tasks see the message, so a task that reacts to the
        // acceptance finds the client already marked as connected.
        if (from == m_serverEndpoint)
            m_serverState = ServerConnected;
        TaskManager::OnMessage(message);
        // The tasks' answer is ignored: a connection message is reported as not taken even if a
        // task acted on it.
        return false;
    }
    if (IsA(&message, MessageConnectionLost::GetTypeInfo()) ||
        IsA(&message, MessageDisconnection::GetTypeInfo()))
    {
        // Losing some other endpoint leaves the server state as it is.
        if (from == m_serverEndpoint)
            m_serverState = ServerNotConnected;
    }
    else if (IsA(&message, MessageIncomingOfflineData::GetTypeInfo()) && TaskManager::OnMessage(message))
    {
        // Tasks get offline data first. What they decline goes on to the header check below.
        return true;
    }
    Buffer* body = nullptr;
    uint8_t code = 0;
    if (!ReadServiceHeader(message, ServiceIdConnectivity, body, code))
        return false;
    // HandleServerCode uses the node without checking it again, so this test has to stay ahead of
    // the call.
    if (!HasNode(true))
        return false;
    if (IsServerOnlyCode(code) && from != m_serverEndpoint)
    {
        // Only the server may direct traversals, connections and alias answers.
        LogDebug(LogCategory::NatTraversal, "ClientConnectivity - code %d from %s, not the server, dropped",
                 static_cast<int>(code), from.ToString().c_str());
        // Returning true marks the dropped payload as taken, which ends its handling here.
        return true;
    }
    return HandleServerCode(message, code, *body);
}

// Decodes one payload whose header has been read. OnMessage has already established that it is a
// transport message, that a node is attached and that a server-only code came from the server.
// Most cases post what the application needs and then offer the original message to the tasks.
bool ClientConnectivity::HandleServerCode(Message& message, uint8_t code, Buffer& body)
{
    const Endpoint& from = static_cast<TransportMessage&>(message).GetEndpoint();
    switch (code)
    {
    case CodeNodeStatus:
    {
        uint64_t nodeId = 0;
        uint8_t status = 0;
        if (!body.ReadU64(nodeId) || !body.ReadU8(status))
            return false;
        // Status 0 is reported as a refusal at once, with an empty endpoint because the answer
        // names just the node. Other values are left to the tasks.
        if (status == 0)
            PostMessage(std::make_unique<MessageNatTraversalResult>(
                Endpoint(), nodeId, 0, MessageNatTraversalResult::ResultRefused));
        return TaskManager::OnMessage(message);
    }
    case CodeEndpointStatus:
    {
        Endpoint endpoint;
        uint8_t status = 0;
        // The remaining size is tested before the endpoint is read, so a short payload is rejected
        // first.
        if (body.GetRemaining() < Endpoint::kWireSize || !endpoint.Read(&body) || !body.ReadU8(status))
            return false;
        if (status == 0)
            PostMessage(std::make_unique<MessageNatTraversalResult>(
                endpoint, 0, 0, MessageNatTraversalResult::ResultRefused));
        return TaskManager::OnMessage(message);
    }
    case CodeRegisteredNodes:
    {
        uint32_t count = 0;
        bool read = body.ReadU32(count);
        std::vector<std::pair<uint64_t, Endpoint>> nodes;
        // The count comes from the payload and is not used to reserve memory; the loop ends at the
        // first entry that cannot be read. With a count of 3 and data for two entries, the third
        // read fails.
        for (uint32_t i = 0; read && i < count; ++i)
        {
            uint64_t nodeId = 0;
            Endpoint endpoint;
            read = body.ReadU64(nodeId) && body.GetRemaining() >= Endpoint::kWireSize && endpoint.Read(&body);
            if (read)
                nodes.emplace_back(nodeId, endpoint);
        }
        // The list is posted whole or not at all. A count of 0 still posts an empty list, so the
        // application gets its answer.
        if (read)
            PostMessage(std::make_unique<MessageConnectivityRegisteredNodes>(std::move(nodes)));
        else
            LogError(LogCategory::Buffer, "Error Reading from buffer");
        return TaskManager::OnMessage(message);
    }
    case CodeTarget:
    {
        ConnectivityTarget target;
        uint8_t initiator = 0;
        if (!target.Read(body))
            return false;
        if (!body.ReadU8(initiator))
        {
            LogError(LogCategory::Buffer, "Error Reading from buffer");
            return false;
        }
        // This message lives on the stack and is shown to the tasks directly, so a task must not
        // keep a pointer to it.
        MessageConnectivityServerTop top(target);
        // A task that takes the target was waiting for it, and the application is told that
        // traversal started. If none does, the server has begun the traversal for another node,
        // and a new task starts straight at punching.
        if (TaskManager::OnMessage(top))
            PostMessage(std::make_unique<MessageConnectivityStarted>(target.m_endpointExternalAddress,
                                                                     target.m_idNode));
        else
            StartTraversal(target, initiator != 0, ConnectivityTask::PhasePunching);
        return TaskManager::OnMessage(message);
    }
    case CodePunch:
    {
        uint64_t nodeId = 0;
        uint32_t stamp = 0;
        if (!body.ReadU64(nodeId) || !body.ReadU32(stamp))
            return false;
        // A punch names the node it is meant for, and one for a different node gets no answer.
        if (nodeId == m_pNode->GetNodeId())
        {
            Buffer answer;
            WriteConnectivityHeader(answer, CodePunchAnswer);
            answer.WriteU64(nodeId);
            answer.WriteU32(stamp);
            // The answer goes to the address the punch came from, with the sender's stamp returned
            // unchanged.
            SendOutOfBand(from, answer);
        }
        return TaskManager::OnMessage(message);
    }
    case CodeResolution:
    {
        std::string alias;
        uint8_t success = 0;
        uint64_t nodeId = 0;
        // The node id is present only after a nonzero success byte; otherwise it stays 0 in the
        // result.
        if (!body.ReadString(alias) || !body.ReadU8(success) || (success != 0 && !body.ReadU64(nodeId)))
        {
            LogError(LogCategory::NatTraversal, "Buffer Read error");
            return true;
        }
        auto result = std::make_unique<MessageAliasResolutionResult>(success, alias, nodeId);
        // Tasks may claim the result first. It is posted to the application only if none does, and
        // ownership passes on at that point.
        if (!TaskManager::OnMessage(*result))
            PostMessage(std::move(result));
        return TaskManager::OnMessage(message);
    }
    case CodeConnectTo:
    {
        Endpoint endpoint;
        if (body.GetRemaining() < Endpoint::kWireSize || !endpoint.Read(&body))
            return false;
        ConnectTransport(endpoint);
        return true;
    }
    default:
        // Alias answers and punch answers end up here, as the tasks decode them themselves.
        return TaskManager::OnMessage(message);
    }
}

// The task is owned by this call and destroyed when it returns, so the references into it below
// must not outlive it. Alias tasks are skipped because they have posted their own result.
void ClientConnectivity::OnTaskSucceeded(std::unique_ptr<Task> task)
{
    if (!IsA(task.get(), ConnectivityTask::GetTypeInfo()))
        return;
    const auto& traversal = static_cast<const ConnectivityTask&>(*task);
    const ConnectivityTarget& target = traversal.GetTarget();
    LogDebug(LogCategory::NatTraversal, "Nat Traversal SUCCEDED to :%s / %llu",
             target.m_endpointExternalAddress.ToString().c_str(),
             static_cast<unsigned long long>(target.m_idNode));
    PostMessage(std::make_unique<MessageNatTraversalResult>(traversal.GetReachedEndpoint(), target.m_idNode,
                                                            static_cast<uint32_t>(traversal.GetDelay()),
                                                            MessageNatTraversalResult::ResultSucceeded));
    // Only the initiating side connects, and it uses the endpoint that was actually reached, which
    // can differ from the target's external address. The other side just posts the result.
    if (traversal.IsInitiator())
        ConnectTransport(traversal.GetReachedEndpoint());
}

void ClientConnectivity::OnTaskFailed(std::unique_ptr<Task> task)
{
    if (IsA(task.get(), ConnectivityTask::GetTypeInfo()))
    {
        const ConnectivityTarget& target = static_cast<const ConnectivityTask&>(*task).GetTarget();
        LogDebug(LogCategory::NatTraversal, "Nat Traversal FAILED to :%s / %llu",
                 target.m_endpointExternalAddress.ToString().c_str(),
                 static_cast<unsigned long long>(target.m_idNode));
        // No endpoint was reached, so the result names the target as far as it was known and gives
        // a delay of 0.
        PostMessage(std::make_unique<MessageNatTraversalResult>(
            target.m_endpointExternalAddress, target.m_idNode, 0, MessageNatTraversalResult::ResultFailed));
        return;
    }
    if (IsA(task.get(), AliasRegTask::GetTypeInfo()))
    {
        LogDebug(LogCategory::NatTraversal, "%u - AliasRegTaskl FAILED", GetNow());
        // An alias task that fails has posted nothing, so the failure is reported from here, with
        // its action and an empty alias.
        PostMessage(std::make_unique<MessageAliasRegistrationResult>(
            MessageAliasRegistrationResult::kResultFailed, static_cast<AliasRegTask&>(*task).GetAction(),
            ""));
    }
}
} // namespace ZorNet
