// CProjectile: a missile in flight from a character to a character or a prop, or from a trap to
// a character. Its hit is decided by the flight time computed once at launch and counted down
// in the lockstep step, so every peer resolves it in the same step; the flying fx only follows
// it in the frames.
#pragma once

#include <cstdint>

#include "Common/Math/FixedVector3.h"

namespace ZorRenderer
{
class Serializer;
class SerializationManager;
} // namespace ZorRenderer

namespace Gnar
{
class CActorCharacter;
class CActorSession;
class CDataSheet_FX;
struct NetSyncCrcs;

class CProjectile
{
public:
    static constexpr int kSavedFxNameSize = 64;
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr int32_t kPhysicalDamage = 1;
    static constexpr const char* kHitNotice = "DeliverNoticeProjectileHit";
    static constexpr const char* kImpactBone = "pelvis";

    explicit CProjectile(CActorSession& session);
    virtual ~CProjectile();
    CProjectile(const CProjectile&) = delete;
    CProjectile& operator=(const CProjectile&) = delete;
    // A projectile of the read run's world.
    static CProjectile* MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t classId);

    // Fired by a character at a character, or at a prop of its current dungeon.
    void InitFromCharacter(uint16_t source, int32_t fxId, uint16_t target, int32_t speed, int32_t damage,
                           const CDataSheet_FX* impactFx, bool critical, float targetHeight,
                           bool targetIsProp);
    // Fired by a trap from a start position at a character.
    void InitFromTrap(uint16_t target, int32_t fxId, int32_t speed, int32_t damage,
                      const CDataSheet_FX* impactFx, bool critical, float targetHeight,
                      const Common::FixedVector3& start);
    void Launch(int32_t fxId, int32_t speed, int32_t damage, const CDataSheet_FX* impactFx, bool critical,
                float targetHeight, const Common::FixedVector3& start, const Common::FixedVector3& target);
    // One simulation step: true while it flies, false once it has ended.
    bool CheckHit(float stepMs);
    // Per frame: the flying fx goes toward the target. Nothing the rules read.
    void Update(float frameMs);
    // speed + critical + the remaining time truncated + damage to "Projectiles" and to "Crc".
    void AddToSyncChecksum(NetSyncCrcs& sums) const;
    void Serialize(ZorRenderer::Serializer s);

    void SetNotify(bool notify) { m_bNotify = notify; }
    int32_t GetFxId() const { return m_iFxId; }
    uint16_t GetSource() const { return m_uSource; }
    uint16_t GetTargetCharacter() const { return m_uTargetCharacter; }
    uint16_t GetTargetProp() const { return m_uTargetProp; }
    const Common::FixedVector3& GetTargetPosition() const { return m_targetPosition; }
    int32_t GetSpeed() const { return m_iSpeed; }
    int32_t GetDamage() const { return m_iDamage; }
    bool IsCritical() const { return m_bCritical; }
    float GetRemainingTime() const { return m_fRemainingTime; }
    float GetTargetHeight() const { return m_fTargetHeight; }
    const CDataSheet_FX* GetImpactFx() const { return m_pImpactFx; }
    bool IsNotify() const { return m_bNotify; }

private:
    CActorCharacter* Source() const;
    CActorCharacter* TargetCharacter() const;
    void Impact(CActorCharacter* target);
    void RemoveFlyingFx();

    CActorSession& m_session;
    // The fields, in the order of the projectile's record.
    int32_t m_iFxId = 0;
    uint16_t m_uSource = 0;
    uint16_t m_uTargetCharacter = 0;
    uint16_t m_uTargetProp = 0;
    Common::FixedVector3 m_targetPosition;
    int32_t m_iSpeed = 0;
    int32_t m_iDamage = 0;
    bool m_bCritical = false;
    float m_fRemainingTime = 0.0f;
    float m_fTargetHeight = 0.0f;
    const CDataSheet_FX* m_pImpactFx = nullptr;
    bool m_bNotify = false;
};
} // namespace Gnar
