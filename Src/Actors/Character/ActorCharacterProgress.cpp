// A unit's progress and its bond to its dungeon: experience and levels (monsters by the world's
// table, the avatar by its own list), the armour and weapon levels chosen from the sheet's lists,
// aggressiveness against the configured thresholds, and a change of allegiance. Simulation:
// alike on every peer; the level-up voice and achievement are the local player's alone.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Common/Logger.h"
#include "Common/Math/Scalar.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Character/CharacterSkill.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonAchievements.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Database/Sheets/DataSheet_Model.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"
#include "Src/Database/Sheets/DataSheet_Weapon.h"
#include "Src/Game/GameNotice.h"
#include "Src/Gfx/Object.h"
#include "Src/Lua/LuaParams.h"

namespace Gnar
{
namespace
{
// Started by ApplyAggressivenessThresholds when a unit's aggressiveness climbs to the configured
// bonus start; the malus sheet below is its counterpart for a fall to the malus start.
constexpr const char* kBonusSkill = "SkillAgressBonus.skill";
constexpr const char* kMalusSkill = "SkillAgressMalus.skill";
constexpr const char* kGainXPNotice = "DeliverNoticeGainXP";
constexpr const char* kLevelUpNotice = "DeliverNoticeLevelUp";
constexpr const char* kLevelUpSound = "snd_unit_levelup";
constexpr const char* kLordLevelUpVoice = "voiceactedmess:lordlevelup.description";
constexpr float kLordLevelUpVoiceSeconds = 3.0f;
// Material parameter that ChangeAllegiance sets on the body and on the object in each occupied
// hand, so a unit takes the colour of its new dungeon.
constexpr const char* kPaintColour = "PAINTCOLOR10";
// A monster levels by experience up to this level.
constexpr int32_t kMaxMonsterLevel = 2;
// Added once for each level climbed, so an avatar that gains three levels from one award raises
// its dungeon's maximum mana by 30.
constexpr int32_t kAvatarManaPerLevel = 10;
constexpr int32_t kAchievementLordLevel = 43;
constexpr int32_t kAchievementLevel = 9;
// Game events.
constexpr int32_t kEventLevelUp = 7;
// RecordGameEvent is given the class before the event number; both are plain int32_t, so the
// compiler would not notice a swap.
constexpr int32_t kLevelUpClass = 1;
constexpr int32_t kEventEquip = 2;
constexpr int32_t kEquipClass = 0;
// Game notices of a monster leaving and joining a dungeon: {0, id}.
constexpr int kNoticeMonsterJoined = 35;
constexpr int kNoticeMonsterRemoved = 36;

// The card modifier that boosts the experience of the job or the faction, -1 for none.
int32_t JobBoost(int32_t job)
{
    if (job == EJobType::Tank)
        return XpBoostTank;
    if (job == EJobType::Healer)
        return XpBoostHealer;
    return -1;
}

// The switch names four factions; any other yields -1, which ApplyExperienceBonus skips because it
// looks up only boosts of zero or more.
int32_t FactionBoost(int32_t faction)
{
    switch (faction)
    {
    case EFactionType::Minion:
        return XpBoostMinion;
    case EFactionType::Blooded:
        return XpBoostBlooded;
    case EFactionType::Demonic:
        return XpBoostDemon;
    case EFactionType::Undead:
        return XpBoostUndead;
    default:
        return -1;
    }
}
} // namespace

// Experience and levels.

bool CActorCharacter::CanGainXP() const
{
    // A unit without a player dungeon above it gains nothing, whatever its kind.
    if (!GetParentPlayerDungeon())
        return false;
    const CDataSheet_Config* config = m_session.GetConfig();
    switch (GetKind())
    {
    case ECharacterType::Monster:
        // Without a config there is no ceiling here; CheckMonsterLevelUp still stops the level
        // itself at kMaxMonsterLevel and at the table's end.
        return !config || m_kData.m_iLevel != config->ThresholdCount;
    case ECharacterType::Avatar:
        // AvatarXP is indexed by the level it leads to, so the last reachable level is Count() -
        // 1: with 10 entries an avatar at level 9 is refused and one at level 8 is accepted.
        return !config || m_kData.m_iLevel + 1 != config->AvatarXP.Count();
    case ECharacterType::Worker:
    case ECharacterType::Hero:
    case ECharacterType::NPC:
    case ECharacterType::Boss:
    case ECharacterType::MiniBoss:
        return false;
    // Kinds not named above pass this test, but GainXP still turns them away with an assert, since
    // it handles only monsters and avatars.
    default:
        return true;
    }
}

int32_t CActorCharacter::ApplyExperienceBonus(int32_t amount) const
{
    const CActorPlayerDungeon* dungeon = GetParentPlayerDungeon();
    // Summed in 64 bits and saturated at the end, so large awards cannot wrap. With an amount of
    // 50, a job modifier of 25 and a faction modifier of 10, the result is 50 + 12 + 5 = 67.
    int64_t gained = amount;
    if (!dungeon || !m_pSheet)
        return amount;
    // Each bonus is a percentage of the amount, truncated on its own.
    for (const int32_t boost : {JobBoost(m_pSheet->JobType), FactionBoost(m_pSheet->Faction)})
        if (boost >= 0)
            gained += int64_t(amount) * dungeon->GetEconomy().GetCardModifier(boost) / 100;
    return Common::SaturateInt32(gained);
}

// The script receives the unit's id, the value and whether a notice of the same kind was already
// under way for this unit. The flag is raised for the length of the call, so a script that causes
// another gain makes the nested call report true. Restoring the former value, rather than clearing
// it, keeps the flag up until the outermost call returns.
void CActorCharacter::CallNotice(const char* function, int32_t value, bool& runningFlag)
{
    const bool running = runningFlag;
    runningFlag = true;
    TLuaParams<int32_t, int32_t, bool> params(m_uId, value, running);
    m_session.GetHost().CallScript(function, &params);
    runningFlag = running;
}

// Returns true only when an avatar of the local player's dungeon gained a level outside a
// campaign. A monster's level-up still returns false, so callers cannot use the result to detect
// one.
bool CActorCharacter::GainXP(int32_t amount, bool force)
{
    m_session.Trace("Character::GainXP", static_cast<float>(amount));
    if (IsGone() || !CanGainXP())
        return false;
    bool gained = false;
    if (GetKind() == ECharacterType::Monster)
    {
        // Card bonuses apply to monsters only; the avatar branch adds the plain amount.
        m_kData.m_iExperience =
            Common::SaturateInt32(int64_t(m_kData.m_iExperience) + ApplyExperienceBonus(amount));
        CheckMonsterLevelUp();
    }
    else if (GetKind() == ECharacterType::Avatar)
    {
        // In a campaign only a forced gain counts; the notice goes out all the same.
        if (!m_session.IsCampaign() || force)
        {
            m_kData.m_iExperience = Common::SaturateInt32(int64_t(m_kData.m_iExperience) + amount);
            gained = CheckAvatarLevelUp();
        }
    }
    else
    {
        Common::ShowAssert("This kind of character should not gain xp");
        return false;
    }
    // Sent after any level-up notices, and with the amount as passed in, before card bonuses and
    // before the cap on stored experience.
    CallNotice(kGainXPNotice, amount, m_bGainingExperience);
    return gained;
}

// Levels are not set directly: the experience still missing is awarded through GainXP, so the
// notices, statistics and other level-up effects run as for an ordinary gain.
void CActorCharacter::GainOneLevel()
{
    const CDataSheet_Config* config = m_session.GetConfig();
    const int32_t level = m_kData.m_iLevel;
    if (GetKind() == ECharacterType::Monster)
    {
        const Common::TArray<int32_t>& table = m_session.GetExperienceThresholds();
        // These bounds must hold before the table is read below; at the top level, or with too
        // short a table, the call does nothing.
        if (level >= kMaxMonsterLevel || level < 0 || level >= table.Count())
            return;
        // For monsters the entry at the current level is the experience needed to leave it: at
        // level 1 with table[1] = 300 and 180 experience, 120 is missing.
        const int64_t missing = int64_t(table[level]) - m_kData.m_iExperience;
        if (missing > 0)
            GainXP(Common::SaturateInt32(missing), false);
        return;
    }
    if (GetKind() != ECharacterType::Avatar)
    {
        Common::ShowAssert("Only monsters or avatar can gain one level by this method");
        return;
    }
    if (!config || level < 0 || level + 1 >= config->AvatarXP.Count())
        return;
    // The avatar's list is read one entry further on than the monsters' table, at the level to be
    // reached. The gain is forced because GainXP otherwise adds nothing to an avatar in a
    // campaign.
    const int64_t missing = int64_t(config->AvatarXP.GetAt(level + 1)) - m_kData.m_iExperience;
    if (missing > 0)
        GainXP(Common::SaturateInt32(missing), true);
}

void CActorCharacter::CheckMonsterLevelUp()
{
    const Common::TArray<int32_t>& table = m_session.GetExperienceThresholds();
    // Experience never stays above the last entry, so no surplus builds up once the table is
    // exhausted.
    if (table.Count() > 0 && m_kData.m_iExperience >= table[table.Count() - 1])
        m_kData.m_iExperience = table[table.Count() - 1];
    const CDataSheet_Config* config = m_session.GetConfig();
    const int32_t growth = config ? config->LevelUpHealthPercent : 0;
    // One award may cross several levels. With a table of {100, 300}, a level 0 monster brought to
    // 350 is capped at 300, then passes 100 to reach level 1 and 300 to reach level 2, with
    // notice, event and growth at each step.
    while (m_kData.m_iLevel >= 0 && m_kData.m_iLevel < kMaxMonsterLevel && m_kData.m_iLevel < table.Count() &&
           m_kData.m_iExperience >= table[m_kData.m_iLevel])
    {
        // Raised before the notice and the event, so both carry the level just reached.
        ++m_kData.m_iLevel;
        CallNotice(kLevelUpNotice, m_kData.m_iLevel, m_bLevellingUp);
        RecordGameEvent(m_session, kLevelUpClass, kEventLevelUp, m_iParentDungeon, 1, 0, m_kData.m_iLevel);
        PlaySoundHere(kLevelUpSound);
        // Current and maximum health grow by the same percentage, each truncated, so a wounded
        // unit is not healed to full: at 10 percent, 60 of 100 becomes 66 of 110.
        m_kData.m_iHealth += m_kData.m_iHealth * growth / 100;
        m_kData.m_iMaxHealth += m_kData.m_iMaxHealth * growth / 100;
        if (m_kData.m_bHasAggressiveness)
            AdjustAggressiveness(config ? config->LevelUpAggress : 0.0f, false, false);
        LogMessage(LOG_POS, "LEVEL UP!, hp = %d , MaxHP = %d", m_kData.m_iHealth, m_kData.m_iMaxHealth);
    }
}

// The level and its effects are applied on every peer; only what follows the loop depends on whose
// avatar this is.
bool CActorCharacter::CheckAvatarLevelUp()
{
    const CDataSheet_Config* config = m_session.GetConfig();
    const int32_t count = config ? config->AvatarXP.Count() : 0;
    // Returning here keeps the read of the last entry below from using index -1.
    if (count == 0)
        return false;
    const int32_t last = config->AvatarXP.GetAt(count - 1);
    if (m_kData.m_iExperience >= last)
        m_kData.m_iExperience = last;
    CActorPlayerDungeon* dungeon = GetParentPlayerDungeon();
    bool gained = false;
    // Stopping at count - 1 keeps the read of entry level + 1 inside the list.
    while (m_kData.m_iLevel >= 0 && m_kData.m_iLevel < count - 1 &&
           m_kData.m_iExperience >= config->AvatarXP.GetAt(m_kData.m_iLevel + 1))
    {
        ++m_kData.m_iLevel;
        ApplyAvatarLevel();
        // In a campaign the avatar still receives the level and its statistics, but nothing is
        // counted and the function returns false, so no voice or achievement follows.
        if (!m_session.IsCampaign() && dungeon)
        {
            dungeon->CountCampaignEvent();
            gained = true;
        }
    }
    if (!gained || m_iParentDungeon != m_session.GetLocalDungeonIndex())
        return false;
    // The local player's feedback only.
    if (!m_session.GetHost().IsLoadingSave())
    {
        m_session.GetHost().QueueVoiceMessage(kLordLevelUpVoice, kLordLevelUpVoiceSeconds);
        if (m_kData.m_iLevel == kAchievementLevel)
            m_session.GetHost().SetAchievement(kAchievementLordLevel);
    }
    return true;
}

void CActorCharacter::ApplyAvatarLevel()
{
    if (m_pCombatStats)
        m_pCombatStats->ApplyLevelStats();
    if (CActorPlayerDungeon* dungeon = GetParentPlayerDungeon())
        dungeon->GetEconomy().ModMaxMana(kAvatarManaPerLevel);
}

// Equipment levels.

void CActorCharacter::SetArmorLevel(int32_t level, bool cancelAction)
{
    const int32_t models = m_pSheet ? m_pSheet->Armours.Count() : 0;
    if (level < 0 || level >= models)
        Common::ShowAssert("Level out of range");
    // The former level is kept because both the refund and ApplyArmor need it after the field has
    // been overwritten.
    const int32_t old = m_iArmorLevel;
    m_iArmorLevel = level;
    CActorPlayerDungeon* dungeon = GetParentPlayerDungeon();
    // Only a monster that had armour level 2 and belongs to a player dungeon yields a refund,
    // sized by the dungeon's ArmorReturn modifier.
    if (GetKind() == ECharacterType::Monster && dungeon && old == 2)
    {
        // The refund is stored up to the capacity; above it the stock falls to the capacity.
        CDungeonEconomy& economy = dungeon->GetEconomy();
        economy.StoreItem(economy.GetCardModifier(ArmorReturn), ItemMaterial, false);
    }
    if (m_pCombatStats && m_pSheet)
        m_pCombatStats->ApplyArmor(old, level, *m_pSheet);
    // The model shown is the entry as the local player's profile shows it.
    const CDataSheet_Model* model = GetModelSheet();
    ChangeModel(model ? model->GetName() : "", false, cancelAction);
}

// A name found among the sheet's armours goes through SetArmorLevel, with its refund and
// statistics. Any other name changes the model alone and leaves the armour level as it was.
void CActorCharacter::SetArmor(const char* modelName)
{
    const char* name = modelName ? modelName : "";
    // The level is found among the sheet's own entries, alike on every peer.
    for (int32_t i = 0; m_pSheet && i < m_pSheet->Armours.Count(); ++i)
    {
        const CDataSheet_Model* entry = m_pSheet->Armours.GetAt(i);
        if (entry && entry->GetName() && std::strcmp(entry->GetName(), name) == 0)
        {
            SetArmorLevel(i, true);
            return;
        }
    }
    ChangeModel(name, true, true);
}

void CActorCharacter::SetWeaponLevel(int32_t level)
{
    const CDataSheet_Config* config = m_session.GetConfig();
    if (config && level > config->ThresholdCount)
        Common::ShowAssert("level out of range.");
    const int32_t weapons = m_pSheet ? m_pSheet->Weapons.Count() : 0;
    // An index without a weapon leaves both the stored level and the hand unchanged, whereas the
    // check above only asserts and carries on.
    if (level < 0 || level >= weapons)
    {
        Common::ShowAssert("no weapon at this index");
        return;
    }
    m_iWeaponLevel = level;
    // The rules take the sheet's own entry on every peer.
    const CDataSheet_Weapon* weapon = m_pSheet->Weapons.GetAt(level);
    // Hand 0 is the one that takes the sheet's weapon; its current object flag is passed back in
    // so that the change of weapon keeps it.
    if (m_apHands[0])
        m_apHands[0]->SetWeapon(false, weapon, nullptr, m_apHands[0]->GetObjectFlag());
    RecordGameEvent(m_session, kEquipClass, kEventEquip, m_iParentDungeon, 1,
                    Common::Crc32Strings(weapon ? weapon->Text1.Get() : nullptr, nullptr, 0xFFFFFFFFu), 0);
}

// Unlike SetArmor, an unknown name has no fallback: the unit keeps its present weapon.
void CActorCharacter::SetWeaponByName(const char* weaponName)
{
    if (!weaponName || !m_pSheet)
        return;
    for (int32_t i = 0; i < m_pSheet->Weapons.Count(); ++i)
    {
        const CDataSheet_Weapon* entry = m_pSheet->Weapons.GetAt(i);
        if (entry && entry->GetName() && std::strcmp(entry->GetName(), weaponName) == 0)
        {
            SetWeaponLevel(i);
            return;
        }
    }
}

void CActorCharacter::ResetHand(int hand, bool dropFlag)
{
    if (CActorWeapon* slot = GetHand(hand))
        slot->SetWeapon(dropFlag, nullptr, nullptr, false);
}

// Aggressiveness.

float CActorCharacter::AdjustAggressiveness(float delta, bool ignoreSquad, bool forceThresholds)
{
    if (!m_kData.m_bHasAggressiveness)
        return m_kData.m_fAggressiveness;
    // For a squad member the delta goes to the squad, and the result is whatever this unit holds
    // afterwards; forceThresholds is not passed on. With ignoreSquad, or when the squad id finds
    // no squad, the unit alone is adjusted.
    if (!ignoreSquad && m_iCurrentSquadId >= 0)
        if (CActorSquad* squad = GetSquad())
        {
            squad->AdjustAggressiveness(delta);
            return m_kData.m_fAggressiveness;
        }
    const float old = m_kData.m_fAggressiveness;
    // std::clamp requires an upper bound no lower than the lower one, so m_fMaxAggressiveness must
    // not be negative.
    const float now = std::clamp(old + delta, 0.0f, m_kData.m_fMaxAggressiveness);
    m_kData.m_fAggressiveness = now;
    ApplyAggressivenessThresholds(old, now, forceThresholds);
    return now;
}

// At most one branch runs per change, the bonus being tested first.
void CActorCharacter::ApplyAggressivenessThresholds(float old, float now, bool forceThresholds)
{
    const CDataSheet_Config* config = m_session.GetConfig();
    const float bonus = config ? config->AgressBonusStart : 0.0f;
    const float malus = config ? config->AgressMalusStart : 0.0f;
    // The effect starts on crossing, not while above: with a bonus start of 80, a move from 75 to
    // 82 starts it and one from 82 to 90 does not. forceThresholds drops the crossing condition,
    // so 82 to 90 would start it as well.
    if ((forceThresholds || old < bonus) && bonus <= now)
        StartSheetEffect(kBonusSkill);
    else if ((forceThresholds || old > malus) && malus >= now)
        StartSheetEffect(kMalusSkill);
    else if (HasStatus(ECharacterStatus::Striking) && now > 0.0f)
    {
        // Reached only when neither effect was started and aggressiveness is above zero: the unit
        // stops striking, empties hand 1 and has its AI started again.
        m_uStatus &= ~static_cast<uint32_t>(ECharacterStatus::Striking);
        ResetHand(1, false);
        StartAI();
    }
}

void CActorCharacter::UpdateAggressiveness(float stepMs)
{
    if (m_bInLimbo || m_bSleeping)
        return;
    // Aggressiveness drifts only in the unit's own dungeon or in dungeon 0; inside any other it
    // stands still.
    if (m_iCurrentDungeon != m_iParentDungeon && m_iCurrentDungeon != 0)
        return;
    const CActorDungeon* parent = m_session.GetDungeon(m_iParentDungeon);
    if (parent && parent->IsAggressivenessStopped())
        return;
    const CDataSheet_Config* config = m_session.GetConfig();
    // The step is in milliseconds and the rate per second: 50 ms at a rate of 2 adds 0.1. Without
    // a config the delta is zero.
    const float delta = stepMs * 0.001f * (config ? config->AggressPerSecond : 0.0f);
    if (!m_kData.m_bHasAggressiveness)
        return;
    AdjustAggressiveness(delta, false, false);
}

void CActorCharacter::StartSheetEffect(const char* sheetName)
{
    const CDataSheet_Skill* sheet =
        Gnar::GetSheet<CDataSheet_Skill>(m_session.GetHost().GetSheets(), sheetName);
    if (!sheet)
        return;
    const char* function = sheet->EffectFunction.Get();
    // The name must be shorter than kFunctionNameSize, which leaves room for the terminating zero.
    if (function && std::strlen(function) >= static_cast<size_t>(kFunctionNameSize))
    {
        Common::ShowAssert("coroutine name too large");
        return;
    }
    // The unit is passed as both of the first two arguments, since it brings the effect on itself.
    TLuaParams<int32_t, int32_t, int32_t> params(m_uId, m_uId, sheet->EffectParam1);
    CCharacterSkill::StartEffect(m_session, m_uId, *this, function, params);
}

// Allegiance.

void CActorCharacter::ChangeAllegiance(int8_t parentDungeon)
{
    // The squad and the old economy are left while m_iParentDungeon still names the former
    // dungeon; the new economy is joined only after the field has changed.
    LeaveSquad();
    const bool monster = GetKind() == ECharacterType::Monster;
    // An active cut-scene zone silences the leaving notice only; the joining notice below is sent
    // regardless.
    if (monster && !m_session.GetActiveCutSceneZone())
        m_session.GetHost().DeliverNotice(kNoticeMonsterRemoved, {0, static_cast<int16_t>(m_uId)});
    LeaveParentEconomy();
    m_iParentDungeon = parentDungeon;
    const CActorDungeon* parent = m_session.GetDungeon(parentDungeon);
    // Without a dungeon at the new index the team becomes 0 and the unit keeps its former colour.
    m_iTeam = parent ? static_cast<int8_t>(parent->GetTeam()) : 0;
    if (parent)
    {
        Gfx::CObject::SetMaterialVec3(m_pRenderObject, parent->GetColour(), kPaintColour);
        for (const auto& hand : m_apHands)
            if (hand)
                Gfx::CObject::SetMaterialVec3(hand->GetObject(), parent->GetColour(), kPaintColour);
    }
    if (monster)
        m_session.GetHost().DeliverNotice(kNoticeMonsterJoined, {0, static_cast<int16_t>(m_uId)});
    if (m_pSheet)
        JoinParentEconomy(*m_pSheet, false);
}
} // namespace Gnar
