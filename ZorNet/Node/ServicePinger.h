// The ping every node answers: an out-of-band (4, 0, u32 token) is answered out of band with
// (4, 1, token, u32 length, payload block). The node registers it at every start. Its task
// manager and payload block stay empty here.
#pragma once

#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Node/Service.h"
#include "ZorNet/Node/TaskManager.h"

namespace ZorNet
{
class ServicePinger : public Service, public TaskManager
{
public:
    ZORNET_TYPE_RECORD("ServicePinger", &Service::GetTypeInfo())

    enum Code : uint8_t
    {
        CodePing = 0,
        CodeAnswer = 1,
    };

    ServicePinger() : Service(ServiceIdPinger, "ServicePinger") {}

    bool OnMessage(Message& message) override;
    void Update() override;

private:
    Buffer m_payloadBlock;
};
} // namespace ZorNet
