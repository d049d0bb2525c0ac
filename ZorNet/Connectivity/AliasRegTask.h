// Registers this node's alias with the connectivity server: waits for the server connection
// when there is none (the deadline restarts once it is made), sends the request and takes the
// server's answer for the same action.
#pragma once

#include <cstdint>
#include <string>

#include "ZorNet/Node/Task.h"

namespace ZorNet
{
class ClientConnectivity;

class AliasRegTask : public Task
{
public:
    ZORNET_TYPE_RECORD("ZorNet::AliasRegTask", &Task::GetTypeInfo())

    enum Phase : int32_t
    {
        PhaseWaitingForServer = 0,
        PhaseRequestSent = 1,
    };
    static constexpr int32_t kActionRegister = 0;

    AliasRegTask(ClientConnectivity& client, std::string alias, int32_t action = kActionRegister);

    void Start(uint32_t timeoutMs) override;
    bool OnMessage(Message& message) override;
    void SendRequest();

    int32_t GetPhase() const { return m_phase; }
    const std::string& GetAlias() const { return m_alias; }
    int32_t GetAction() const { return m_action; }

private:
    ClientConnectivity& m_client;
    int32_t m_phase = PhaseWaitingForServer;
    std::string m_alias;
    int32_t m_action;
};
} // namespace ZorNet
