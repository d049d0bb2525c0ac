// The projectile: its launch, its countdown and hit in the step, its fx in the frames, its record.
#include "Src/Projectile/Projectile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Common/Logger.h"
#include "Common/Math/Quaternion.h"
#include "Common/Serialization/SerializationManager.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CharacterTypes.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/DungeonProps.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_FX.h"
#include "Src/Gfx/Fx.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/World.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Navigation/LockstepStep.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Net/NetSyncCrcs.h"

namespace Gnar
{
namespace
{
// World units: far above any dungeon's ceiling.
constexpr float kMaxTargetHeight = 1.0e6f;

// Gives null when the host has no graphics world. Callers test for that, so the simulation runs
// the same with or without effects.
Gfx::CFxManager* FxManagerOf(ISessionHost& host)
{
    Gfx::CWorld* world = host.GetGraphicsWorld();
    return world ? world->GetFxManager() : nullptr;
}

// Truncated toward zero; a time no int32 holds (a damaged save) counts 0.
int32_t TruncatedSeconds(float seconds)
{
    // The bound is the largest float below 2^31. NaN fails the comparison and gives 0 as well; 3.9
    // gives 3.
    return std::fabs(seconds) < 2147483520.0f ? static_cast<int32_t>(seconds) : 0;
}

float ToWorld(int64_t value)
{
    return static_cast<float>(value) / Common::FixedVector3::kUnitsPerWorldUnit;
}
} // namespace

CProjectile::CProjectile(CActorSession& session) : m_session(session) {}

CProjectile::~CProjectile() = default;

CProjectile* CProjectile::MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t)
{
    return CActorSession::MakeForReadOwner<CProjectile>(manager);
}

CActorCharacter* CProjectile::Source() const
{
    // Id 0 means no source, as for a trap's projectile. The character is looked up by id at each
    // use rather than kept as a pointer, because it may vanish during the flight; callers must
    // expect null.
    return m_uSource ? m_session.GetCharacterById(m_uSource) : nullptr;
}

CActorCharacter* CProjectile::TargetCharacter() const
{
    return m_uTargetCharacter ? m_session.GetCharacterById(m_uTargetCharacter) : nullptr;
}

void CProjectile::InitFromCharacter(uint16_t source, int32_t fxId, uint16_t target, int32_t speed,
                                    int32_t damage, const CDataSheet_FX* impactFx, bool critical,
                                    float targetHeight, bool targetIsProp)
{
    // Each launch switches the script notice off, so SetNotify has to be called after the Init
    // call, not before it.
    m_bNotify = false;
    m_uSource = source;
    // One of the two target ids takes the target and the other becomes 0. CheckHit, Impact and
    // Update later tell a character target from a prop by which id is set.
    m_uTargetProp = targetIsProp ? target : 0;
    m_uTargetCharacter = targetIsProp ? 0 : target;
    const CActorCharacter* shooter = Source();
    const Common::FixedVector3 start = shooter ? shooter->GetPosition() : Common::FixedVector3{};
    Common::FixedVector3 aim;
    if (!targetIsProp)
    {
        const CActorCharacter* victim = TargetCharacter();
        aim = victim ? victim->GetPosition() : Common::FixedVector3{};
    }
    else if (shooter)
    {
        // A prop id is looked up within the shooter's current dungeon, so without a shooter the
        // aim stays at its default value.
        const CActorDungeon* dungeon = m_session.GetDungeon(shooter->GetCurrentDungeon());
        const CDungeonProps* prop = dungeon ? dungeon->GetProp(target) : nullptr;
        const CNavMap* grid = dungeon ? dungeon->GetGrid() : nullptr;
        // The cell index is checked against the grid before the cell pointer is dereferenced.
        if (prop && grid && prop->GetCell() >= 0 && prop->GetCell() < grid->GetCellCount())
            aim = grid->GetCellPosition(*grid->GetCell(prop->GetCell()));
    }
    Launch(fxId, speed, damage, impactFx, critical, targetHeight, start, aim);
}

