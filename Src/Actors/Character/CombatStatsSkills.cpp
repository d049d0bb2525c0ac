// A unit's skills: adding and removing them, applying the skills of a trigger, casting by name,
// cooldowns, and ending the effects running on the unit. Applying a skill may run script code
// that adds or removes skills: every walk goes by index, reads the count again, and finds the
// skill it applied again by its serial.
#include <cstring>

#include "Common/Assert.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CharacterSkill.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Database/Sheets/DataSheet_FX.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"
#include "Src/Lua/LuaCoroutine.h"

namespace Gnar
{
namespace
{
constexpr const char* kPermanentNotPersonal = "A permanent skill must be personal...";
constexpr float kSkillFxFade = 0.5f;
} // namespace

// The new skill belongs to AddSkill from the call on, which deletes it if the unit already has one
// from this sheet.
void CCombatStats::AddSkillFromSheet(const CDataSheet_Skill* sheet)
{
    if (!sheet)
    {
        Common::ShowAssert("Pointer on Skill is NULL");
        return;
    }
    AddSkill(new CCharacterSkill(sheet));
}

// Takes ownership of the skill in every case. It is either kept in the list or deleted here, so
// the caller must not use the pointer afterwards. The list holds at most one skill per sheet.
void CCombatStats::AddSkill(CCharacterSkill* skill)
{
    if (!skill)
        return;
    const CDataSheet_Skill* sheet = skill->GetSheet();
    // A skill without a sheet counts as already owned. It is deleted below, and the rest of the
    // method can read the sheet without a check.
    bool owned = !sheet;
    for (const CCharacterSkill* held : m_aSkills)
        owned = owned || held->GetSheet() == sheet;
    if (owned)
    {
        delete skill;
        return;
    }
    if (sheet->Fx.Get())
        skill->SetFxId(m_pOwner->AddCharacterFx(sheet->Fx.Get()));
    // The serial must be set before any effect runs, because ApplyAndCool uses it to find the
    // skill again when script code has changed the list.
    skill->SetSerial(m_uNextSerial++);
    m_aSkills.Add(skill);
    if (sheet->Trigger != ESkillTrigger::Permanent)
        return;
    if (!sheet->OnSelf)
        Common::ShowAssert(kPermanentNotPersonal);
    // This stays the last step: the script it runs may remove this very skill, so the pointer must
    // not be read after the call. The owner is both source and target, even if the assert above
    // was shown.
    skill->ApplyEffect(m_session, m_pOwner->GetId(), *m_pOwner);
}

// Ends what the skill left on the unit before the skill itself goes. AddSkill lets in no skill
// without a sheet, so a null sheet matches nothing and is not dereferenced.
void CCombatStats::RemoveSkill(const CDataSheet_Skill* sheet)
{
    for (int32_t i = 0; i < m_aSkills.Count();)
    {
        CCharacterSkill* skill = m_aSkills[i];
        if (skill->GetSheet() != sheet)
        {
            ++i;
            continue;
        }
        if (skill->GetFxId() != 0)
        {
            m_pOwner->RemoveCharacterFx(skill->GetFxId(), kSkillFxFade);
            skill->SetFxId(0);
        }
        // The effect was started with the owner as source, so it is looked up the same way.
        // EndEffect only flags the coroutine and does not resume it here.
        if (sheet->Trigger == ESkillTrigger::Permanent)
            EndEffect(m_pOwner->GetId(), sheet->EffectFunction.Get());
        // The index is not advanced, since another skill may now stand at this position and still
        // has to be checked.
        RemoveSkillAt(i);
    }
}

// The position must be valid, as it is not checked here. Frees the skill, so pointers and
// references to it end with this call.
void CCombatStats::RemoveSkillAt(int32_t position)
{
    CCharacterSkill* skill = m_aSkills[position];
    m_aSkills.RemoveSwap(position);
    // Cooldown entries hold a bare pointer to their skill. They have to go before the delete, or
    // IsSkillCoolingDown would read freed memory.
    for (int32_t i = 0; i < m_aCooldowns.Count();)
    {
        if (m_aCooldowns[i].m_pSkill == skill)
            m_aCooldowns.RemoveAt(i);
        else
            ++i;
    }
    delete skill;
}

// Returns -1 when no held skill has the serial, which is how callers learn that a script removed
// it.
int32_t CCombatStats::FindSkillBySerial(uint32_t serial) const
{
    for (int32_t i = 0; i < m_aSkills.Count(); ++i)
        if (m_aSkills[i]->GetSerial() == serial)
            return i;
    return -1;
}

void CCombatStats::StartCooldown(int32_t position)
{
    if (position < 0 || position >= m_aSkills.Count())
    {
        Common::ShowAssert("index out of range");
        return;
    }
    CCharacterSkill* skill = m_aSkills[position];
    // Cooling is kept in two places, a flag on the skill and an entry in the list.
    // IsSkillCoolingDown looks at the list only.
    skill->SetCoolingDown(true);
    m_aCooldowns.Add({0.0f, skill});
}

void CCombatStats::StartCooldownOf(uint32_t serial)
{
    const int32_t position = FindSkillBySerial(serial);
    if (position >= 0)
        StartCooldown(position);
}

// Returns false without running anything when the target does not exist or the position is out of
// range. Otherwise it returns what the effect reported, and only a successful one starts the
// cooldown.
bool CCombatStats::ApplyAndCool(int32_t position, uint16_t source, uint16_t target)
{
    CActorCharacter* to = target == m_pOwner->GetId() ? m_pOwner : m_session.GetCharacterById(target);
    if (!to || position < 0 || position >= m_aSkills.Count())
        return false;
    const CCharacterSkill& skill = *m_aSkills[position];
    // Serial and cooldown are read before the effect runs. The script may delete the skill, and
    // the reference would then point to freed memory.
    const uint32_t serial = skill.GetSerial();
    const bool cools = skill.GetCooldown() != 0;
    const bool applied = skill.ApplyEffect(m_session, source, *to);
    if (applied && cools)
        StartCooldownOf(serial);
    return applied;
}

// The position must be valid. A friendly skill goes to the owner whatever hostileTarget is; any
// other needs a target, and with 0 it is skipped.
void CCombatStats::ApplyFromOwner(int32_t position, uint16_t hostileTarget)
{
    const CCharacterSkill& skill = *m_aSkills[position];
    const uint16_t target = skill.IsFriendly() ? m_pOwner->GetId() : hostileTarget;
    if (target != 0)
        ApplyAndCool(position, m_pOwner->GetId(), target);
}

void CCombatStats::ApplyPermanentSkills()
{
    for (int32_t i = 0; i < m_aSkills.Count(); ++i)
    {
        const CCharacterSkill& skill = *m_aSkills[i];
        if (skill.GetTrigger() != ESkillTrigger::Permanent)
            continue;
        if (!skill.IsFriendly())
            Common::ShowAssert(kPermanentNotPersonal);
        // Applied directly and not through ApplyAndCool, so no cooldown starts. The reference is
        // not used after this call.
        skill.ApplyEffect(m_session, m_pOwner->GetId(), *m_pOwner);
    }
}

void CCombatStats::ApplyTriggeredSkills(int32_t trigger)
{
    for (int32_t i = 0; i < m_aSkills.Count(); ++i)
    {
        if (m_aSkills[i]->GetTrigger() != trigger)
            continue;
        // Looked up again for each skill, since the script of the one before may have removed the
        // attacker. Without an attacker only friendly skills are applied.
        const bool attackerExists = m_uLastAttackerId != 0 && m_session.GetCharacterById(m_uLastAttackerId);
        ApplyFromOwner(i, attackerExists ? m_uLastAttackerId : 0);
    }
}

void CCombatStats::CastSpell(const char* name, uint16_t target)
{
    if (!name)
    {
        Common::ShowAssert("Empty skill name!");
        return;
    }
    for (int32_t i = 0; i < m_aSkills.Count(); ++i)
    {
        const char* skillName = m_aSkills[i]->GetSheet()->ScriptName.Get();
        if (!skillName || std::strcmp(skillName, name) != 0)
            continue;
        if (target == 0 || !m_session.GetCharacterById(target))
            continue;
        // Only the first match with an existing target is cast, and the method returns at once
        // even if the effect fails, so the changed list is not walked further.
        ApplyAndCool(i, m_pOwner->GetId(), target);
        return;
    }
}

// A null name, or a skill without a script name, matches nothing.
bool CCombatStats::IsSkillCoolingDown(const char* name) const
{
    for (const SCooldown& entry : m_aCooldowns)
    {
        const char* skillName = entry.m_pSkill->GetSheet()->ScriptName.Get();
        if (name && skillName && std::strcmp(skillName, name) == 0)
            return true;
    }
    return false;
}

// Gives the first cast skill in list order, or null if the unit has none.
const char* CCombatStats::GetCastSkillName() const
{
    for (const CCharacterSkill* skill : m_aSkills)
        if (skill->GetTrigger() == ESkillTrigger::Cast)
            return skill->GetSheet()->ScriptName.Get();
    return nullptr;
}

// Ending effects.

template <typename Pick> void CCombatStats::CancelEffects(Pick pick, bool resumeNow)
{
    // The chosen coroutines get Cancel as their single pending return, lose their wait and are
    // flagged to resume. With resumeNow they run at once, otherwise only the flag is left.
    const int32_t cancel[] = {ESkillUpdate::Cancel};
    // By index: a resumed effect may end or start others.
    for (int32_t i = 0; i < m_pOwner->GetEffects().Count(); ++i)
    {
        const CActorCharacter::SEffect& effect = m_pOwner->GetEffects()[i];
        CLuaCoroutine* coroutine = effect.m_pCoroutine;
        // The null check comes first because pick may read the coroutine's name.
        if (!coroutine || !pick(effect))
            continue;
        coroutine->SetWaitTimer(-1.0f);
        coroutine->SetPendingReturns(1, cancel);
        coroutine->SetResumeFlag(true);
        if (resumeNow && coroutine->GetThread())
            coroutine->Resume();
    }
}

// A source of 0 ends the effects of every source. The scripts run inside this call, so the unit's
// effects may have changed when it returns.
void CCombatStats::EndEffectsFrom(uint16_t source)
{
    CancelEffects([source](const CActorCharacter::SEffect& effect)
                  { return source == 0 || effect.m_uSource == source; },
                  true);
}

void CCombatStats::EndEffect(uint16_t source, const char* name)
{
    // The name is cut to the size a coroutine's name has, so a long name still compares equal to
    // its cut form. The zeroed buffer keeps the last byte as terminator, and a null name is
    // treated as empty.
    char cut[CLuaCoroutine::kNameSize] = {};
    std::strncpy(cut, name ? name : "", sizeof(cut) - 1);
    CancelEffects(
        [source, &cut](const CActorCharacter::SEffect& effect)
        { return effect.m_uSource == source && std::strcmp(effect.m_pCoroutine->GetName(), cut) == 0; },
        false);
}
} // namespace Gnar
