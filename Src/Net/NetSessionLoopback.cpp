// The in-process session: the hub's member list, the announcements of joins and leaves, and the
// routing of packets through the host.
#include "Src/Net/NetSessionLoopback.h"

#include <algorithm>
#include <vector>

namespace Gnar
{
// Carries a session between objects in one process: the hub keeps the host and the member list,
// and delivers a message by putting it straight into the receiver's inbox, from which Poll later
// takes it. Hosting or joining first leaves the old session, then has the hub number the member
// and post the announcements. Sends go through the hub, which routes them by whether the sender is
// the host. A member id above 0 means being in a session, so leaving must reach the hub before the
// id is cleared.
class CNetSessionLoopback::Hub
{
public:
    bool Open(CNetSessionLoopback& host, uint16_t port, const std::string& alias)
    {
        if (m_pHost)
            return false;
        // Set before Admit, because Created compares a member with m_pHost to fill the host flag.
        // The member list is empty at this point, so the host gets id 1.
        m_pHost = &host;
        m_uPort = port;
        m_sAlias = alias;
        m_bAdmissionOpen = true;
        Admit(host);
        return true;
    }

    // The joiner hears of every member, itself included, in member order; the others hear of it.
    void Admit(CNetSessionLoopback& joiner)
    {
        joiner.m_iMemberId = NextFreeMemberId();
        m_kMembers.push_back(&joiner);
        // NextFreeMemberId relies on id order. With members 1 and 3, a joiner takes id 2, is
        // appended at the end and is sorted in between them.
        std::sort(m_kMembers.begin(), m_kMembers.end(),
                  [](const CNetSessionLoopback* a, const CNetSessionLoopback* b)
                  { return a->m_iMemberId < b->m_iMemberId; });
        for (CNetSessionLoopback* member : m_kMembers)
        {
            joiner.Post(Created(*member));
            if (member != &joiner)
                member->Post(Created(joiner));
        }
    }

    void SetAdmissionOpen(bool open) { m_bAdmissionOpen = open; }

    bool JoinByPort(CNetSessionLoopback& joiner, uint16_t port)
    {
        if (!m_pHost || !m_bAdmissionOpen || port != m_uPort)
            return false;
        Admit(joiner);
        return true;
    }

    bool JoinByAlias(CNetSessionLoopback& joiner, const std::string& alias)
    {
        if (!m_pHost || !m_bAdmissionOpen || m_sAlias.empty() || alias != m_sAlias)
            return false;
        Admit(joiner);
        return true;
    }

    // A peer that leaves is announced to those who stay; when the host leaves, the session
    // ends and every member hears of every member's end, its own included.
    void Leave(CNetSessionLoopback& leaver)
    {
        if (&leaver == m_pHost)
        {
            const std::vector<CNetSessionLoopback*> members = m_kMembers;
            m_kMembers.clear();
            m_pHost = nullptr;
            m_sAlias.clear();
            // The ids are gathered first because the loop below resets them as it goes. When host
            // 1 leaves members 2 and 3, member 3 must still be told of id 2 after member 2 was set
            // to 0.
            std::vector<int32_t> ids;
            for (const CNetSessionLoopback* member : members)
                ids.push_back(member->m_iMemberId);
            for (CNetSessionLoopback* member : members)
            {
                if (member == &leaver)
                    continue;
                for (const int32_t id : ids)
                    member->Post(Destroyed(id));
                // With id 0 the member counts as outside the session: its Send returns false and
                // its later Stop does not call Leave again.
                member->m_iMemberId = 0;
            }
            return;
        }
        m_kMembers.erase(std::remove(m_kMembers.begin(), m_kMembers.end(), &leaver), m_kMembers.end());
        for (CNetSessionLoopback* member : m_kMembers)
            member->Post(Destroyed(leaver.m_iMemberId));
    }

    void Route(CNetSessionLoopback& from, int32_t target, const uint8_t* data, size_t size)
    {
        const int32_t sender = from.m_iMemberId;
        if (&from == m_pHost)
        {
            for (CNetSessionLoopback* member : m_kMembers)
                if (member != &from && (target == kAllMembers || target == member->m_iMemberId))
                    member->PostData(sender, data, size);
            return;
        }
        // A peer reaches the host directly; everything else the host relays, a broadcast back
        // to the sender too.
        if (target == m_pHost->m_iMemberId)
        {
            m_pHost->PostData(sender, data, size);
            return;
        }
        // A target that matches no member is dropped silently; Send still returns true.
        for (CNetSessionLoopback* member : m_kMembers)
            if (target == kAllMembers || target == member->m_iMemberId)
                member->PostData(sender, data, size);
    }

