// What the session managers post for the application: members created and destroyed, session
// data, the end of the session, the answer to a join request and the end of an enumeration;
// and the record of the host-migration message that only names a new host.
#pragma once

#include <cstdint>
#include <string>

#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Core/Endpoint.h"
#include "ZorNet/Core/Message.h"
#include "ZorNet/Session/SessionMember.h"

#define ZORNET_SESSION_MESSAGE(Name) ZORNET_TYPE_RECORD("ZorNet::" #Name, &Message::GetTypeInfo())

namespace ZorNet
{
// A message about one member: its record and the dump " Member : " and the member's.
class MemberMessage : public Message
{
public:
    explicit MemberMessage(const SessionMember& member) : m_member(member) {}
    std::string ToString() const override;

    SessionMember m_member;
};

class MessageCreateMember : public MemberMessage
{
public:
    ZORNET_SESSION_MESSAGE(MessageCreateMember)
    using MemberMessage::MemberMessage;
};

class MessageDestroyMember : public MemberMessage
{
public:
    ZORNET_SESSION_MESSAGE(MessageDestroyMember)
    using MemberMessage::MemberMessage;
};

class MessageSessionData : public Message
{
public:
    ZORNET_SESSION_MESSAGE(MessageSessionData)
    MessageSessionData() = default;
    MessageSessionData(uint32_t source, Buffer data) : m_source(source), m_data(std::move(data)) {}
    std::string ToString() const override;

    uint32_t m_source = 0;
    Buffer m_data;
};

class MessageSessionEnd : public Message
{
public:
    ZORNET_SESSION_MESSAGE(MessageSessionEnd)
    explicit MessageSessionEnd(uint32_t reason) : m_reason(reason) {}
    std::string ToString() const override;

    uint32_t m_reason;
};

class MessageResponseJoinSession : public Message
{
public:
    ZORNET_SESSION_MESSAGE(MessageResponseJoinSession)
    MessageResponseJoinSession() = default;
    MessageResponseJoinSession(uint64_t hostNodeId, const Endpoint& host, uint32_t result)
        : m_hostNodeId(hostNodeId), m_host(host), m_result(result)
    {
    }
    std::string ToString() const override;

    uint64_t m_hostNodeId = 0;
    Endpoint m_host;
    uint32_t m_result = 0;
};

class MessageEnumComplete : public Message
{
public:
    ZORNET_SESSION_MESSAGE(MessageEnumComplete)
};

// Names the member that becomes the host (member id, node id, endpoint).
class MessageHostMigrate : public Message
{
public:
    ZORNET_SESSION_MESSAGE(MessageHostMigrate)
    explicit MessageHostMigrate(const SessionMember& host) : m_host(host) {}

    SessionMember m_host;
};
} // namespace ZorNet
