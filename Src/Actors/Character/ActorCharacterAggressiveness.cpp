// A unit's aggressiveness against the general configuration's thresholds: crossing the bonus
// threshold upwards or the malus threshold downwards starts their effect; a striking unit whose
// aggressiveness changes otherwise stops striking. Simulation: alike on every peer.
#include <algorithm>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Character/CharacterSkill.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"
#include "Src/Lua/LuaParams.h"

namespace Gnar
{
namespace
{
// Routes a change of the value either to the unit's squad or to the unit itself, clamps it, then
// picks at most one outcome: the bonus effect, the malus effect or the end of a strike. Both
// effects are skill sheets found by name, whose script function is started on this unit with its
// own id passed twice.
constexpr const char* kBonusSkill = "SkillAgressBonus.skill";
constexpr const char* kMalusSkill = "SkillAgressMalus.skill";
} // namespace

float CActorCharacter::AdjustAggressiveness(float delta, bool ignoreSquad, bool forceThresholds)
{
    if (!m_kData.m_bHasAggressiveness)
        return m_kData.m_fAggressiveness;
    if (!ignoreSquad && m_iCurrentSquadId >= 0)
        if (CActorSquad* squad = GetSquad())
        {
            squad->AdjustAggressiveness(delta);
            return m_kData.m_fAggressiveness;
        }
    const float old = m_kData.m_fAggressiveness;
    // The maximum must not be below zero, or std::clamp is undefined. With a maximum of 100, 90
    // plus 25 gives 100.
    const float now = std::clamp(old + delta, 0.0f, m_kData.m_fMaxAggressiveness);
    m_kData.m_fAggressiveness = now;
    const CDataSheet_Config* config = m_session.GetConfig();
    const float bonus = config ? config->AgressBonusStart : 0.0f;
    const float malus = config ? config->AgressMalusStart : 0.0f;
    // Only the step across a threshold counts, and landing on it is enough: with a bonus start of
    // 70, going from 60 to 75 starts the effect, going on to 80 does not. forceThresholds drops
    // the test of the old value.
    if ((forceThresholds || old < bonus) && bonus <= now)
        StartSheetEffect(kBonusSkill);
    else if ((forceThresholds || old > malus) && malus >= now)
        StartSheetEffect(kMalusSkill);
    else if (HasStatus(ECharacterStatus::Striking) && now > 0.0f)
    {
        // Reached when neither effect started; a striker whose value is now zero goes on striking.
        // The status is cleared before the AI starts again.
        m_uStatus &= ~static_cast<uint32_t>(ECharacterStatus::Striking);
        if (m_apHands[1])
            m_apHands[1]->SetWeapon(false, nullptr, nullptr, false);
        StartAI();
    }
    return now;
}

void CActorCharacter::StartSheetEffect(const char* sheetName)
{
    const CDataSheet_Skill* sheet =
        Gnar::GetSheet<CDataSheet_Skill>(m_session.GetHost().GetSheets(), sheetName);
    if (!sheet)
        return;
    TLuaParams<int32_t, int32_t, int32_t> params(m_uId, m_uId, sheet->EffectParam1);
    CCharacterSkill::StartEffect(m_session, m_uId, *this, sheet->EffectFunction.Get(), params);
}
} // namespace Gnar
