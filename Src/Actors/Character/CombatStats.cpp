// A unit's combat state: set-up, armour, weapon and level values, its skills and triggers, the
// per-step timers and its sum.
#include "Src/Actors/Character/CombatStats.h"

#include <algorithm>
#include <cstdio>

#include "Common/Assert.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_AvatarLevel.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Database/Sheets/DataSheet_DamageStats.h"
#include "Src/Database/Sheets/DataSheet_Difficulty.h"
#include "Src/Database/Sheets/DataSheet_Model.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"
#include "Src/Database/Sheets/DataSheet_Weapon.h"
#include "Src/Net/NetSyncCrcs.h"

namespace Gnar
{
namespace
{
constexpr int32_t kPhysical = 1;
constexpr int32_t kMaxResistance = 95;
constexpr int32_t kSkillNameSize = 128;
// More skills than any unit owns: a count past it is a damaged save.
constexpr int32_t kMaxSavedSkills = 256;

bool IsDamageType(int32_t type)
{
    return type >= 1 && type < CCombatStats::kDamageTypes;
}
} // namespace

CCombatStats::CCombatStats(CActorSession& session, CActorCharacter& owner)
    : m_session(session), m_pOwner(&owner)
{
}

void CCombatStats::Init(const CDataSheet_Character& sheet)
{
    m_pSheet = &sheet;
    m_uLastAttackerDungeon = kNoDungeon;
    m_uLastAttackerId = 0;
    std::fill(std::begin(m_aiDamage), std::end(m_aiDamage), 0);
    std::fill(std::begin(m_aiDamageTaken), std::end(m_aiDamageTaken), 100);
    m_iAttackRange = static_cast<int32_t>(sheet.Range);
    ApplyArmor(-1, m_pOwner->GetArmorLevel(), sheet);
}

int32_t CCombatStats::GetDifficultyBonus() const
{
    const CDataSheet_Difficulty* entry =
        m_pOwner->GetParentDungeon() == 0 ? m_pOwner->GetDifficulty() : nullptr;
    return entry ? entry->DamageBonus : 0;
}

void CCombatStats::ApplyArmor(int32_t oldLevel, int32_t newLevel, const CDataSheet_Character& sheet)
{
    if (oldLevel >= 0 && oldLevel < sheet.Armours.Count())
        if (const CDataSheet_Model* old = sheet.Armours.GetAt(oldLevel))
            for (int i = 0; i < old->Skills.Count(); ++i)
                RemoveSkill(old->Skills.GetAt(i));
    // The rules read the sheet's own entry: a profile's replacement changes only the model shown.
    const CDataSheet_Model* model =
        newLevel >= 0 && newLevel < sheet.Armours.Count() ? sheet.Armours.GetAt(newLevel) : nullptr;
    if (!model)
        return;
    const int32_t bonus = GetDifficultyBonus();
    for (int i = 0; i < model->DamageStats.Count(); ++i)
    {
        const CDataSheet_DamageStats* stat = model->DamageStats.GetAt(i);
        if (!stat || !IsDamageType(stat->Kind))
            continue;
        const int32_t resistance = std::min(stat->Value + stat->Value * bonus / 100, kMaxResistance);
        m_aiDamageTaken[stat->Kind] = 100 - resistance;
    }
    for (int i = 0; i < model->Skills.Count(); ++i)
        AddSkill(model->Skills.GetAt(i));
}

void CCombatStats::ApplyWeapon(const CDataSheet_Weapon* oldWeapon, const CDataSheet_Weapon* newWeapon)
{
    if (oldWeapon)
        for (int i = 0; i < oldWeapon->Skills.Count(); ++i)
            RemoveSkill(oldWeapon->Skills.GetAt(i));
    if (!newWeapon)
        return;
    m_fAttackInterval = newWeapon->AttackPeriod;
    m_iAttackRange = static_cast<int32_t>(newWeapon->Range);
    if (m_iAttackRange == 0 && m_pSheet)
        m_iAttackRange = static_cast<int32_t>(m_pSheet->Range);
    const int32_t bonus = GetDifficultyBonus();
    for (int i = 0; i < newWeapon->DamageStats.Count(); ++i)
    {
        const CDataSheet_DamageStats* stat = newWeapon->DamageStats.GetAt(i);
        if (!stat || stat->Kind != kPhysical)
            continue;
        m_aiDamage[kPhysical] = stat->Value + stat->Value * bonus / 100;
        break;
    }
    for (int i = 0; i < newWeapon->Skills.Count(); ++i)
        AddSkill(newWeapon->Skills.GetAt(i));
}

void CCombatStats::ApplyLevelStats()
{
    const CDataSheet_Config* config = m_session.GetConfig();
    const int32_t level = m_pOwner->GetLevel();
    if (!config || level < 0 || level >= config->AvatarLevels.Count())
        return;
    const CDataSheet_AvatarLevel* entry = config->AvatarLevels.GetAt(level);
    if (!entry)
        return;
    m_pOwner->GetData().m_iHealth = entry->Health;
    m_pOwner->GetData().m_iMaxHealth = entry->Health;
    for (int32_t type = 1; type < kDamageTypes; ++type)
    {
        m_aiDamage[type] = entry->Damage;
        m_aiDamageTaken[type] = 100 - std::min(entry->Armor, kMaxResistance);
    }
}

void CCombatStats::AddSkill(const CDataSheet_Skill* skill)
{
    if (!skill)
    {
        Common::ShowAssert("Pointer on Skill is NULL");
        return;
    }
    m_aSkills.Add({skill, false, 0.0f});
}

void CCombatStats::RemoveSkill(const CDataSheet_Skill* skill)
{
    for (int32_t i = 0; i < m_aSkills.Count(); ++i)
        if (m_aSkills[i].m_pSheet == skill)
        {
            RemoveSkillAt(i);
            return;
        }
}

void CCombatStats::RemoveSkillAt(int32_t index)
{
    m_aSkills.RemoveAt(index);
}

void CCombatStats::StartCooldown(int32_t skill)
{
    if (skill < 0 || skill >= m_aSkills.Count() || m_aSkills[skill].m_pSheet->Cooldown <= 0)
        return;
    m_aSkills[skill].m_bCoolingDown = true;
    m_aSkills[skill].m_fElapsed = 0.0f;
}

void CCombatStats::ApplyTriggeredSkills(int32_t trigger)
{
    // By index, the count read again: an applied skill may change the list.
    for (int32_t i = 0; i < m_aSkills.Count(); ++i)
    {
        const SSkill skill = m_aSkills[i];
        if (skill.m_pSheet->Trigger != trigger || skill.m_bCoolingDown)
            continue;
        uint16_t target = 0;
        if (skill.m_pSheet->OnSelf)
            target = m_pOwner->GetId();
        else if (m_uLastAttackerId != 0 && m_session.GetCharacterById(m_uLastAttackerId))
            target = m_uLastAttackerId;
        if (target == 0)
            continue;
        RecordApplied(trigger, skill.m_pSheet, target);
        StartCooldown(i);
    }
}

void CCombatStats::RecordApplied(int32_t trigger, const CDataSheet_Skill* skill, uint16_t target)
{
    if (m_aRaised.Count() >= kRaisedKept)
        m_aRaised.RemoveAt(0);
    m_aRaised.Add({trigger, skill, target});
}

void CCombatStats::Update(float stepMs)
{
    if (!m_pOwner->IsGone())
    {
        const float seconds = static_cast<float>(stepMs * 0.001);
        for (SSkill& skill : m_aSkills)
        {
            if (!skill.m_bCoolingDown)
                continue;
            skill.m_fElapsed += seconds;
            if (skill.m_fElapsed >= static_cast<float>(skill.m_pSheet->Cooldown))
                skill.m_bCoolingDown = false;
        }
        m_fOverTimeTimer += seconds;
        if (m_fOverTimeTimer >= 1.0f)
            m_fOverTimeTimer = 0.0f;
    }
    AddToSyncChecksum(m_session.GetSums());
}

int32_t CCombatStats::GetCooldownCount() const
{
    return static_cast<int32_t>(std::count_if(m_aSkills.begin(), m_aSkills.end(),
                                              [](const SSkill& skill) { return skill.m_bCoolingDown; }));
}

int32_t CCombatStats::GetSyncTerm() const
{
    uint32_t sum = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(m_uLastAttackerDungeon)));
    sum += static_cast<uint32_t>(static_cast<int32_t>(m_fOverTimeTimer * 100.0f));
    sum += m_uLastAttackerId;
    sum += static_cast<uint32_t>(static_cast<int32_t>(m_fAttackInterval));
    sum += static_cast<uint32_t>(m_iAttackRange);
    sum += static_cast<uint32_t>(m_aSkills.Count());
    sum += static_cast<uint32_t>(GetCooldownCount());
    return static_cast<int32_t>(sum);
}

