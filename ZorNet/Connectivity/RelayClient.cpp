// Relay requests and the relay stage's place in the node's chain.
#include "ZorNet/Connectivity/RelayClient.h"

#include <algorithm>

#include "ZorNet/Connectivity/ClientConnectivity.h"
#include "ZorNet/Connectivity/ConnectivityTask.h"
#include "ZorNet/Connectivity/RelayClientTask.h"
#include "ZorNet/Connectivity/RelayMessages.h"
#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Core/Clock.h"
#include "ZorNet/Core/Logger.h"
#include "ZorNet/Node/NetNode.h"
#include "ZorNet/Node/Service.h"
#include "ZorNet/Node/StageChain.h"

namespace ZorNet
{
// Runs relay requests as tasks and remembers which relays this node accepts path announcements
// from. RequestRelay and TakesAnnouncement add to m_askedRelays, and OnUnregistered empties it.
// The stage is a member of the client and sits in the node's chain between OnRegistered and
// OnUnregistered. An answered request is posted by its task, a failed one by OnTaskFailed. Relay
// messages built here begin with two bytes, the service id and the code.
void WriteRelayHeader(Buffer& buffer, uint8_t code)
{
    buffer.WriteU8(ServiceIdRelay);
    buffer.WriteU8(code);
}

RelayClient::RelayClient() : m_stage(*this)
{
    // The lambda reads m_pNode on each call, so the clock follows the node while one is attached
    // and falls back to GetTimeMs otherwise.
    SetClock([this] { return m_pNode ? m_pNode->GetTime() : GetTimeMs(); });
}

void RelayClient::RequestRelay(uint64_t targetNodeId, const Endpoint& relay)
{
    // The relay is recorded before the task starts, so an announcement from it is accepted from
    // the first moment. Repeated requests to one relay add a single entry.
    if (!IsAskedRelay(relay))
        m_askedRelays.push_back(relay);
    StartTask(std::make_unique<RelayClientTask>(*this, relay, targetNodeId), kTaskTimeoutMs);
}

bool RelayClient::IsAskedRelay(const Endpoint& endpoint) const
{
    return std::find(m_askedRelays.begin(), m_askedRelays.end(), endpoint) != m_askedRelays.end();
}

// More than a query: a match with a running traversal also records the relay. Without a node, just
// the relays already asked can pass.
bool RelayClient::TakesAnnouncement(const Endpoint& relay, uint64_t nodeId)
{
    if (IsAskedRelay(relay))
        return true;
    if (!m_pNode)
        return false;
    for (MessageProcessor* processor : m_pNode->GetServices())
    {
        // The type check must precede the cast below, since the node's services may be of other
        // kinds.
        if (!IsA(processor, ClientConnectivity::GetTypeInfo()))
            continue;
        for (const auto& task : static_cast<ClientConnectivity*>(processor)->GetActiveTasks())
        {
            if (IsA(task.get(), ConnectivityTask::GetTypeInfo()) &&
                static_cast<const ConnectivityTask&>(*task).ExpectsRelay(relay, nodeId))
            {
                // No duplicate can arise, as the check at the top has ruled this relay out. From
                // now on that check accepts its announcements for any node id.
                m_askedRelays.push_back(relay);
                return true;
            }
        }
    }
    return false;
}

void RelayClient::OnRegistered()
{
    // The chain is given a pointer to a member of this client, so the stage must be removed before
    // the client is destroyed.
    if (m_pNode)
        m_pNode->GetStageChain().AddStage(&m_stage);
}

void RelayClient::OnUnregistered()
{
    if (m_pNode)
        m_pNode->GetStageChain().RemoveStage(&m_stage);
    // A node started again asks its relays anew.
    m_askedRelays.clear();
    // The base call comes last, because removing the stage needs m_pNode.
    ServiceClient::OnUnregistered();
}

bool RelayClient::OnMessage(Message& message)
{
    return TaskManager::OnMessage(message);
}

void RelayClient::Update()
{
    TaskManager::Update();
}

bool RelayClient::Send(const Endpoint& endpoint, const Buffer& payload)
{
    // Without a node the && stops early and the result is false.
    return m_pNode && m_pNode->Send(endpoint, payload);
}

// Just logs: RelayClientTask::OnMessage has already posted the result, and posting here would
// deliver it twice.
void RelayClient::OnTaskSucceeded(std::unique_ptr<Task> task)
{
    if (!IsA(task.get(), RelayClientTask::GetTypeInfo()))
        return;
    const auto& request = static_cast<const RelayClientTask&>(*task);
    LogDebug(LogCategory::Relay,
             "%s - Relay Client TASK SUCCEEDED From %llu to : %llu through %s - Request status is : %d",
             m_pNode ? m_pNode->GetNodeName().c_str() : "",
             static_cast<unsigned long long>(m_pNode ? m_pNode->GetNodeId() : 0),
             static_cast<unsigned long long>(request.GetTargetNodeId()),
             request.GetRelay().ToString().c_str(), request.GetRequestStatus());
}

void RelayClient::OnTaskFailed(std::unique_ptr<Task> task)
{
    if (!IsA(task.get(), RelayClientTask::GetTypeInfo()))
        return;
    const auto& request = static_cast<const RelayClientTask&>(*task);
    // The phase in which the task stopped gives the reason: still connecting means the relay was
    // not reached, request sent means it did not answer.
    int32_t status = MessageRelayResult::StatusOtherFailure;
    if (request.GetPhase() == RelayClientTask::PhaseConnecting)
        status = MessageRelayResult::StatusRelayUnreachable;
    else if (request.GetPhase() == RelayClientTask::PhaseRequestSent)
        status = MessageRelayResult::StatusNoAnswer;
    LogDebug(LogCategory::Relay,
             "%s - Relay Client FAILED From %llu to : %llu through %s - Request status is : %d",
             m_pNode ? m_pNode->GetNodeName().c_str() : "",
             static_cast<unsigned long long>(m_pNode ? m_pNode->GetNodeId() : 0),
             static_cast<unsigned long long>(request.GetTargetNodeId()),
             request.GetRelay().ToString().c_str(), status);
    // The first endpoint is empty because a failed request has no relayed path.
    PostMessage(std::make_unique<MessageRelayResult>(Endpoint(), request.GetRelay(),
                                                     request.GetTargetNodeId(), status));
}
} // namespace ZorNet
