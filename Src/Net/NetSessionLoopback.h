// CNetSessionLoopback: a session whose members live in one process and meet at a shared hub,
// for tests and for games that need no network. It behaves as the network session does with
// members reaching each other only through the host: the host numbers members from 1 (the lowest
// free id), announces each joiner to every member and every member to the joiner, relays what a
// peer sends to another member or to all (the sender gets its own broadcasts back), stamps every
// packet with the member it came from, and announces a leaver to those who stay. Delivery is
// immediate and in order; nothing is lost.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "Src/Net/NetSession.h"

namespace Gnar
{
class CNetSessionLoopback : public CNetSession
{
public:
    class Hub;
    // A meeting place for sessions: one host at a time, with the peers that joined it.
    static std::shared_ptr<Hub> CreateHub();

    explicit CNetSessionLoopback(std::shared_ptr<Hub> hub);
    // Leaves any session.
    ~CNetSessionLoopback() override;
    CNetSessionLoopback(const CNetSessionLoopback&) = delete;
    CNetSessionLoopback& operator=(const CNetSessionLoopback&) = delete;

    bool Poll(NetSessionMessage& message) override;
    bool Send(int32_t target, const uint8_t* data, size_t size, bool localCopy) override;
    bool HasActiveManager() const override { return m_iMemberId > 0; }
    int32_t GetLocalMemberId() const override { return m_iMemberId > 0 ? m_iMemberId : -1; }
    bool IsHostMode() const override { return m_bHost; }
    std::string GetMemberName(int32_t memberId) const override;
    void SetPlayerName(const std::string& name) override { m_sName = name; }
    void SetConnectionTimeoutMs(uint32_t timeoutMs) override { m_uTimeoutMs = timeoutMs; }
    // The host's hub refuses joiners while closed.
    void SetAdmissionOpen(bool open) override;
    void Stop() override;
    // Opens the hub's session on the local port; fails while the hub has a host.
    bool Host(uint16_t localPort) override;
    // Joins the hub's host when it listens on hostPort; the address is not looked at.
    bool Join(uint16_t localPort, const std::string& hostAddress, uint16_t hostPort) override;
    // Hosts under the alias; the server is not looked at.
    bool HostWithAlias(uint16_t localPort, const std::string& alias, const std::string& server,
                       uint16_t serverPort) override;
    // Joins the host that registered the alias.
    bool JoinByAlias(uint16_t localPort, const std::string& alias, const std::string& server,
                     uint16_t serverPort) override;

    const std::string& GetPlayerName() const { return m_sName; }
    uint32_t GetConnectionTimeoutMs() const { return m_uTimeoutMs; }
    // Messages waiting to be polled.
    size_t GetPendingCount() const { return m_kInbox.size(); }

private:
    friend class Hub;
    void Post(NetSessionMessage message) { m_kInbox.push_back(std::move(message)); }
    void PostData(int32_t sender, const uint8_t* data, size_t size);

    std::shared_ptr<Hub> m_pHub;
    std::deque<NetSessionMessage> m_kInbox;
    std::string m_sName;
    uint32_t m_uTimeoutMs = 0;
    // 0 outside a session.
    int32_t m_iMemberId = 0;
    bool m_bHost = false;
};
} // namespace Gnar
