// A squad's two skills (the pet's, then the squad's) fired on its members' triggers and
// attacks with their cooldowns, the combo skills of a matching set of four, and the squad's
// shared aggro.
#include "Common/Assert.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CharacterSkill.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_CharacterCombo.h"
#include "Src/Database/Sheets/DataSheet_CharacterComboList.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"

namespace Gnar
{
namespace
{
// The factions whose leaders play the combos of the second place of each group of three, and
// the kind whose leaders play the third.
constexpr int32_t kFactionDemonic = 3;
constexpr int32_t kFactionUndead = 4;
constexpr int32_t kCombosPerGroup = 3;
} // namespace

// Skills.

void CActorSquad::SetSquadSkill(const CDataSheet_Skill* skill)
{
    // A bad pick (a peer's index outside the list) keeps the skill the squad has.
    if (!skill)
    {
        // The squad keeps the skill it has after a null pick, since the slot is not touched before
        // this return.
        Common::ShowAssert("cannot set null squad skill");
        return;
    }
    // Giving the same sheet again keeps the instance: ReplaceSkill would drop its running cooldown
    // and, for a permanent skill, end the effect and apply it anew.
    if (GetSquadSkill() != skill)
        ReplaceSkill(skill, SquadSkill);
}

const CDataSheet_Skill* CActorSquad::GetSquadSkill() const
{
    return m_apSkills[SquadSkill] ? m_apSkills[SquadSkill]->GetSheet() : nullptr;
}

// False for a null character, so callers can pass the result of Character(id) without a check of
// their own.
bool CActorSquad::ApplyTo(const CCharacterSkill& skill, CActorCharacter* character)
{
    return character && skill.ApplyEffect(m_session, m_uGenericId, *character);
}

void CActorSquad::ApplyPermanentSkills(CActorCharacter& character)
{
    const uint16_t id = character.GetId();
    for (const ESkillSlot slot : {PetSkill, SquadSkill})
    {
        const CCharacterSkill* skill = m_apSkills[slot].get();
        if (!skill || skill->GetTrigger() != ESkillTrigger::Permanent)
            continue;
        if (!skill->IsFriendly())
            Common::ShowAssert("A permanent skill must be personal...");
        // By id: an earlier effect may have ended the character.
        ApplyTo(*skill, Character(id));
    }
}

// A null sheet empties the slot. The order matters: the old skill's cooldown and permanent effect
// go first, then the slot is overwritten, which destroys the old instance, and only then is a new
// permanent effect spread over the squad.
void CActorSquad::ReplaceSkill(const CDataSheet_Skill* sheet, ESkillSlot slot)
{
    std::unique_ptr<CCharacterSkill> next = sheet ? std::make_unique<CCharacterSkill>(sheet) : nullptr;
    if (const std::unique_ptr<CCharacterSkill>& old = m_apSkills[slot])
    {
        // m_aCooldowns holds raw pointers to instances owned by m_apSkills. An entry left behind
        // would have UpdateCooldowns use a destroyed skill.
        for (int32_t i = 0; i < m_aCooldowns.Count(); ++i)
            if (m_aCooldowns[i].second == old.get())
            {
                m_aCooldowns.RemoveSwap(i);
                break;
            }
        // The effect is ended by the squad's generic id and the name of its effect function, which
        // must be read while the old instance is still there.
        if (old->GetTrigger() == ESkillTrigger::Permanent)
        {
            const char* effect = old->GetSheet()->EffectFunction.Get();
            ForEach(
                [&](CActorCharacter& character)
                {
                    if (CCombatStats* stats = character.GetCombatStats())
                        stats->EndEffect(m_uGenericId, effect);
                });
        }
    }
    m_apSkills[slot] = std::move(next);
    const CCharacterSkill* skill = m_apSkills[slot].get();
    // The units of a saved game carry the permanent effect already: a read pet only sets its skill.
    if (!skill || skill->GetTrigger() != ESkillTrigger::Permanent || m_session.GetHost().IsLoadingSave())
        return;
    if (!skill->IsFriendly())
        Common::ShowAssert("A permanent skill must be personal...");
    // An effect may replace the instance: it is checked before each application.
    ForEach(
        [&](CActorCharacter& character)
        {
            if (m_apSkills[slot].get() == skill)
                ApplyTo(*skill, &character);
        });
}

// An unfriendly skill goes to the one enemy and returns without a cooldown entry. A friendly one
// goes to the leader, then to the members in turn, and starts its cooldown if a member took it.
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
        skill->ApplyEffect(m_session, m_uGenericId, *enemy);
        return;
    }
    // An effect may replace the instance: it is checked before each application.
    const auto held = [&]
    { return m_apSkills[PetSkill].get() == skill || m_apSkills[SquadSkill].get() == skill; };
    ApplyTo(*skill, GetLeaderCharacter());
    // ApplyTo stands on the left of the || below so that it runs for the later members too; the
    // other way round the first success would skip the rest.
    bool applied = false;
    // The loop walks a copy, so a change an effect makes to m_aMembers does not shift the ids
    // under it.
    const Common::TArray<uint16_t> members = m_aMembers;
    for (int32_t i = 0; i < members.Count() && held(); ++i)
        applied = ApplyTo(*skill, Character(members[i])) || applied;
    // held() is asked before GetCooldown(): a replaced skill is destroyed, and held() compares
    // only its address. A cooldown of 0 gets no entry.
    if (!applied || !held() || skill->GetCooldown() == 0)
        return;
    skill->SetCoolingDown(true);
    m_aCooldowns.Add({0.0f, skill});
}