void CCombatStats::AddToSyncChecksum(NetSyncCrcs& sums) const
{
    sums.Add(NetSyncCrcs::SYNC_COMBAT_STATS, GetSyncTerm());
}

int32_t CCombatStats::GetDamage(int32_t type) const
{
    return type >= 0 && type < kDamageTypes ? m_aiDamage[type] : 0;
}

int32_t CCombatStats::GetDamageTakenPercent(int32_t type) const
{
    return type >= 0 && type < kDamageTypes ? m_aiDamageTaken[type] : 0;
}
} // namespace Gnar

namespace Gnar
{
void CCombatStats::Serialize(ZorRenderer::Serializer& s)
{
    for (int32_t& damage : m_aiDamage)
        s.SerializeInteger(&damage);
    for (int32_t& taken : m_aiDamageTaken)
        s.SerializeInteger(&taken);
    s.SerializeFloat(&m_fAttackInterval);
    s.SerializeInteger(&m_iAttackRange);
    s.SerializeFloat(&m_fOverTimeTimer);
    s.SerializeInt16(&m_uLastAttackerId);
    s.SerializeByte(&m_uLastAttackerDungeon);
    int32_t count = m_aSkills.Count();
    s.SerializeInteger(&count);
    if (s.IsReading())
    {
        if (count < 0 || count > kMaxSavedSkills)
        {
            s.Fail("a unit's skill count is out of range");
            return;
        }
        m_aSkills.RemoveAll();
        for (int32_t i = 0; i < count; ++i)
            m_aSkills.Add({});
    }
    for (SSkill& skill : m_aSkills)
    {
        char name[kSkillNameSize] = {};
        if (!s.IsReading() && skill.m_pSheet->GetName())
            std::snprintf(name, sizeof(name), "%s", skill.m_pSheet->GetName());
        s.SerializeChars(name, kSkillNameSize);
        name[kSkillNameSize - 1] = '\0';
        s.SerializeBool(&skill.m_bCoolingDown);
        s.SerializeFloat(&skill.m_fElapsed);
        if (!s.IsReading() || s.HasFailed())
            continue;
        skill.m_pSheet = GetSheet<CDataSheet_Skill>(m_session.GetHost().GetSheets(), name);
        if (!skill.m_pSheet)
        {
            s.Fail("a unit's skill does not exist");
            return;
        }
    }
}
} // namespace Gnar
