// The squad: its ids, members and sums.
#include "Src/Actors/Squad/ActorSquad.h"

#include "Common/Serialization/SerializationManager.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Net/NetSyncCrcs.h"

namespace Gnar
{
CActorSquad::CActorSquad(CActorSession& session) : m_session(session) {}

CActorSquad::~CActorSquad() = default;

void CActorSquad::Init(int8_t dungeon, uint16_t id, int32_t slot, int32_t argument)
{
    m_iDungeon = dungeon;
    m_uId = id;
    m_iSlot = slot;
    m_iArgument = argument;
}

void CActorSquad::Update(float)
{
    m_session.Trace("Squad::Update", m_uId);
    AddSyncValues(m_session.GetSums());
}

void CActorSquad::UpdateCooldowns(float frameMs)
{
    m_session.Trace("Squad::UpdateCooldowns", frameMs);
}

void CActorSquad::AddSyncValues(NetSyncCrcs& sums) const
{
    uint32_t total = static_cast<uint32_t>(m_uId) + static_cast<uint8_t>(m_iDungeon) + m_uLeader +
                     static_cast<uint32_t>(m_aMembers.Count());
    for (const uint16_t member : m_aMembers)
        total += member;
    sums.Add(NetSyncCrcs::SYNC_SQUAD, static_cast<int32_t>(total));
}

bool CActorSquad::AddMember(uint16_t id)
{
    if (m_aMembers.Count() >= kMaxMembers)
        return false;
    m_aMembers.Add(id);
    return true;
}

void CActorSquad::RemoveMember(uint16_t id)
{
    if (m_uLeader == id)
    {
        m_uLeader = 0;
        return;
    }
    const int position = m_aMembers.Find(id);
    if (position >= 0)
        m_aMembers.RemoveAt(position);
}

CActorSquad* CActorSquad::MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t)
{
    return CActorSession::MakeForReadOwner<CActorSquad>(manager);
}

void CActorSquad::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeInt16(&m_uId);
    s.SerializeInteger(&m_iSlot);
    s.SerializeByte(&m_iDungeon);
    s.SerializeInteger(&m_iArgument);
    s.SerializeInt16(&m_uLeader);
    s.SerializeArray(m_aMembers);
    if (s.IsReading() && !s.HasFailed() && m_aMembers.Count() > kMaxMembers)
        s.Fail("a squad has more members than it holds");
}
} // namespace Gnar
