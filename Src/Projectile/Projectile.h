// CProjectile: a projectile in flight. This small form flies for a given number of steps,
// adding its sums each step, and is spent after them; its targets and hits come with the
// projectile itself.
#pragma once

#include <cstdint>

namespace ZorRenderer
{
class Serializer;
class SerializationManager;
} // namespace ZorRenderer

namespace Gnar
{
class CActorSession;
struct NetSyncCrcs;

class CProjectile
{
public:
    CProjectile(CActorSession& session, uint16_t target, int32_t steps);
    virtual ~CProjectile();
    CProjectile(const CProjectile&) = delete;
    CProjectile& operator=(const CProjectile&) = delete;

    // One simulation step of flight; false once the projectile is spent.
    bool CheckHit(float stepMs);
    // Per frame: nothing the rules read.
    void Update(float frameMs);
    // Target id, kind byte and travelled steps to "Projectiles" and to "Crc".
    void AddSyncValues(NetSyncCrcs& sums) const;
    // The saved body: target, kind, steps left and travelled.
    void Serialize(ZorRenderer::Serializer s);
    // A projectile of the read run's world.
    static CProjectile* MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t classId);

    uint16_t GetTarget() const { return m_uTarget; }
    int32_t GetStepsLeft() const { return m_iStepsLeft; }

private:
    CActorSession& m_session;
    uint16_t m_uTarget = 0;
    uint8_t m_uKind = 0;
    int32_t m_iStepsLeft = 0;
    int32_t m_iTravelled = 0;
};
} // namespace Gnar
