// Answering pings out of band.
#include "ZorNet/Node/ServicePinger.h"

#include "ZorNet/Core/Logger.h"
#include "ZorNet/Node/NetNode.h"
#include "ZorNet/Transport/TransportMessages.h"

namespace ZorNet
{
// Waiting tasks get the first look at out-of-band data, and only what none of them consumed is
// read as a ping. For a ping with token 7 the answer is 4, 1, 7, 0: ten bytes while the payload
// block is empty.
bool ServicePinger::OnMessage(Message& message)
{
    if (!IsA(&message, MessageIncomingOfflineData::GetTypeInfo()))
        return false;
    if (TaskManager::OnMessage(message))
        return true;
    Buffer* payload = nullptr;
    uint8_t id = 0;
    uint8_t code = 0;
    if (!ReadHeader(message, payload, id, code))
        return false;
    if (code != CodePing)
    {
        // Any other code still gives the tasks an update, and the message is left for other
        // processors.
        TaskManager::Update();
        return false;
    }
    uint32_t token = 0;
    if (!payload->ReadU32(token))
    {
        LogError(LogCategory::Services, "Buffer Read error");
        return false;
    }
    if (!m_pNode)
        return true;
    Buffer answer;
    answer.WriteU8(ServiceIdPinger);
    answer.WriteU8(CodeAnswer);
    answer.WriteU32(token);
    // The length is written even when it is 0, so the answer has the same fields with or without a
    // block.
    answer.WriteU32(m_payloadBlock.GetSize());
    if (m_payloadBlock.GetSize() > 0)
        answer.Write(m_payloadBlock.GetSize(), m_payloadBlock.GetData());
    m_pNode->SendOutOfBand(static_cast<TransportMessage&>(message).GetEndpoint(), answer.GetData(),
                           answer.GetSize());
    return true;
}

void ServicePinger::Update()
{
    TaskManager::Update();
}
} // namespace ZorNet
