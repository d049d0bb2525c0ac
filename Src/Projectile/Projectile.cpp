// The projectile: its flight and its sums.
#include "Src/Projectile/Projectile.h"

#include "Common/Serialization/SerializationManager.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Net/NetSyncCrcs.h"

namespace Gnar
{
CProjectile::CProjectile(CActorSession& session, uint16_t target, int32_t steps)
    : m_session(session), m_uTarget(target), m_iStepsLeft(steps)
{
}

CProjectile::~CProjectile() = default;

bool CProjectile::CheckHit(float)
{
    m_session.Trace("Projectile::CheckHit", m_uTarget);
    if (m_iStepsLeft <= 0)
        return false;
    --m_iStepsLeft;
    ++m_iTravelled;
    AddSyncValues(m_session.GetSums());
    return true;
}

void CProjectile::Update(float frameMs)
{
    m_session.Trace("Projectile::Update", frameMs);
}

void CProjectile::AddSyncValues(NetSyncCrcs& sums) const
{
    sums.Add(NetSyncCrcs::SYNC_PROJECTILES, static_cast<int32_t>(m_uTarget + m_uKind + m_iTravelled));
}

CProjectile* CProjectile::MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t)
{
    CActorSession* session = CActorSession::GetReadOwner(manager);
    return session ? new CProjectile(*session, 0, 0) : nullptr;
}

void CProjectile::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeInt16(&m_uTarget);
    s.SerializeByte(&m_uKind);
    s.SerializeInteger(&m_iStepsLeft);
    s.SerializeInteger(&m_iTravelled);
}
} // namespace Gnar