    std::string FindName(int32_t memberId) const
    {
        for (const CNetSessionLoopback* member : m_kMembers)
            if (member->m_iMemberId == memberId)
                return member->m_sName;
        return std::string();
    }

private:
    // The lowest free id from 1.
    int32_t NextFreeMemberId() const
    {
        int32_t id = 1;
        // Finds the first gap in the sorted list. With ids 1, 2 and 4, id moves to 2, then 3, and
        // the loop stops at 4, so 3 is returned; without a gap the result is one past the last id.
        for (const CNetSessionLoopback* member : m_kMembers)
        {
            if (member->m_iMemberId > id)
                break;
            id = member->m_iMemberId + 1;
        }
        return id;
    }

    NetSessionMessage Created(const CNetSessionLoopback& member) const
    {
        NetSessionMessage message;
        message.m_eType = NetSessionMessage::EType::MemberCreated;
        message.m_iMemberId = member.m_iMemberId;
        message.m_bIsHost = &member == m_pHost;
        message.m_sName = member.m_sName;
        return message;
    }

    static NetSessionMessage Destroyed(int32_t memberId)
    {
        NetSessionMessage message;
        message.m_eType = NetSessionMessage::EType::MemberDestroyed;
        message.m_iMemberId = memberId;
        return message;
    }

    CNetSessionLoopback* m_pHost = nullptr;
    // Joiners are refused while it is clear.
    bool m_bAdmissionOpen = true;
    uint16_t m_uPort = 0;
    std::string m_sAlias;
    // In member id order.
    std::vector<CNetSessionLoopback*> m_kMembers;
};

std::shared_ptr<CNetSessionLoopback::Hub> CNetSessionLoopback::CreateHub()
{
    return std::make_shared<Hub>();
}

CNetSessionLoopback::CNetSessionLoopback(std::shared_ptr<Hub> hub) : m_pHub(std::move(hub)) {}

CNetSessionLoopback::~CNetSessionLoopback()
{
    // The hub holds plain pointers to its members, so this one must come off the list before it is
    // destroyed.
    Stop();
}

bool CNetSessionLoopback::Poll(NetSessionMessage& message)
{
    // Stop does not empty the inbox, so messages from an ended session can still be polled. This
    // is how a peer learns that the host has left.
    if (m_kInbox.empty())
        return false;
    message = std::move(m_kInbox.front());
    m_kInbox.pop_front();
    return true;
}

void CNetSessionLoopback::PostData(int32_t sender, const uint8_t* data, size_t size)
{
    NetSessionMessage message;
    message.m_eType = NetSessionMessage::EType::SessionData;
    message.m_iMemberId = sender;
    if (data && size > 0)
        message.m_kData.assign(data, data + size);
    Post(std::move(message));
}

bool CNetSessionLoopback::Send(int32_t target, const uint8_t* data, size_t size, bool localCopy)
{
    if (!m_pHub || m_iMemberId <= 0)
        return false;
    if (localCopy && (target == m_iMemberId || target == kAllMembers))
    {
        PostData(m_iMemberId, data, size);
        // A packet to all goes on to the hub. When the sender is a peer, the hub's relay reaches
        // it as well, so it then holds two copies.
        if (target == m_iMemberId)
            return true;
    }
    m_pHub->Route(*this, target, data, size);
    return true;
}

void CNetSessionLoopback::SetAdmissionOpen(bool open)
{
    // The flag belongs to the shared hub, so a peer's call must not change it.
    if (m_pHub && m_bHost)
        m_pHub->SetAdmissionOpen(open);
}

std::string CNetSessionLoopback::GetMemberName(int32_t memberId) const
{
    return m_pHub && m_iMemberId > 0 ? m_pHub->FindName(memberId) : std::string();
}

void CNetSessionLoopback::Stop()
{
    if (m_pHub && m_iMemberId > 0)
        m_pHub->Leave(*this);
    m_iMemberId = 0;
    m_bHost = false;
}

bool CNetSessionLoopback::Host(uint16_t localPort)
{
    return HostWithAlias(localPort, std::string(), std::string(), 0);
}

bool CNetSessionLoopback::Join(uint16_t, const std::string&, uint16_t hostPort)
{
    // The old session is left even if the join then fails. If this member was the hub's host,
    // leaving ends that session and the join is refused.
    Stop();
    return m_pHub && m_pHub->JoinByPort(*this, hostPort);
}

bool CNetSessionLoopback::HostWithAlias(uint16_t localPort, const std::string& alias, const std::string&,
                                        uint16_t)
{
    Stop();
    if (!m_pHub)
        return false;
    m_bHost = m_pHub->Open(*this, localPort, alias);
    return m_bHost;
}

bool CNetSessionLoopback::JoinByAlias(uint16_t, const std::string& alias, const std::string&, uint16_t)
{
    Stop();
    return m_pHub && m_pHub->JoinByAlias(*this, alias);
}
} // namespace Gnar