void CProjectile::InitFromTrap(uint16_t target, int32_t fxId, int32_t speed, int32_t damage,
                               const CDataSheet_FX* impactFx, bool critical, float targetHeight,
                               const Common::FixedVector3& start)
{
    m_bNotify = false;
    // A trap has no character behind it: source 0 makes Source() null, so the attack is delivered
    // without an attacker and no hit sound is played.
    m_uSource = 0;
    m_uTargetCharacter = target;
    m_uTargetProp = 0;
    const CActorCharacter* victim = TargetCharacter();
    Launch(fxId, speed, damage, impactFx, critical, targetHeight, start,
           victim ? victim->GetPosition() : Common::FixedVector3{});
}

// Both Init methods end here, after setting the source and target ids. The flight time is fixed
// from the two positions at this moment; a target that moves later changes where the effect flies
// but not when the hit falls.
void CProjectile::Launch(int32_t fxId, int32_t speed, int32_t damage, const CDataSheet_FX* impactFx,
                         bool critical, float targetHeight, const Common::FixedVector3& start,
                         const Common::FixedVector3& target)
{
    if (Gfx::CFxManager* manager = FxManagerOf(m_session.GetHost()))
        if (Gfx::CFx* fx = manager->GetFx(fxId))
            fx->m_desc.m_bPersistent = true;
    m_iFxId = fxId;
    m_targetPosition = target;
    m_iSpeed = speed;
    m_iDamage = damage;
    m_bCritical = critical;
    // Heights far beyond any dungeon, or not a number, from a script would overflow the
    // fixed-point sums of the flight.
    targetHeight =
        std::isnan(targetHeight) ? 0.0f : std::clamp(targetHeight, -kMaxTargetHeight, kMaxTargetHeight);
    m_fTargetHeight = targetHeight;
    m_pImpactFx = impactFx;
    // Only x and y of the target's position are kept; its height is replaced by the requested one
    // before the distance is measured.
    m_targetPosition.z = Common::FixedVector3::FromWorld(targetHeight);
    const float dx = ToWorld(m_targetPosition.x - start.x);
    const float dy = ToWorld(m_targetPosition.y - start.y);
    const float dz = ToWorld(m_targetPosition.z - start.z);
    // World units divided by units per second, plus a tenth of a second. With offsets 3, 4 and 0
    // the distance is 5, and at speed 10 the flight lasts 0.5 + 0.1 = 0.6 seconds.
    m_fRemainingTime = std::sqrt(dx * dx + dy * dy + dz * dz) / static_cast<float>(speed) + 0.1f;
    LogMessage(LOG_POS, "Step %d: New Projectile from character %d (StartPosition:%f, %f)", GetLockstepStep(),
               static_cast<int>(m_uSource), static_cast<double>(ToWorld(start.x)),
               static_cast<double>(ToWorld(start.y)));
}

void CProjectile::RemoveFlyingFx()
{
    if (Gfx::CFxManager* manager = FxManagerOf(m_session.GetHost()))
        manager->RemoveFxById(m_iFxId, kFadeSeconds);
    // Id 0 stands for no flying effect, and Update returns early on it.
    m_iFxId = 0;
}

