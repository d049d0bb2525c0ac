// A unit's combat state: set-up, armour, weapon and level values, the modifier rule, attacks,
// spell damage, aggro, the per-step timers with damage and heal over time, and its sum.
#include "Src/Actors/Character/CombatStats.h"

#include <algorithm>
#include <cstdint>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/Math/Scalar.h"
#include "Common/Random.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CharacterDistance.h"
#include "Src/Actors/Character/CharacterSkill.h"
#include "Src/Actors/Character/DungeonLordModel.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/WorldRules.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Database/Sheets/DataSheet_AvatarLevel.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Database/Sheets/DataSheet_DamageStats.h"
#include "Src/Database/Sheets/DataSheet_Difficulty.h"
#include "Src/Database/Sheets/DataSheet_DungeonLordUpgrade.h"
#include "Src/Database/Sheets/DataSheet_Model.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"
#include "Src/Database/Sheets/DataSheet_Weapon.h"
#include "Src/Net/NetSyncCrcs.h"

namespace Gnar
{
namespace
{
// Caps the resistance from armour and avatar levels, so their base value lets at least 5 percent
// of the damage through. Resistance modifiers come later and may still bring that to 0.
constexpr int32_t kMaxResistance = 95;
constexpr uint32_t kTravelling = ESquadStatus::GoingWorldMap | ESquadStatus::ReturningWorldMap;

// A product of two rule values, truncated toward zero by the division, wrapping as 32 bits.
int32_t Percent(int32_t value, int32_t percent)
{
    // The product is formed in 64 bits: 30000000 at 150 percent passes through 4500000000, too big
    // for 32 bits, although the result 45000000 fits.
    return static_cast<int32_t>(static_cast<int64_t>(value) * percent / 100);
}

// Scripts may set any modifier: a base plus a sum stays within the 32-bit range.
int32_t Clamped(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}
} // namespace

CCombatStats::CCombatStats(CActorSession& session, CActorCharacter& owner)
    : m_session(session), m_pOwner(&owner)
{
}

// The owner stays null here. Init, the armour and level rules, the attacks and Update all
// dereference it, so it must be set before any of them runs.
CCombatStats::CCombatStats(CActorSession& session) : m_session(session), m_pOwner(nullptr) {}

CCombatStats::~CCombatStats()
{
    // The skill instances belong to this object; whoever keeps a pointer to one must not use it
    // after this.
    for (CCharacterSkill* skill : m_aSkills)
        delete skill;
}

// Set-up and equipment.

void CCombatStats::InitBags()
{
    for (Common::TBag<int32_t>* bag : {&m_kHitMods, &m_kCritMods, &m_kSpeedMods, &m_kHealDOTs})
        bag->Init(kBagCapacity);
    // Each index gets its bags, not just Physical to Magical, because CheckType can let another
    // index through after reporting it.
    for (int type = 0; type < kDamageTypes; ++type)
    {
        m_akDamageMods[type].Init(kBagCapacity);
        m_akResistanceMods[type].Init(kBagCapacity);
        m_akDamageDOTs[type].Init(kBagCapacity);
    }
}

void CCombatStats::Init(const CDataSheet_Character& sheet)
{
    InitBags();
    m_pSheet = &sheet;
    m_uLastAttackerDungeon = kNoDungeon;
    m_uLastAttackerId = 0;
    std::fill(std::begin(m_aiDamage), std::end(m_aiDamage), 0);
    // 100 means full damage. It is set before ApplyArmor, which overwrites only the types the
    // armour lists, so the others stay without resistance.
    std::fill(std::begin(m_aiDamageTaken), std::end(m_aiDamageTaken), 100);
    m_iAttackRange = static_cast<int32_t>(sheet.Range);
    // The old level -1 lies outside the armour list, so nothing is removed on this first call.
    ApplyArmor(-1, m_pOwner->GetArmorLevel(), sheet);
}

int32_t CCombatStats::GetDifficultyBonus() const
{
    // Only units of dungeon 0 get the difficulty's bonus; the others, and units without a
    // difficulty entry, get 0.
    const CDataSheet_Difficulty* entry =
        m_pOwner->GetParentDungeon() == 0 ? m_pOwner->GetDifficulty() : nullptr;
    return entry ? entry->DamageBonus : 0;
}

void CCombatStats::ApplyArmor(int32_t oldLevel, int32_t newLevel, const CDataSheet_Character& sheet)
{
    // The old level's skills go before the new ones come, so a skill listed by both levels is
    // still owned at the end.
    if (oldLevel >= 0 && oldLevel < sheet.Armours.Count())
        if (const CDataSheet_Model* old = sheet.Armours.GetAt(oldLevel))
            for (int i = 0; i < old->Skills.Count(); ++i)
                RemoveSkill(old->Skills.GetAt(i));
    // The rules read the sheet's own entry: a profile's replacement changes only the model shown.
    const CDataSheet_Model* model =
        newLevel >= 0 && newLevel < sheet.Armours.Count() ? sheet.Armours.GetAt(newLevel) : nullptr;
    // For a level without a model the old skills are already gone, but the damage percentages keep
    // their last values.
    if (!model)
        return;
    const int32_t bonus = GetDifficultyBonus();
    for (int i = 0; i < model->DamageStats.Count(); ++i)
    {
        const CDataSheet_DamageStats* stat = model->DamageStats.GetAt(i);
        if (!stat || stat->Kind < EDamageType::Physical || stat->Kind > EDamageType::Magical)
            continue;
        // The bonus is a percentage of the value itself: 40 with a bonus of 25 gives 50, so 50
        // percent gets through; 80 gives 100, is capped at 95, and 5 percent gets through.
        const int32_t resistance = std::min(stat->Value + Percent(stat->Value, bonus), kMaxResistance);
        m_aiDamageTaken[stat->Kind] = 100 - resistance;
    }
    for (int i = 0; i < model->Skills.Count(); ++i)
        AddSkillFromSheet(model->Skills.GetAt(i));
}

void CCombatStats::ApplyWeapon(const CDataSheet_Weapon* oldWeapon, const CDataSheet_Weapon* newWeapon)
{
    if (oldWeapon)
        for (int i = 0; i < oldWeapon->Skills.Count(); ++i)
            RemoveSkill(oldWeapon->Skills.GetAt(i));
    // Taking a weapon off removes its skills only; interval, range and damage stay as the last
    // weapon set them.
    if (!newWeapon)
        return;
    m_fAttackInterval = newWeapon->AttackPeriod;
    m_iAttackRange = static_cast<int32_t>(newWeapon->Range);
    // A weapon range below 1 truncates to 0 and falls back to the range of the unit's sheet, once
    // Init has set that sheet.
    if (m_iAttackRange == 0 && m_pSheet)
        m_iAttackRange = static_cast<int32_t>(m_pSheet->Range);
    const int32_t bonus = GetDifficultyBonus();
    for (int i = 0; i < newWeapon->DamageStats.Count(); ++i)
    {
        const CDataSheet_DamageStats* stat = newWeapon->DamageStats.GetAt(i);
        if (!stat || stat->Kind != EDamageType::Physical)
            continue;
        // Only the first physical entry counts, raised by the difficulty bonus: 20 with a bonus of
        // 50 gives 30. A weapon without one leaves the earlier base damage in place.
        m_aiDamage[EDamageType::Physical] = stat->Value + Percent(stat->Value, bonus);
        break;
    }
    for (int i = 0; i < newWeapon->Skills.Count(); ++i)
        AddSkillFromSheet(newWeapon->Skills.GetAt(i));
}

namespace
{
// A lord's level list: the first upgrade of its body that has one, else the configuration's.
const TSheetRecords<CDataSheet_AvatarLevel>* LevelListOf(const CActorCharacter& lord,
                                                         const CDataSheet_Config* config)
{
    // The upgrades are tried in list order, and empty level lists are passed over. The result is
    // null when there is no configuration either, which the caller must check.
    if (const CDungeonLordModel* model = lord.GetLordModel())
        for (const CDataSheet_DungeonLordUpgrade* upgrade : model->GetUpgrades())
            if (upgrade && upgrade->AvatarLevels.Count() > 0)
                return &upgrade->AvatarLevels;
    return config ? &config->AvatarLevels : nullptr;
}
} // namespace

void CCombatStats::ApplyLevelStats()
{
    const TSheetRecords<CDataSheet_AvatarLevel>* levels = LevelListOf(*m_pOwner, m_session.GetConfig());
    const int32_t level = m_pOwner->GetLevel();
    if (!levels || level < 0 || level >= levels->Count())
        return;
    const CDataSheet_AvatarLevel* entry = levels->GetAt(level);
    if (!entry)
        return;
    // The current health is set along with the maximum, so applying a level also heals the unit
    // fully. It is written directly and does not pass through AdjustHealth.
    m_pOwner->GetData().m_iHealth = entry->Health;
    m_pOwner->GetData().m_iMaxHealth = entry->Health;
    for (int32_t type = EDamageType::Physical; type < kDamageTypes; ++type)
    {
        m_aiDamage[type] = entry->Damage;
        // All damage types share the entry's single damage and armour: an armour of 30 lets 70
        // percent through, one of 120 is capped and lets 5 through.
        m_aiDamageTaken[type] = 100 - std::min(entry->Armor, kMaxResistance);
    }
}

void CCombatStats::SetBaseDamage(int32_t type, int32_t damage)
{
    if (CheckType(type))
        m_aiDamage[type] = damage;
}

// The modifier rule.

bool CCombatStats::CheckType(int32_t type)
{
    // A type outside Physical to Magical is reported but still accepted when IsIndex allows it.
    // Callers that get false must not index the arrays.
    if (type >= EDamageType::Physical && type <= EDamageType::Magical)
        return true;
    Common::ShowAssert("Damage Type out of range");
    return IsIndex(type);
}

int32_t CCombatStats::ModifierSum(const Common::TBag<int32_t>& bag)
{
    // Modifiers do not stack: only the highest bonus and the lowest malus count. 10, 25, -5 and
    // -20 give 25 - 20 = 5. Both start at 0, so an empty bag gives 0.
    int32_t bonus = 0;
    int32_t malus = 0;
    for (int slot = bag.FirstUsed(); slot < bag.Capacity(); slot = bag.NextUsed(slot))
    {
        const int32_t value = bag.Get(slot);
        bonus = std::max(bonus, value);
        malus = std::min(malus, value);
    }
    return bonus + malus;
}

int32_t CCombatStats::GetDamage(int32_t type) const
{
    if (!CheckType(type))
        return 0;
    // The modifiers shift a percentage of the base: 40 with 25 and -50 in the bag is taken at 75
    // percent, giving 30. A sum of -100 or less gives 0, never negative damage.
    return std::max(0, Percent(m_aiDamage[type], Clamped(100 + int64_t(ModifierSum(m_akDamageMods[type])))));
}

int32_t CCombatStats::GetDamageTakenPercent(int32_t type) const
{
    if (!CheckType(type))
        return 0;
    // A positive modifier lowers the damage taken, a negative one raises it: a base of 60 becomes
    // 40 with 20, and 110 with -50. The cap of 95 does not apply here, so full immunity is
    // possible.
    return std::max(0, Clamped(int64_t(m_aiDamageTaken[type]) - ModifierSum(m_akResistanceMods[type])));
}

int32_t CCombatStats::GetPrecision() const
{
    // There is no upper limit; TestMiss compares a roll below 100 with it, so 99 or more cannot
    // miss.
    return std::max(0, Clamped(int64_t(GetWorldRules().m_iBasePrecision) + ModifierSum(m_kHitMods)));
}

int32_t CCombatStats::GetCriticalChance() const
{
    return std::max(0, Clamped(int64_t(GetWorldRules().m_iBaseCriticalChance) + ModifierSum(m_kCritMods)));
}

int32_t CCombatStats::GetSpeedModifier() const
{
    return ModifierSum(m_kSpeedMods);
}

int32_t CCombatStats::GetBestHealDOTIndex() const
{
    int32_t best = -1;
    int32_t strongest = 0;
    // The result is the slot, not the amount. On a tie the lower slot in the walk wins, and -1
    // means that no entry is above 0.
    for (int slot = m_kHealDOTs.FirstUsed(); slot < m_kHealDOTs.Capacity(); slot = m_kHealDOTs.NextUsed(slot))
        if (m_kHealDOTs.Get(slot) > strongest)
        {
            strongest = m_kHealDOTs.Get(slot);
            best = slot;
        }
    return best;
}

// The setters.

int32_t CCombatStats::SetInBag(Common::TBag<int32_t>& bag, int32_t slot, int32_t value)
{
    // Slot -1 asks for a new entry and returns where it landed; another slot is overwritten.
    // Callers keep the returned slot to change or remove the entry later.
    if (slot == -1)
        return bag.Add(value);
    bag.Set(value, slot);
    return bag.IsUsed(slot) ? slot : -1;
}

int32_t CCombatStats::SetDamageModifier(int32_t type, int32_t slot, int32_t value)
{
    return CheckType(type) ? SetInBag(m_akDamageMods[type], slot, value) : -1;
}

int32_t CCombatStats::SetResistanceModifier(int32_t type, int32_t slot, int32_t value)
{
    return CheckType(type) ? SetInBag(m_akResistanceMods[type], slot, value) : -1;
}

int32_t CCombatStats::SetDamageDOT(int32_t type, int32_t slot, int32_t damage, bool removeAfterTick)
{
    if (!CheckType(type))
        return -1;
    Common::TBag<CDOTInfo>& bag = m_akDamageDOTs[type];
    if (slot == -1)
        return bag.Add({0, damage, removeAfterTick});
    // For an existing entry only the damage changes; it keeps the remove-after-tick flag it was
    // added with.
    CDOTInfo entry = bag.Get(slot);
    entry.m_iDamage = damage;
    bag.Set(entry, slot);
    return bag.IsUsed(slot) ? slot : -1;
}

void CCombatStats::RemoveDamageModifier(int32_t type, int32_t slot)
{
    if (CheckType(type))
        m_akDamageMods[type].Remove(slot);
}

void CCombatStats::RemoveResistanceModifier(int32_t type, int32_t slot)
{
    if (CheckType(type))
        m_akResistanceMods[type].Remove(slot);
}

void CCombatStats::RemoveDamageDOT(int32_t type, int32_t slot)
{
    if (CheckType(type))
        m_akDamageDOTs[type].Remove(slot);
}

// Attacks.

bool CCombatStats::TestMiss() const
{
    return static_cast<int32_t>(m_session.GetRandom().Rand32Range(99, 0)) > GetPrecision();
}

bool CCombatStats::TestCritic() const
{
    // The roll is kept in a variable because both the log and the test need it; a second call
    // would draw another number and shift later results.
    const int32_t roll = static_cast<int32_t>(m_session.GetRandom().Rand32Range(99, 0));
    LogMessage(LOG_POS, "Crit Chance = %d, Random = %d", GetCriticalChance(), roll);
    return roll < GetCriticalChance();
}

// Resolves one attack in a fixed order: refusals, hit or miss, damage, the owner's Attacked
// skills, then the attacker's triggers. The returned flags say what happened and stay empty for a
// refused attack. The caller decides beforehand whether the attack is critical.
SAttackFlags CCombatStats::ReceiveAttack(int32_t type, int32_t damage, bool critical,
                                         CActorCharacter* attacker)
{
    SAttackFlags flags;
    CActorCharacter& owner = *m_pOwner;
    // A fallen unit is no target: nothing is rolled, recorded or triggered.
    if (owner.IsGone())
        return flags;
    CActorSquad* squad = owner.GetSquad();
    if (squad && (squad->GetStatus() & kTravelling) != 0)
        return flags;
    if (!CheckType(type))
        return flags;
    const CCombatStats* attackerStats = attacker ? attacker->GetCombatStats() : nullptr;
    // A critical attack or one without attacker stats hits without a roll. The order of these
    // tests decides whether a number is drawn from the session's generator, so changing it shifts
    // the rolls that follow.
    bool hit = !attackerStats || critical || !attackerStats->TestMiss();
    // Untouchable turns one attack into a miss, even a critical one, and is used up by it. An
    // attack that had already missed uses it up as well.
    if (owner.HasStatus(ECharacterStatus::Untouchable))
    {
        owner.SetStateFlags(owner.GetStatus() & ~static_cast<uint32_t>(ECharacterStatus::Untouchable));
        hit = false;
    }
    const uint16_t attackerId = attacker ? attacker->GetId() : 0;
    if (hit)
    {
        flags.Set(ESkillTrigger::Hit);
        flags.Set(ESkillTrigger::Attacked);
        bool melee = false;
        if (attacker)
        {
            // Distance alone decides between melee and ranged, not the weapon: radii of 1 and 2
            // with a melee reach of 1 make hits up to 4 units apart melee.
            const float reach = owner.GetData().m_fRadius + attacker->GetData().m_fRadius +
                                static_cast<float>(GetWorldRules().m_iMeleeReach);
            melee = reach >= GetCharacterDistance(owner, *attacker);
            flags.Set(melee ? ESkillTrigger::MeleeHit : ESkillTrigger::RangedHit);
            attacker->PlayHitSound(critical, !melee);
        }
        // The resistance is applied and truncated before the critical multiplier: 15 at 50 percent
        // gives 7, and a multiplier of 2 makes it 14, not 15.
        int32_t dealt = Percent(damage, GetDamageTakenPercent(type));
        if (critical)
        {
            dealt = static_cast<int32_t>(static_cast<int64_t>(dealt) *
                                         GetWorldRules().m_iCriticalDamageMultiplier);
            flags.Set(ESkillTrigger::Critical);
            flags.Set(melee ? ESkillTrigger::MeleeCritical : ESkillTrigger::RangedCritical);
            LogMessage(LOG_POS, "Character %d: CRITICAL (target character: %d)", attackerId, owner.GetId());
        }
        if (attacker)
        {
            // This comes before the health changes, so the last attacker and the aggro are already
            // in place while AdjustHealth runs.
            RecordAttacker(*attacker, dealt);
            LogMessage(LOG_POS, "%d Attacks %d for %d Damage, health is before at = %d", attackerId,
                       owner.GetId(), dealt, owner.GetHealth());
        }
        // The negation is done in 64 bits because the lowest 32-bit value has no positive
        // counterpart; the result is then limited to the 32-bit range.
        owner.AdjustHealth(Common::SaturateInt32(-int64_t(dealt)), true);
        LogMessage(LOG_POS, "%d Attacked for %d Damage, health is now at = %d", owner.GetId(), dealt,
                   owner.GetHealth());
    }
    else
    {
        owner.ShowText(kMissedText, kMissedColour);
        flags.Set(ESkillTrigger::Missed);
        LogMessage(LOG_POS, "Character %d: MISS (target character: %d)", attackerId, owner.GetId());
    }
    // This stands outside the hit branch, so a miss sets off the Attacked skills too. An owner
    // without health left fires none.
    if (owner.GetHealth() > 0)
        FireAttackedSkills(attackerId);
    // The skills ran scripts: the attacker is found again by its id.
    CActorCharacter* still = attackerId ? m_session.GetCharacterById(attackerId) : nullptr;
    if (still && still->GetCombatStats())
        still->GetCombatStats()->FireAttackerTriggers(flags, owner.GetId());
    return flags;
}

void CCombatStats::RecordAttacker(CActorCharacter& attacker, int32_t amount)
{
    m_uLastAttackerId = attacker.GetId();
    m_uLastAttackerDungeon = static_cast<uint8_t>(attacker.GetParentDungeon());
    // The amount goes on the unit's own list and on its squad's, so both can choose a target by
    // it.
    AddAggro(attacker, amount);
    if (CActorSquad* squad = m_pOwner->GetSquad())
        squad->AddAggro(attacker, amount);
}

void CCombatStats::FireAttackedSkills(uint16_t attacker)
{
    // Applying a skill can run scripts that change this list, so the count and the element are
    // read anew by index in each round.
    for (int32_t i = 0; i < m_aSkills.Count(); ++i)
        if (m_aSkills[i]->GetTrigger() == ESkillTrigger::Attacked)
            ApplyFromOwner(i, attacker);
}

void CCombatStats::FireAttackerTriggers(const SAttackFlags& flags, uint16_t attacked)
{
    for (int32_t i = 0; i < m_aSkills.Count(); ++i)
    {
        const int32_t trigger = m_aSkills[i]->GetTrigger();
        // ReceiveAttack sets the Attacked flag on each hit, but that trigger belongs to the unit
        // that was struck. Without this test the attacker's own Attacked skills would fire as
        // well.
        if (trigger == ESkillTrigger::Attacked || !flags.IsSet(trigger))
            continue;
        // Looked up again for each skill, because the one before may have killed or removed the
        // target; the skill then gets id 0 in its place.
        const CActorCharacter* target = attacked ? m_session.GetCharacterById(attacked) : nullptr;
        ApplyFromOwner(i, target && target->GetHealth() > 0 ? attacked : 0);
    }
    if (CActorSquad* squad = m_pOwner->GetSquad())
        squad->FireAttackerTriggers(flags, attacked ? m_session.GetCharacterById(attacked) : nullptr);
}

void CCombatStats::SpellAttack(int32_t type, int32_t damage, CActorCharacter* caster)
{
    if (!CheckType(type) || m_pOwner->IsGone())
        return;
    // Spells neither miss nor turn critical and fire no triggers, but resistance counts. The lower
    // limit of 0 keeps a negative amount from healing and makes the negation below fit.
    const int32_t dealt = std::max(0, Percent(damage, GetDamageTakenPercent(type)));
    m_pOwner->AdjustHealth(-dealt, true);
    CActorCharacter* still = caster ? m_session.GetCharacterById(caster->GetId()) : nullptr;
    if (still)
        RecordAttacker(*still, dealt);
}

// Aggro.

void CCombatStats::AddAggro(const CActorCharacter& attacker, int32_t amount)
{
    AddAggroEntry(m_aAggro, attacker, amount);
}

void CCombatStats::AddAggroEntry(Common::TArray<SAggro>& list, const CActorCharacter& attacker,
                                 int32_t amount)
{
    for (SAggro& entry : list)
    {
        if (entry.first != attacker.GetId())
            continue;
        // The multiplier applies only to a tank in a squad that is already on the list: with a
        // multiplier of 3, two hits of 10 give 10 + 30 = 40.
        const bool tank = attacker.GetSheet() && attacker.GetSheet()->JobType == EJobType::Tank;
        if (tank && attacker.GetSquad())
            amount =
                static_cast<int32_t>(static_cast<int64_t>(amount) * GetWorldRules().m_iTankAggroMultiplier);
        entry.second += amount;
        return;
    }
    list.Add({attacker.GetId(), amount});
}

uint16_t CCombatStats::GetMostAggroCharacter()
{
    CActorCharacter& owner = *m_pOwner;
    // An ordered target goes before all aggro as long as it exists and is not gone, whatever its
    // distance.
    if (owner.HasStatus(ECharacterStatus::CombatOrdered))
    {
        const uint16_t forced = owner.GetCombatTarget().GetCharacterId();
        const CActorCharacter* target = forced ? m_session.GetCharacterById(forced) : nullptr;
        if (target && !target->IsGone())
        {
            LogMessage(LOG_POS, "GetMostAggroCharacter Target = %d", forced);
            return forced;
        }
        // The target and its status bit are dropped together, so the order is not tried again, and
        // the choice falls through to the aggro list.
        owner.SetCombatTarget({});
        owner.SetStateFlags(owner.GetStatus() & ~static_cast<uint32_t>(ECharacterStatus::CombatOrdered));
    }
    uint16_t best = 0;
    int32_t strongest = 0;
    for (int32_t i = 0; i < m_aAggro.Count();)
    {
        const CActorCharacter* other = m_session.GetCharacterById(m_aAggro[i].first);
        if (!other || other->IsGone() || GetCharacterDistance(owner, *other) > owner.GetData().m_fScanRange)
        {
            // The walk also prunes the list. The last entry takes the freed place, so the index
            // must not advance or that entry would be skipped.
            m_aAggro.RemoveSwap(i);
            continue;
        }
        // The strict comparison lets the earlier entry win a tie and leaves out amounts of 0 or
        // less; with no candidate the result is id 0.
        if (m_aAggro[i].second > strongest)
        {
            strongest = m_aAggro[i].second;
            best = m_aAggro[i].first;
        }
        ++i;
    }
    return best;
}

// The step.

void CCombatStats::Update(float stepMs)
{
    if (!m_pOwner->IsGone())
    {
        const float seconds = static_cast<float>(stepMs * 0.001);
        UpdateCooldowns(seconds);
        m_fOverTimeTimer += seconds;
        if (m_fOverTimeTimer >= 1.0f)
        {
            // The timer restarts at 0 and drops the excess: with steps of 300 ms it reaches 1.2 s
            // and ticks on each fourth step. A very long step still gives a single tick.
            m_fOverTimeTimer = 0.0f;
            TickOverTime();
        }
    }
    // A gone unit no longer cools down or ticks, but its values still enter the sums at each step.
    AddToSyncChecksum(m_session.GetSums());
}

void CCombatStats::UpdateCooldowns(float seconds)
{
    for (int32_t i = 0; i < m_aCooldowns.Count();)
    {
        SCooldown& entry = m_aCooldowns[i];
        entry.m_fElapsed += seconds;
        // Cooldowns are whole seconds: one of 3 ends on the sixth step of 500 ms, and one of 0
        // ends at the first update.
        if (entry.m_fElapsed < static_cast<float>(entry.m_pSkill->GetCooldown()))
        {
            ++i;
            continue;
        }
        // The flag is cleared first, because after RemoveSwap the reference no longer stands for
        // this entry.
        entry.m_pSkill->SetCoolingDown(false);
        m_aCooldowns.RemoveSwap(i);
    }
}

void CCombatStats::TickOverTime()
{
    for (int32_t type = EDamageType::Physical; type < kDamageTypes; ++type)
    {
        Common::TBag<CDOTInfo>& bag = m_akDamageDOTs[type];
        int32_t strongest = 0;
        for (int slot = bag.FirstUsed(); slot < bag.Capacity(); slot = bag.NextUsed(slot))
        {
            // A copy is taken since the slot may be emptied next. A one-tick entry still counts in
            // this tick, and is removed even when a stronger one outweighs it.
            const CDOTInfo entry = bag.Get(slot);
            if (entry.m_bRemoveAfterTick)
                bag.Remove(slot);
            strongest = std::max(strongest, entry.m_iDamage);
        }
        // Within a type only the strongest entry hurts, but the types add up: 5 and 8 of one type
        // and 3 of another cost 11 health. Resistance is not applied here.
        if (strongest > 0)
            m_pOwner->AdjustHealth(-strongest, true);
    }
    // Healing comes after the damage, so a unit that was at full health can regain in the same
    // tick what it just lost. Only the strongest heal counts.
    const int32_t heal = GetBestHealDOTIndex();
    if (heal != -1 && m_pOwner->GetHealth() < m_pOwner->GetMaxHealth())
        m_pOwner->AdjustHealth(m_kHealDOTs.Get(heal), true);
}

int32_t CCombatStats::GetSyncTerm() const
{
    // The sum is unsigned so that it wraps without undefined behaviour. The dungeon byte is read
    // as signed, so 255 counts as -1.
    uint32_t sum = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(m_uLastAttackerDungeon)));
    // The timer enters in whole hundredths of a second: 0.256 counts as 25.
    sum += static_cast<uint32_t>(static_cast<int32_t>(m_fOverTimeTimer * 100.0f));
    sum += m_uLastAttackerId;
    sum += static_cast<uint32_t>(static_cast<int32_t>(m_fAttackInterval));
    sum += static_cast<uint32_t>(m_iAttackRange);
    // Lists and bags enter with their counts, not their contents, so a changed amount in an entry
    // does not alter the term by itself.
    sum += static_cast<uint32_t>(m_aAggro.Count() + m_aSkills.Count() + m_aCooldowns.Count());
    for (const Common::TBag<int32_t>* bag : {&m_kHitMods, &m_kCritMods, &m_kSpeedMods, &m_kHealDOTs})
        sum += static_cast<uint32_t>(bag->Count());
    for (int32_t type = EDamageType::Physical; type < kDamageTypes; ++type)
        sum += static_cast<uint32_t>(m_akDamageMods[type].Count() + m_akResistanceMods[type].Count() +
                                     m_akDamageDOTs[type].Count());
    return static_cast<int32_t>(sum);
}

void CCombatStats::AddToSyncChecksum(NetSyncCrcs& sums) const
{
    sums.Add(NetSyncCrcs::SYNC_COMBAT_STATS, GetSyncTerm());
}
} // namespace Gnar
