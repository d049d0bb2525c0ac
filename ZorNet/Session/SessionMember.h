// One member of a session as every node records it, and its wire form: member id, host, local
// and connected flags, node id, endpoint, state (one byte), name and user data as a block.
#pragma once

#include <cstdint>
#include <string>

#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Core/Endpoint.h"

namespace ZorNet
{
class SessionMember
{
public:
    enum State : int32_t
    {
        StateNone = 0,
        StatePending = 1,
        StateCreated = 2,
    };
    // 4 + 1 + 1 + 1 + 8 + 6 + 1 + 4 + 4: a record with an empty name and no user data.
    static constexpr uint32_t kEmptyWireSize = 30;

    SessionMember() = default;
    SessionMember(const SessionMember&) = default;
    SessionMember& operator=(const SessionMember&) = default;
    virtual ~SessionMember() = default;

    // False for a null buffer or a failed write ("Buffer write error").
    virtual bool Write(Buffer* buffer) const;
    // Empties the user data first. The member id and the state are kept until every field was
    // read; the other fields read before a short one ("Buffer Read error") keep their new values.
    virtual bool Read(Buffer* buffer);

    // One field a line: name, member id, flags, node id, endpoint and start time.
    std::string Dump() const;

    uint32_t m_memberId = 0;
    bool m_host = false;
    bool m_local = false;
    bool m_connected = false;
    uint64_t m_nodeId = 0;
    Endpoint m_endpoint;
    int32_t m_state = StateNone;
    // Task clock, ms: when the host received the join request (not on the wire).
    uint32_t m_startTime = 0;
    std::string m_name;
    // The host has had a connection state from this member (not on the wire).
    bool m_reported = false;
    Buffer m_userData;
};
} // namespace ZorNet