// Runs in the simulation step and decides the hit by the countdown alone; the position of the
// flying effect plays no part. After false the projectile has ended and its flying effect has been
// told to fade.
bool CProjectile::CheckHit(float stepMs)
{
    m_session.Trace("Projectile::CheckHit", m_uTargetCharacter);
    // The sums are taken before the countdown, so the step in which the projectile ends still
    // contributes, with the time it had on entry. Moving this below the subtraction would change
    // the checksum.
    AddToSyncChecksum(m_session.GetSums());
    CActorCharacter* target = TargetCharacter();
    // A target that has just teleported escapes: the projectile ends with no damage, impact effect
    // or sound.
    if (target && target->HasStatus(ECharacterStatus::FreshlyTeleported))
    {
        RemoveFlyingFx();
        return false;
    }
    // The step is in milliseconds and the remaining time in seconds: a 100 ms step takes 0.1 off.
    m_fRemainingTime -= stepMs * 0.001f;
    if (m_fRemainingTime > 0.0f)
        return true;
    CActorCharacter* source = Source();
    // Zero damage skips the attack, the notice and the prop hit, but Impact below still shows the
    // effect and plays the sound.
    if (m_iDamage != 0)
    {
        // For a character that is missing or gone, the prop branch doesn't apply either, since its
        // prop id is 0, so nothing is damaged.
        if (target && !target->IsGone())
        {
            LogMessage(LOG_POS, "Step %d: Projectile from %d deals damage to %d", GetLockstepStep(),
                       static_cast<int>(m_uSource), static_cast<int>(m_uTargetCharacter));
            if (CCombatStats* stats = target->GetCombatStats())
                stats->ReceiveAttack(kPhysicalDamage, m_iDamage, m_bCritical, source);
            if (m_bNotify)
            {
                // The notice passes the effect id to the script, so it has to go out before
                // Impact, which ends in RemoveFlyingFx and sets the id to 0.
                TLuaParams<int32_t, int32_t> params(m_iFxId, m_uTargetCharacter);
                m_session.GetHost().CallScript(kHitNotice, &params);
            }
        }
        else if (m_uTargetProp && source)
        {
            // The prop is found through the source's dungeon at the time of the hit, so a source
            // that no longer exists means no hit on the prop.
            const CActorDungeon* dungeon = m_session.GetDungeon(source->GetCurrentDungeon());
            if (CDungeonProps* prop = dungeon ? dungeon->GetProp(m_uTargetProp) : nullptr)
                prop->Hit(m_iDamage, m_uSource);
            source->PlayHitSound(m_bCritical, true);
        }
    }
    Impact(target);
    return false;
}

void CProjectile::Impact(CActorCharacter* target)
{
    const CActorCharacter* source = Source();
    Gfx::CFxManager* manager = FxManagerOf(m_session.GetHost());
    if (m_pImpactFx && manager)
    {
        Gfx::CFxDesc desc;
        // A character with a render object gets the effect attached to its bone. One without a
        // render object gets no impact effect, because the second branch requires that there is no
        // target character at all.
        if (target && target->GetRenderObject())
        {
            desc.m_bAttach = true;
            std::snprintf(desc.m_szBoneName, sizeof(desc.m_szBoneName), "%s", kImpactBone);
            Gfx::AddFx(m_pImpactFx->File.Get(), manager, target->GetRenderObject(), desc);
        }
        else if (!target && m_uTargetCharacter == 0 && source)
        {
            // A prop or a place: a unit's projectile whose unit is gone has nothing to hit.
            const CActorDungeon* dungeon = m_session.GetDungeon(source->GetCurrentDungeon());
            desc.m_iOctree = dungeon ? dungeon->GetOctreeIndex() : -1;
            // The aim point is converted from fixed point to world units, as there is no object to
            // attach to.
            desc.m_offset = m_targetPosition.ToVector3();
            Gfx::AddFx(m_pImpactFx->File.Get(), manager, nullptr, desc);
        }
    }
    if (source)
        source->PlayHitSound(m_bCritical, true);
    RemoveFlyingFx();
}

