// The saved combat state of a unit: the owner's id, damage and damage taken, attack values, the
// last attacker, the skills by sheet name in 48-byte fields, the cooldowns by skill position,
// the over-time timer, the bags and the aggro list. A read checks every count, position and bag.
#include <cstdio>

#include "Common/Logger.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CharacterSkill.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"

namespace Gnar
{
namespace
{
constexpr int32_t kSkillNameSize = 48;
// More skills and cooldowns than any unit holds: a count past it is a damaged save.
constexpr int32_t kMaxSavedSkills = 256;
constexpr int32_t kMaxSavedCooldowns = 1024;
// Seconds a unit's timers may hold: finite, not negative, and far within what an int32 holds.
constexpr float kMaxSeconds = 1.0e6f;

bool IsSecondCount(float seconds)
{
    return seconds >= 0.0f && seconds <= kMaxSeconds; // false for NaN as well
}
} // namespace

void CDOTInfo::Serialize(ZorRenderer::Serializer s)
{
    int32_t unused = 0;
    s.SerializeInteger(&unused);
    s.SerializeInteger(&m_iDamage);
    uint8_t flag = m_bRemoveAfterTick ? 1 : 0;
    s.SerializeByte(&flag);
    uint8_t filler[3] = {};
    for (uint8_t& byte : filler)
        s.SerializeByte(&byte);
    if (s.IsReading())
    {
        m_iUnused = 0;
        m_bRemoveAfterTick = flag != 0;
    }
}

CCombatStats* CCombatStats::MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t)
{
    return CActorSession::MakeForReadOwner<CCombatStats>(manager);
}

bool CCombatStats::BindReadOwner(CActorCharacter& owner)
{
    if (owner.GetId() != m_uReadOwnerId)
        return false;
    m_pOwner = &owner;
    return true;
}

void CCombatStats::Serialize(ZorRenderer::Serializer s)
{
    uint16_t owner = m_pOwner ? m_pOwner->GetId() : 0;
    s.SerializeInt16(&owner);
    if (s.IsReading() && !s.HasFailed())
    {
        // A record read into a unit's own statistics must be the unit's; a made one binds later.
        if (m_pOwner && owner != m_pOwner->GetId())
        {
            s.Fail("a unit's combat statistics name another unit");
            return;
        }
        m_uReadOwnerId = owner;
    }
    for (int32_t& damage : m_aiDamage)
        s.SerializeInteger(&damage);
    for (int32_t& taken : m_aiDamageTaken)
        s.SerializeInteger(&taken);
    s.SerializeFloat(&m_fAttackInterval);
    s.SerializeInteger(&m_iAttackRange);
    s.SerializeInt16(&m_uLastAttackerId);
    s.SerializeByte(&m_uLastAttackerDungeon);
    SerializeSkills(s);
    if (s.HasFailed())
        return;
    s.SerializeFloat(&m_fOverTimeTimer);
    // The sum truncates these to integers: a read value must fit.
    if (s.IsReading() && !s.HasFailed() &&
        (!IsSecondCount(m_fOverTimeTimer) || !IsSecondCount(m_fAttackInterval)))
    {
        s.Fail("a unit's over-time timer or attack interval is out of range");
        return;
    }
    SerializeBags(s);
    s.SerializeArray(m_aAggro);
}

void CCombatStats::SerializeSkills(ZorRenderer::Serializer& s)
{
    int32_t count = m_aSkills.Count();
    s.SerializeInteger(&count);
    if (s.HasFailed())
        return;
    if (s.IsReading() && (count < 0 || count > kMaxSavedSkills))
    {
        s.Fail("a unit's skill count is out of range");
        return;
    }
    // The position each saved skill has after the read (-1: its sheet is gone).
    Common::TArray<int32_t> kept;
    for (int32_t i = 0; i < count; ++i)
    {
        char name[kSkillNameSize] = {};
        if (!s.IsReading())
        {
            const char* sheetName = m_aSkills[i]->GetSheet()->GetName();
            std::snprintf(name, sizeof(name), "%s", sheetName ? sheetName : "");
        }
        s.SerializeChars(name, kSkillNameSize);
        if (s.HasFailed())
            return;
        if (!s.IsReading())
        {
            kept.Add(i);
            continue;
        }
        name[kSkillNameSize - 1] = '\0';
        const auto* sheet = GetSheet<CDataSheet_Skill>(m_session.GetHost().GetSheets(), name);
        if (!sheet)
        {
            LogMessage(LOG_POS, "Character %d: skill %s no longer exists, dropped with its cooldowns",
                       m_uReadOwnerId, name);
            kept.Add(-1);
            continue;
        }
        auto* skill = new CCharacterSkill(sheet);
        skill->SetSerial(m_uNextSerial++);
        kept.Add(m_aSkills.Count());
        m_aSkills.Add(skill);
    }
    SerializeCooldowns(s, kept);
}

void CCombatStats::SerializeCooldowns(ZorRenderer::Serializer& s, const Common::TArray<int32_t>& kept)
{
    int32_t count = m_aCooldowns.Count();
    s.SerializeInteger(&count);
    if (s.HasFailed())
        return;
    if (s.IsReading() && (count < 0 || count > kMaxSavedCooldowns))
    {
        s.Fail("a unit's cooldown count is out of range");
        return;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        SCooldown entry = s.IsReading() ? SCooldown{} : m_aCooldowns[i];
        int32_t position = s.IsReading() ? -1 : m_aSkills.Find(entry.m_pSkill);
        s.SerializeFloat(&entry.m_fElapsed);
        s.SerializeInteger(&position);
        if (!s.IsReading() || s.HasFailed())
            continue;
        if (!IsSecondCount(entry.m_fElapsed))
        {
            s.Fail("a unit's cooldown time is out of range");
            return;
        }
        if (position < 0 || position >= kept.Count())
        {
            s.Fail("a unit's cooldown names no skill of the unit");
            return;
        }
        // A cooldown of a dropped skill goes with it. A skill with a running cooldown is cooling
        // down again, so that a read game goes on as the saved one did.
        if (kept[position] < 0)
            continue;
        entry.m_pSkill = m_aSkills[kept[position]];
        entry.m_pSkill->SetCoolingDown(true);
        m_aCooldowns.Add(entry);
    }
}

void CCombatStats::SerializeBags(ZorRenderer::Serializer& s)
{
    s.Serialize(m_kHitMods);
    s.Serialize(m_kCritMods);
    s.Serialize(m_kSpeedMods);
    s.Serialize(m_kHealDOTs);
    for (int32_t type = 0; type < kDamageTypes; ++type)
    {
        s.Serialize(m_akDamageMods[type]);
        s.Serialize(m_akResistanceMods[type]);
        s.Serialize(m_akDamageDOTs[type]);
    }
    if (!s.IsReading() || s.HasFailed())
        return;
    // A bag that scripts add to has at least the slots it was set up with.
    bool whole = m_kHitMods.Capacity() >= kBagCapacity && m_kCritMods.Capacity() >= kBagCapacity &&
                 m_kSpeedMods.Capacity() >= kBagCapacity && m_kHealDOTs.Capacity() >= kBagCapacity;
    for (int32_t type = 0; type < kDamageTypes; ++type)
        whole = whole && m_akDamageMods[type].Capacity() >= kBagCapacity &&
                m_akResistanceMods[type].Capacity() >= kBagCapacity &&
                m_akDamageDOTs[type].Capacity() >= kBagCapacity;
    if (!whole)
        s.Fail("a unit's modifier bag has fewer slots than it is set up with");
}
} // namespace Gnar
