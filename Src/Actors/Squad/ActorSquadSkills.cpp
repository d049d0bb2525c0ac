// A squad's two skills (the pet's, then the squad's) fired on its members' triggers and
// attacks, their cooldowns, and the squad's shared aggro.
#include "Common/Assert.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CharacterSkill.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"

namespace Gnar
{
void CActorSquad::SetSquadSkill(const CDataSheet_Skill* skill)
{
    // A bad pick (a peer's index outside the list) keeps the skill the squad has.
    if (!skill)
    {
        Common::ShowAssert("cannot set null squad skill");
        return;
    }
    if (GetSquadSkill() != skill)
        ReplaceSkill(skill, SquadSkill);
}

const CDataSheet_Skill* CActorSquad::GetSquadSkill() const
{
    return m_apSkills[SquadSkill] ? m_apSkills[SquadSkill]->GetSheet() : nullptr;
}

bool CActorSquad::ApplyTo(const CCharacterSkill& skill, uint16_t id)
{
    CActorCharacter* unit = id ? m_session.GetCharacterById(id) : nullptr;
    return unit && skill.ApplyEffect(m_session, m_uId, *unit);
}

void CActorSquad::ApplyPermanentSkills(uint16_t id)
{
    for (const ESkillSlot slot : {PetSkill, SquadSkill})
        if (const CCharacterSkill* skill = m_apSkills[slot].get())
            if (skill->GetTrigger() == ESkillTrigger::Permanent)
                ApplyTo(*skill, id);
}

void CActorSquad::ReplaceSkill(const CDataSheet_Skill* sheet, ESkillSlot slot)
{
    std::unique_ptr<CCharacterSkill> next = sheet ? std::make_unique<CCharacterSkill>(sheet) : nullptr;
    if (const std::unique_ptr<CCharacterSkill>& old = m_apSkills[slot])
    {
        for (int32_t i = 0; i < m_aCooldowns.Count(); ++i)
            if (m_aCooldowns[i].second == old.get())
            {
                m_aCooldowns.RemoveSwap(i);
                break;
            }
        if (old->GetTrigger() == ESkillTrigger::Permanent)
        {
            Common::TArray<uint16_t> units = m_aMembers;
            units.Insert(0, m_uLeader);
            for (const uint16_t id : units)
                if (CActorCharacter* unit = id ? m_session.GetCharacterById(id) : nullptr)
                    unit->GetCombatStats()->EndEffect(m_uId, old->GetSheet()->EffectFunction.Get());
        }
    }
    m_apSkills[slot] = std::move(next);
    const CCharacterSkill* skill = m_apSkills[slot].get();
    if (!skill || skill->GetTrigger() != ESkillTrigger::Permanent)
        return;
    if (!skill->IsFriendly())
        Common::ShowAssert("A permanent skill must be personal...");
    ApplyTo(*skill, m_uLeader);
    // By index: an effect may change the members or the skill.
    for (int32_t i = 0; i < m_aMembers.Count() && m_apSkills[slot].get() == skill; ++i)
        ApplyTo(*skill, m_aMembers[i]);
}

void CActorSquad::ApplySquadSkill(CActorCharacter* enemy, CCharacterSkill* skill, int32_t trigger)
{
    if (!skill || skill->GetTrigger() != trigger)
        return;
    if (!skill->IsFriendly())
    {
        if (!enemy)
        {
            Common::ShowAssert("Squad Skills not friendly but with no enemy");
            return;
        }
        skill->ApplyEffect(m_session, m_uId, *enemy);
        return;
    }
    // An effect may replace the instance: it is checked before each application.
    const auto held = [&]
    { return m_apSkills[PetSkill].get() == skill || m_apSkills[SquadSkill].get() == skill; };
    ApplyTo(*skill, m_uLeader);
    bool applied = false;
    for (int32_t i = 0; i < m_aMembers.Count() && held(); ++i)
        applied = ApplyTo(*skill, m_aMembers[i]) || applied;
    if (!applied || !held() || skill->GetCooldown() == 0)
        return;
    skill->SetCoolingDown(true);
    m_aCooldowns.Add({0.0f, skill});
}

void CActorSquad::FireAttackerTriggers(const SAttackFlags& flags, CActorCharacter* attacked)
{
    const uint16_t id = attacked ? attacked->GetId() : 0;
    for (const ESkillSlot slot : {PetSkill, SquadSkill})
    {
        CCharacterSkill* skill = m_apSkills[slot].get();
        if (skill && flags.IsSet(skill->GetTrigger()))
            ApplySquadSkill(id ? m_session.GetCharacterById(id) : nullptr, skill, skill->GetTrigger());
    }
}

void CActorSquad::ApplyTriggeredSkills(int32_t trigger)
{
    ApplySquadSkill(nullptr, m_apSkills[PetSkill].get(), trigger);
    ApplySquadSkill(nullptr, m_apSkills[SquadSkill].get(), trigger);
}

void CActorSquad::UpdateSkillCooldowns(float stepMs)
{
    const float seconds = static_cast<float>(stepMs * 0.001);
    for (int32_t i = 0; i < m_aCooldowns.Count();)
    {
        m_aCooldowns[i].first += seconds;
        CCharacterSkill* skill = m_aCooldowns[i].second;
        if (m_aCooldowns[i].first < static_cast<float>(skill->GetCooldown()))
        {
            ++i;
            continue;
        }
        skill->SetCoolingDown(false);
        m_aCooldowns.RemoveSwap(i);
    }
}

void CActorSquad::AddAggro(const CActorCharacter& attacker, int32_t amount)
{
    CCombatStats::AddAggroEntry(m_aAggro, attacker, amount);
}
} // namespace Gnar
