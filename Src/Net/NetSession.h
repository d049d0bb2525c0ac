// CNetSession: the peer-to-peer session as the lockstep driver sees it. The driver polls the
// three received messages (session data, member created, member destroyed), sends packets to
// one member or to all, and starts, joins and stops sessions. Two kinds stand behind it: an
// in-process hub of several members (tests, headless games) and the real session of the
// network library on UDP sockets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Gnar
{
struct NetSessionMessage
{
    enum class EType
    {
        SessionData,
        MemberCreated,
        MemberDestroyed,
    };

    EType m_eType = EType::SessionData;
    // The sender of session data; the member created or destroyed.
    int32_t m_iMemberId = 0;
    // Member created: the new member is the session's host.
    bool m_bIsHost = false;
    // Member created: the member's name.
    std::string m_sName;
    // Session data: the packet bytes.
    std::vector<uint8_t> m_kData;
};

class CNetSession
{
public:
    // The member id that sends to every member.
    static constexpr int32_t kAllMembers = -1;

    virtual ~CNetSession() = default;

    // Takes the next received message; false when none is waiting.
    virtual bool Poll(NetSessionMessage& message) = 0;
    // Sends a packet to a member, or to all with kAllMembers; with localCopy the sender also
    // receives it when it is the target or all. False outside a session.
    virtual bool Send(int32_t target, const uint8_t* data, size_t size, bool localCopy) = 0;
    // Whether a session manager is active (hosting, joining or joined); sends are skipped
    // when none is.
    virtual bool HasActiveManager() const = 0;
    // The local node's member id; -1 without an active manager or outside the members.
    virtual int32_t GetLocalMemberId() const = 0;
    // True while the session runs in host mode.
    virtual bool IsHostMode() const = 0;
    // The name of a session member; empty when there is none with that id.
    virtual std::string GetMemberName(int32_t memberId) const = 0;

    // The name the local member takes when a session opens or is joined.
    virtual void SetPlayerName(const std::string& name) = 0;
    // The connection time-out of the node and its transport.
    virtual void SetConnectionTimeoutMs(uint32_t timeoutMs) = 0;
    // Host: whether joiners are admitted; a session opens admitting them. A peer ignores it.
    virtual void SetAdmissionOpen(bool open) = 0;

    // Leaves any session and releases the local port.
    virtual void Stop() = 0;
    // Opens a session hosted by the local player on the local port.
    virtual bool Host(uint16_t localPort) = 0;
    // Joins the host at the address (dotted or a host name) and port from the local port.
    virtual bool Join(uint16_t localPort, const std::string& hostAddress, uint16_t hostPort) = 0;
    // Hosts and registers the alias on the connectivity server.
    virtual bool HostWithAlias(uint16_t localPort, const std::string& alias, const std::string& server,
                               uint16_t serverPort) = 0;
    // Joins the host registered under the alias on the connectivity server.
    virtual bool JoinByAlias(uint16_t localPort, const std::string& alias, const std::string& server,
                             uint16_t serverPort) = 0;
};
} // namespace Gnar