// Moves and turns the effect once per frame. It may rewrite m_targetPosition at frame rate because
// neither the countdown nor the checksum uses that field. Without a manager, an effect or its
// object there is nothing to move.
void CProjectile::Update(float frameMs)
{
    m_session.Trace("Projectile::Update", frameMs);
    Gfx::CFxManager* manager = FxManagerOf(m_session.GetHost());
    Gfx::CFx* fx = manager && m_iFxId ? manager->GetFx(m_iFxId) : nullptr;
    if (!fx || !fx->m_pObject)
        return;
    if (m_uTargetCharacter)
    {
        // Following the character's present position makes the effect home in on a moving target;
        // a prop keeps the aim point set at launch.
        if (const CActorCharacter* target = TargetCharacter())
            m_targetPosition = target->GetPosition();
        else
        {
            LogMessage(LOG_POS, "Character %d has been zombied, remove projectile",
                       static_cast<int>(m_uTargetCharacter));
            RemoveFlyingFx();
            return;
        }
    }
    Common::FixedVector3 position = fx->GetLink().GetPosition();
    // An effect at exactly x 0 and y 0 isn't moved in this frame.
    if (position.x == 0 && position.y == 0)
        return;
    // The position copied from the character brings its own height along, so the launch height is
    // put back each frame.
    m_targetPosition.z = Common::FixedVector3::FromWorld(m_fTargetHeight);
    const Common::Vector3 d = m_targetPosition.Subtract(position).ToVector3();
    const float length = d.Length();
    // The direction is divided by this length below, so an effect already at its target returns
    // first.
    if (length <= 0.0f)
        return;
    // Held to the distance left, so the effect never overshoots. At speed 20 a 16 ms frame moves
    // it 0.32 units, or 0.2 if only 0.2 remain.
    const float step = std::fmin(frameMs * 0.001f * static_cast<float>(m_iSpeed), length);
    position = position.Add({Common::FixedVector3::FromWorld(d.x / length * step),
                             Common::FixedVector3::FromWorld(d.y / length * step),
                             Common::FixedVector3::FromWorld(d.z / length * step)});
    // The first axis points against the flight, the second is world up crossed with it, and the
    // third completes the right angles. In a vertical flight the cross product is zero, so the old
    // rotation stays.
    const Common::Vector3 back{-d.x / length, -d.y / length, -d.z / length};
    Common::Vector3 side = Common::Vector3{0.0f, 0.0f, 1.0f}.Cross(back);
    if (side.Normalize() > 0.0f)
        fx->GetLink().SetRotation(Common::Quaternion::FromAxes(back, side, back.Cross(side)));
    fx->GetLink().SetPosition(position);
}

void CProjectile::AddToSyncChecksum(NetSyncCrcs& sums) const
{
    // Unsigned terms let the sum wrap without signed overflow. Speed 20, a critical hit, 1.6
    // seconds left and damage 50 give 20 + 1 + 1 + 50 = 72.
    const uint32_t term = static_cast<uint32_t>(m_iSpeed) + (m_bCritical ? 1u : 0u) +
                          static_cast<uint32_t>(TruncatedSeconds(m_fRemainingTime)) +
                          static_cast<uint32_t>(m_iDamage);
    sums.Add(NetSyncCrcs::SYNC_PROJECTILES, static_cast<int32_t>(term));
}

// The same calls read and write, so their order is the record's layout; moving one makes existing
// records unreadable. The impact effect goes by sheet name, since a pointer means nothing in
// another run.
void CProjectile::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeInteger(&m_iFxId);
    s.SerializeInt16(&m_uSource);
    s.SerializeInt16(&m_uTargetCharacter);
    s.SerializeInt16(&m_uTargetProp);
    s.SerializeFixedVec3(&m_targetPosition);
    s.SerializeInteger(&m_iSpeed);
    s.SerializeInteger(&m_iDamage);
    s.SerializeBool(&m_bCritical);
    s.SerializeFloat(&m_fRemainingTime);
    s.SerializeFloat(&m_fTargetHeight);
    s.SerializeBool(&m_bNotify);
    // The impact fx's sheet name, zeros after its terminator; a name without one fails the read.
    char name[kSavedFxNameSize] = {};
    // Filled only when writing; when reading, the buffer stays zeroed until SerializeName puts the
    // stored name into it.
    if (!s.IsReading() && m_pImpactFx)
        std::snprintf(name, sizeof(name), "%s", m_pImpactFx->GetName());
    s.SerializeName(name, kSavedFxNameSize);
    // A failed read leaves the impact effect as it was instead of looking up a damaged name.
    if (!s.IsReading() || s.HasFailed())
        return;
    // An empty name is how a projectile without an impact effect is stored, so it becomes null
    // without a lookup.
    m_pImpactFx = name[0] ? GetSheet<CDataSheet_FX>(m_session.GetHost().GetSheets(), name) : nullptr;
}
} // namespace Gnar
