// Alias registration with the connectivity server.
#include "ZorNet/Connectivity/AliasRegTask.h"

#include "ZorNet/Connectivity/ClientConnectivity.h"
#include "ZorNet/Connectivity/ConnectivityMessages.h"
#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Core/Logger.h"
#include "ZorNet/Node/Service.h"
#include "ZorNet/Transport/TransportMessages.h"

namespace ZorNet
{
// Sends one alias request to the connectivity server and waits for the matching answer. Start
// sends at once if the server is connected; otherwise it asks for a connection, and OnMessage
// sends when the acceptance arrives. The answer is posted to the application from here, since the
// client posts nothing for this task when it succeeds.
AliasRegTask::AliasRegTask(ClientConnectivity& client, std::string alias, int32_t action)
    : Task(client), m_client(client), m_alias(std::move(alias)), m_action(action)
{
}

void AliasRegTask::Start(uint32_t timeoutMs)
{
    Task::Start(timeoutMs);
    if (!m_client.IsConnectedToServer())
    {
        m_phase = PhaseWaitingForServer;
        m_client.ConnectServer();
        return;
    }
    SendRequest();
}

void AliasRegTask::SendRequest()
{
    // The request is the two-byte header, an action byte and, for a registration, the alias.
    Buffer request;
    WriteConnectivityHeader(request, ClientConnectivity::CodeAliasRequest);
    request.WriteU8(static_cast<uint8_t>(m_action));
    if (m_action == kActionRegister)
        request.WriteString(m_alias);
    m_client.SendToServer(request);
    LogDebug(LogCategory::NatTraversal, "%u - Send Alias registration request :%s", m_client.GetNow(),
             m_alias.c_str());
    m_phase = PhaseRequestSent;
}

bool AliasRegTask::OnMessage(Message& message)
{
    if (m_phase == PhaseWaitingForServer)
    {
        // The acceptance may concern another endpoint, so the server connection itself is checked
        // too.
        if (IsA(&message, MessageConnectionAccepted::GetTypeInfo()) && m_client.IsConnectedToServer())
        {
            SendRequest();
            RestartDeadline();
        }
        return false;
    }
    // Only the server answers registrations.
    Buffer* payload = IncomingDataFrom(message, m_client.GetServerEndpoint());
    if (!payload)
        return false;
    // Service id and code take two bytes, so anything shorter cannot hold a header.
    if (payload->GetSize() < 2)
    {
        LogError(LogCategory::NatTraversal, "Buffer Read error");
        return false;
    }
    uint8_t code = 0;
    Buffer* body = nullptr;
    if (!ReadServiceHeader(message, ServiceIdConnectivity, body, code) ||
        code != ClientConnectivity::CodeAliasAnswer)
        return false;
    uint8_t action = 0;
    uint8_t result = 0;
    // The answer repeats the action, and one for a different action leaves the task waiting.
    if (!body->ReadU8(action) || action != static_cast<uint8_t>(m_action) || !body->ReadU8(result))
        return false;
    std::string alias;
    if (m_action == kActionRegister && !body->ReadString(alias))
        return false;
    // The result byte is passed on without being interpreted. Success of the task means that an
    // answer came, not that the server accepted the alias.
    m_client.PostMessage(std::make_unique<MessageAliasRegistrationResult>(result, m_action, alias));
    Succeed();
    return true;
}
} // namespace ZorNet
