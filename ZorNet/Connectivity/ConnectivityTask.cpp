// The NAT traversal sequence: waiting for the target, punching, callback and relay requests.
#include "ZorNet/Connectivity/ConnectivityTask.h"

#include <algorithm>

#include "ZorNet/Connectivity/ClientConnectivity.h"
#include "ZorNet/Connectivity/ConnectivityMessages.h"
#include "ZorNet/Connectivity/RelayClient.h"
#include "ZorNet/Connectivity/RelayStage.h"
#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Core/Clock.h"
#include "ZorNet/Core/Logger.h"
#include "ZorNet/Node/Service.h"
#include "ZorNet/Transport/TransportMessages.h"

namespace ZorNet
{
// Drives one traversal from a target record to a reached peer. The phase passed in picks the
// starting point: in PhaseWaitingForTarget, OnMessage looks just for a server target, and
// TakeTarget then switches to PhasePunching. From there Update sends the punches and the timed
// callback and relay requests, while OnMessage watches for a punch answer or an incoming
// connection. Either one fills m_reached and m_delay before Succeed, so both are set when the task
// completes. Start must run before Update, which relies on the start time and the first punch
// time.
ConnectivityTask::ConnectivityTask(ClientConnectivity& client, const ConnectivityTarget& target,
                                   bool initiator, int32_t phase)
    : Task(client), m_client(client), m_target(target), m_initiator(initiator), m_phase(phase)
{
}

void ConnectivityTask::Start(uint32_t timeoutMs)
{
    Task::Start(timeoutMs);
    // Makes the first punch due from the start time instead of one interval later.
    m_nextPunch = GetStartTime();
    LogDebug(LogCategory::NatTraversal, "Starting Nat Traversal Sequence To : %s / %llu - Type : %d",
             m_target.m_endpointExternalAddress.ToString().c_str(),
             static_cast<unsigned long long>(m_target.m_idNode), m_target.m_eTargetType);
}

// Matches the record by what this task asked for: the endpoint for TargetByEndpoint, the node id
// for the other two types. On a match the whole record is replaced, so a task that knew just an
// endpoint also learns the node id against which later answers are checked. On a mismatch nothing
// changes and the task keeps waiting.
bool ConnectivityTask::TakeTarget(const ConnectivityTarget& target)
{
    const bool byId = (m_target.m_eTargetType == ConnectivityTarget::TargetByNodeId ||
                       m_target.m_eTargetType == ConnectivityTarget::TargetUnspecified) &&
                      target.m_idNode == m_target.m_idNode;
    const bool byEndpoint = m_target.m_eTargetType == ConnectivityTarget::TargetByEndpoint &&
                            target.m_endpointExternalAddress == m_target.m_endpointExternalAddress;
    if (!byId && !byEndpoint)
        return false;
    m_target = target;
    m_phase = PhasePunching;
    return true;
}

// Covers the same three address sources that Punch sends to. An address source added there must be
// added here too, or its answers are ignored.
bool ConnectivityTask::WasPunched(const Endpoint& endpoint) const
{
    if (m_target.m_endpointExternalAddress == endpoint)
        return true;
    for (const std::vector<Endpoint>* list :
         {&m_target.m_vecInternalAddresses, &m_target.m_vecFallbackAddresses})
    {
        if (std::find(list->begin(), list->end(), endpoint) != list->end())
            return true;
    }
    return false;
}

bool ConnectivityTask::ReachesTarget(const MessageIncomingConnection& connection) const
{
    if (connection.GetNodeId() != m_target.m_idNode)
        return false;
    const RemoteNode& remote = connection.GetNode();
    // A relayed connection is judged by the relay it came through, not by its own endpoint, which
    // is not among the punched addresses.
    if (remote.m_spareWord == RelayStage::kRelayedWord)
        return m_target.m_bConnectThroughRelayOnFailure && remote.m_spareEndpoint == m_target.m_fallBackRelay;
    return WasPunched(connection.GetEndpoint());
}

// RelayClient::TakesAnnouncement asks this before accepting a relay that this node has not yet
// asked.
bool ConnectivityTask::ExpectsRelay(const Endpoint& relay, uint64_t nodeId) const
{
    return GetState() == StateRunning && m_phase == PhasePunching &&
           m_target.m_bConnectThroughRelayOnFailure && m_target.m_idNode == nodeId &&
           m_target.m_fallBackRelay == relay;
}

// Returns true just for a server target that this task takes. A connection or punch answer gives
// false even when it completes the task.
bool ConnectivityTask::OnMessage(Message& message)
{
    if (m_phase == PhaseWaitingForTarget)
    {
        if (!IsA(&message, MessageConnectivityServerTop::GetTypeInfo()))
            return false;
        return TakeTarget(static_cast<MessageConnectivityServerTop&>(message).m_target);
    }
    // A task that has ended ignores further answers, so it cannot succeed twice.
    if (GetState() != StateRunning)
        return false;
    if (IsA(&message, MessageIncomingConnection::GetTypeInfo()))
    {
        auto& connection = static_cast<MessageIncomingConnection&>(message);
        if (ReachesTarget(connection))
        {
            m_reached = connection.GetEndpoint();
            m_delay = 0;
            Succeed();
        }
        return false;
    }
    if (!IsA(&message, MessageIncomingOfflineData::GetTypeInfo()))
        return false;
    Buffer* body = nullptr;
    uint8_t code = 0;
    if (!ReadServiceHeader(message, ServiceIdConnectivity, body, code) ||
        code != ClientConnectivity::CodePunchAnswer)
        return false;
    uint64_t nodeId = 0;
    uint32_t sent = 0;
    // The answer carries the target's node id and the time that Punch wrote into the packet.
    if (!body->ReadU64(nodeId) || !body->ReadU32(sent) || nodeId != m_target.m_idNode)
        return false;
    const Endpoint& sender = static_cast<TransportMessage&>(message).GetEndpoint();
    // An answer counts only from an address this task punched.
    if (!WasPunched(sender))
        return false;
    m_reached = sender;
    // Unsigned subtraction stays right when the millisecond clock wraps: sent at 0xFFFFFFF0 and
    // answered at 0x00000010 gives 32.
    m_delay = static_cast<int32_t>(m_client.GetNow() - sent);
    Succeed();
    return false;
}

void ConnectivityTask::Punch(uint32_t now)
{
    Buffer punch;
    WriteConnectivityHeader(punch, ClientConnectivity::CodePunch);
    punch.WriteU64(m_target.m_idNode);
    punch.WriteU32(now);
    for (const Endpoint& address : m_target.m_vecInternalAddresses)
        m_client.SendOutOfBand(address, punch);
    m_client.SendOutOfBand(m_target.m_endpointExternalAddress, punch);
    for (const Endpoint& address : m_target.m_vecFallbackAddresses)
        m_client.SendOutOfBand(address, punch);
    // Counts from now, not from the previous due time, so a late update causes no burst: due at
    // 1000 but run at 1450, the next punch is due at 1650.
    m_nextPunch = now + kPunchIntervalMs;
}

bool ConnectivityTask::Update(uint32_t now)
{
    if (!Task::Update(now))
        return false;
    const uint32_t elapsed = now - GetStartTime();
    // The flag limits the request to one per task. The comparison is strict, so an elapsed time of
    // exactly 5000 ms does not trigger it yet.
    if (m_initiator && !m_callbackAsked && elapsed > kCallbackAfterMs)
    {
        m_callbackAsked = true;
        Buffer callback;
        WriteConnectivityHeader(callback, ClientConnectivity::CodeCallback);
        callback.WriteU64(m_target.m_idNode);
        callback.WriteU16(m_client.GetLocalPort());
        m_client.SendToServer(callback);
        LogDebug(LogCategory::NatTraversal, "Asking Callback to : %s - %llu",
                 m_target.m_endpointExternalAddress.ToString().c_str(),
                 static_cast<unsigned long long>(m_target.m_idNode));
    }
    if (m_target.m_bConnectThroughRelayOnFailure && !m_relayAsked && elapsed > kRelayAfterMs)
    {
        // Set before the lookup, so a node without a relay client logs the error once and not on
        // each update.
        m_relayAsked = true;
        if (auto* relay = static_cast<RelayClient*>(m_client.FindRelayClient()))
        {
            LogDebug(LogCategory::NatTraversal, "Asking Relay To Target : %llu",
                     static_cast<unsigned long long>(m_target.m_idNode));
            relay->RequestRelay(m_target.m_idNode, m_target.m_fallBackRelay);
            // The new timeout goes in before the restart, so the relay gets 5000 ms counted from
            // this request, whatever was left of the earlier deadline.
            SetTimeout(kRelayGraceMs);
            RestartDeadline();
        }
        else
        {
            LogError(LogCategory::NatTraversal, "Relay Client Not attached To Node");
        }
    }
    // Before PhasePunching the server's record, with the addresses to punch, has not been taken.
    if (IsLater(now, m_nextPunch) && m_phase == PhasePunching)
    {
        if (!m_client.GetNode())
        {
            LogError(LogCategory::NatTraversal, "ClientConnectivity - Not attached To Node");
            return false;
        }
        Punch(now);
    }
    return true;
}
} // namespace ZorNet