void CActorSquad::FireAttackerTriggers(const SAttackFlags& flags, CActorCharacter* attacked)
{
    // Kept as an id and looked up again for each slot, as the pet's skill may end the attacked
    // unit before the squad's skill fires.
    const uint16_t id = attacked ? attacked->GetId() : 0;
    for (const ESkillSlot slot : {PetSkill, SquadSkill})
    {
        CCharacterSkill* skill = m_apSkills[slot].get();
        if (skill && flags.IsSet(skill->GetTrigger()))
            ApplySquadSkill(Character(id), skill, skill->GetTrigger());
    }
}

// There is no enemy here, so an unfriendly skill with this trigger ends in ApplySquadSkill's
// assert. The squad slot is read after the pet's skill has run, so a replacement made by it is
// seen.
void CActorSquad::ApplyTriggeredSkills(int32_t trigger)
{
    ApplySquadSkill(nullptr, m_apSkills[PetSkill].get(), trigger);
    ApplySquadSkill(nullptr, m_apSkills[SquadSkill].get(), trigger);
}

// Entries count up from 0 in seconds and end once they reach the skill's cooldown: with steps of
// 250 ms, a cooldown of 5 ends on the 20th step.
void CActorSquad::UpdateCooldowns(float stepMs)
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
        // The index is not advanced: the next entry now stands at i.
        m_aCooldowns.RemoveAt(i);
    }
}

// Combos.

const CDataSheet_CharacterCombo* CActorSquad::GetComboList() const
{
    const CDataSheet_Config* config = m_session.GetConfig();
    if (!config || m_iComboIndex < 0 || m_iComboIndex >= config->CharacterCombos.Count())
        return nullptr;
    return config->CharacterCombos.GetAt(m_iComboIndex);
}

// Searches only with a leader and a full squad. The first match sets m_iComboIndex and hands out
// the skills from level 0 up; without a match the index stays as it was.
void CActorSquad::CheckCombo()
{
    const CActorCharacter* leader = GetLeaderCharacter();
    const CDataSheet_Config* config = m_session.GetConfig();
    if (!leader || m_aMembers.Count() != kMaxMembers || !config)
        return;
    const CDataSheet_Character* sheets[kMaxMembers + 1] = {leader->GetSheet()};
    for (int32_t i = 0; i < kMaxMembers; ++i)
    {
        const CActorCharacter* member = Character(m_aMembers[i]);
        sheets[i + 1] = member ? member->GetSheet() : nullptr;
    }
    // Two units of one sheet end the search. The count below relies on it: both would match the
    // same entry, so a list naming that sheet once would count 2 for it.
    for (int32_t a = 0; a <= kMaxMembers; ++a)
        for (int32_t b = a + 1; b <= kMaxMembers; ++b)
            if (!sheets[a] || sheets[a] == sheets[b])
                return;
    const int32_t faction = sheets[0]->Faction;
    // The faction is asked first, so a Hero of faction 3 or 4 plays the second place, not the
    // third. Offset 1 walks lists 1, 4, 7 and offset 2 walks 2, 5, 8.
    const int32_t offset = faction == kFactionDemonic || faction == kFactionUndead ? 1
                           : leader->GetKind() == ECharacterType::Hero             ? 2
                                                                                   : 0;
    bool matched = false;
    for (int32_t list = 0; list < config->CharacterCombos.Count() && !matched; ++list)
    {
        const CDataSheet_CharacterCombo* combos = config->CharacterCombos.GetAt(list);
        for (int32_t at = offset; combos && at < combos->Lists.Count() && !matched; at += kCombosPerGroup)
        {
            const CDataSheet_CharacterComboList* combo = combos->Lists.GetAt(at);
            int32_t count = 0;
            for (int32_t entry = 0; combo && entry < combo->Characters.Count(); ++entry)
                for (const CDataSheet_Character* sheet : sheets)
                    count += sheet == combo->Characters.GetAt(entry) ? 1 : 0;
            if (count == kMaxMembers + 1)
            {
                m_iComboIndex = list;
                matched = true;
            }
        }
    }
    if (matched)
        ApplyComboSkills(-1);
}

// Hands out the skills of the levels above fromLevel up to the squad's own: from 1 at level 3
// gives those of 2 and 3, and -1 starts at level 0.
void CActorSquad::ApplyComboSkills(int32_t fromLevel)
{
    if (m_iComboIndex < 0)
        return;
    if (fromLevel >= m_iLevel)
    {
        // RemoveComboSkills sets the index to -1, with which GetComboList would return null, so it
        // is kept aside and put back.
        const int32_t combo = m_iComboIndex;
        RemoveComboSkills(nullptr);
        m_iComboIndex = combo;
    }
    const CDataSheet_CharacterCombo* list = GetComboList();
    if (!list)
        return;
    for (int32_t level = fromLevel + 1; level <= m_iLevel; ++level)
    {
        const CDataSheet_Skill* sheet = list->Skills.GetAt(level);
        if (!sheet)
        {
            Common::ShowAssert("Pointer on Skill is NULL");
            continue;
        }
        ForEach(
            [&](CActorCharacter& character)
            {
                if (CCombatStats* stats = character.GetCombatStats())
                    stats->AddSkill(new CCharacterSkill(sheet));
            });
        m_aComboSkills.Add(sheet);
    }
}

// Strips the skills listed in m_aComboSkills and forgets the combo. A given character is stripped
// on its own first, which covers one that ForEach does not visit.
void CActorSquad::RemoveComboSkills(CActorCharacter* character)
{
    const Common::TArray<const CDataSheet_Skill*> skills = m_aComboSkills;
    const auto strip = [&](CActorCharacter& from)
    {
        if (CCombatStats* stats = from.GetCombatStats())
            for (const CDataSheet_Skill* sheet : skills)
                stats->RemoveSkill(sheet);
    };
    if (character)
        strip(*character);
    ForEach(strip);
    m_aComboSkills.RemoveAll();
    m_iComboIndex = -1;
}

// Aggro.

void CActorSquad::AddAggro(const CActorCharacter& attacker, int32_t amount)
{
    CCombatStats::AddAggroEntry(m_aAggro, attacker, amount);
}

void CActorSquad::ClearAggro(uint16_t id)
{
    if (id == 0)
    {
        m_aAggro.RemoveAll();
        return;
    }
    for (int32_t i = 0; i < m_aAggro.Count(); ++i)
        if (m_aAggro[i].first == id)
        {
            m_aAggro.RemoveSwap(i);
            break;
        }
    // A new target is taken only if the dropped unit was the target. The loop has no break, so the
    // last entry with aggro above 0 stays: of {4, 10}, {7, 0}, {9, 5} it takes 9.
    if (id != m_uAttackCharacter)
        return;
    for (const SAggro& entry : m_aAggro)
        if (entry.second > 0)
            m_uAttackCharacter = entry.first;
}
} // namespace Gnar
