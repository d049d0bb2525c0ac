// CCombatStats: a unit's combat state: its damage and damage taken per damage type, its attack
// interval and range, the modifier bags through which skills and scripts raise or lower its
// precision, critical chance, speed, damage and resistance, its damage and heal over time, its
// aggro list, and its skill instances with their cooldowns. It resolves the attacks on its
// owner, raises the skills of each trigger and adds its term to the step's sums. Owned by its
// unit; every rule here runs in the step, alike on every peer.
#pragma once

#include <cstdint>

#include "Common/Utils/Array.h"
#include "Common/Utils/Bag.h"
#include "Common/Utils/Pair.h"

namespace ZorRenderer
{
class Serializer;
class SerializationManager;
} // namespace ZorRenderer

namespace Gnar
{
class CActorCharacter;
class CActorSession;
class CCharacterSkill;
class CDataSheet_Character;
class CDataSheet_Skill;
class CDataSheet_Weapon;
struct NetSyncCrcs;

// The damage types of the rules; arrays by damage type keep an entry 0 that no rule reads.
struct EDamageType
{
    enum Type : int32_t
    {
        Physical = 1,
        Poison = 2,
        Magical = 3,
    };
};

// The triggers that raise a skill; the same numbers index the attack result flags.
struct ESkillTrigger
{
    enum Type : int32_t
    {
        Aura = 1,
        Hit = 2,
        Critical = 3,
        RangedHit = 4,
        RangedCritical = 5,
        MeleeHit = 6,
        MeleeCritical = 7,
        Attacked = 8,
        Missed = 9,
        Permanent = 10,
        Death = 11,
        HealthBelowHalf = 12,
        TankBelowHalf = 13,
        DpsBelowHalf = 14,
        HealerBelowHalf = 15,
        HealerBelowFifth = 16,
        TankBelowFifth = 17,
        HealthBelowFifth = 18,
        Cast = 19,
    };
};

// What an attack did, by trigger value.
struct SAttackFlags
{
    static constexpr int kCount = 20;
    bool m_ab[kCount] = {};

    bool IsSet(int32_t trigger) const { return trigger >= 0 && trigger < kCount && m_ab[trigger]; }
    void Set(int32_t trigger) { m_ab[trigger] = true; }
};

// One damage-over-time entry: saved as 12 bytes (an int32 always 0, the damage per second, the
// remove-after-tick flag and three zero bytes).
struct CDOTInfo
{
    int32_t m_iUnused = 0;
    int32_t m_iDamage = 0;
    bool m_bRemoveAfterTick = false;

    bool operator==(const CDOTInfo& other) const = default;
    void Serialize(ZorRenderer::Serializer s);
};

class CCombatStats
{
public:
    static constexpr int kDamageTypes = 4;
    static constexpr int kBagCapacity = 8;
    static constexpr uint8_t kNoDungeon = 255;
    static constexpr const char* kMonsterSkill = "SkillAgressHit.skill";
    // The floating text of a miss, white (0xAARRGGBB).
    static constexpr const char* kMissedText = "Missed";
    static constexpr uint32_t kMissedColour = 0xFFFFFFFFu;

    // A running cooldown: its seconds and the skill it belongs to.
    struct SCooldown
    {
        float m_fElapsed = 0.0f;
        CCharacterSkill* m_pSkill = nullptr;
    };
    using SAggro = Common::CPair<uint16_t, int32_t>;

    CCombatStats(CActorSession& session, CActorCharacter& owner);
    // A read one, bound to its unit once the unit's record is read (BindReadOwner).
    explicit CCombatStats(CActorSession& session);
    ~CCombatStats();
    CCombatStats(const CCombatStats&) = delete;
    CCombatStats& operator=(const CCombatStats&) = delete;

    // Set-up from the owner's sheet: empty bags, no attacker, no damage, full damage taken, the
    // sheet's attack range and the armour of the owner's armour level.
    void Init(const CDataSheet_Character& sheet);
    // Health, damage and resistance of the owner's level from the general configuration's
    // avatar level list.
    void ApplyLevelStats();
    // Swaps the armour of an old level (-1 none) for the new level's: damage taken, skills.
    void ApplyArmor(int32_t oldLevel, int32_t newLevel, const CDataSheet_Character& sheet);
    // Swaps the skills and values of a weapon (either may be null).
    void ApplyWeapon(const CDataSheet_Weapon* oldWeapon, const CDataSheet_Weapon* newWeapon);

    // The getters by the modifier rule: the strongest bonus and the strongest malus count.
    int32_t GetDamage(int32_t type) const;
    int32_t GetDamageTakenPercent(int32_t type) const;
    int32_t GetPrecision() const;
    int32_t GetCriticalChance() const;
    int32_t GetSpeedModifier() const;
    // The slot of the strongest positive heal (the first on a tie), -1 for none.
    int32_t GetBestHealDOTIndex() const;

    // Slot -1 adds and gives the new slot; another slot replaces that used slot's value. A damage
    // type outside 1..3 reports "Damage Type out of range" and changes nothing (0 reports and
    // uses entry 0); the result is then -1.
    int32_t SetDamageModifier(int32_t type, int32_t slot, int32_t value);
    int32_t SetResistanceModifier(int32_t type, int32_t slot, int32_t value);
    // Slot -1 adds {0, damage, flag}; another slot replaces only that entry's damage.
    int32_t SetDamageDOT(int32_t type, int32_t slot, int32_t damage, bool removeAfterTick);
    void RemoveDamageModifier(int32_t type, int32_t slot);
    void RemoveResistanceModifier(int32_t type, int32_t slot);
    void RemoveDamageDOT(int32_t type, int32_t slot);
    int32_t SetHitModifier(int32_t slot, int32_t value) { return SetInBag(m_kHitMods, slot, value); }
    int32_t SetCritModifier(int32_t slot, int32_t value) { return SetInBag(m_kCritMods, slot, value); }
    int32_t SetSpeedModifier(int32_t slot, int32_t value) { return SetInBag(m_kSpeedMods, slot, value); }
    int32_t SetHealDOT(int32_t slot, int32_t value) { return SetInBag(m_kHealDOTs, slot, value); }
    void RemoveHitModifier(int32_t slot) { m_kHitMods.Remove(slot); }
    void RemoveCritModifier(int32_t slot) { m_kCritMods.Remove(slot); }
    void RemoveSpeedModifier(int32_t slot) { m_kSpeedMods.Remove(slot); }
    void RemoveHealDOT(int32_t slot) { m_kHealDOTs.Remove(slot); }
    // The value in a used heal slot (0 otherwise, after the bag's report).
    int32_t GetHealDOT(int32_t slot) const { return m_kHealDOTs.Get(slot); }

    // The two tests the script functions make before an attack, each one draw of 0..99 from the
    // shared generator on these (the attacker's) statistics; the critical test logs its chance
    // and roll.
    bool TestMiss() const;
    bool TestCritic() const;
    // Resolves an attack on the owner (the attacker may be null); what the attack did (nothing
    // for an attack that is ignored).
    SAttackFlags ReceiveAttack(int32_t type, int32_t damage, bool critical, CActorCharacter* attacker);
    // On the attacker's statistics: its skills of the set flags (never Attacked), then its
    // squad's.
    void FireAttackerTriggers(const SAttackFlags& flags, uint16_t attacked);
    // Spell damage: no roll, no flags, no triggers.
    void SpellAttack(int32_t type, int32_t damage, CActorCharacter* caster);
    void AddAggro(const CActorCharacter& attacker, int32_t amount);
    void ClearAggro() { m_aAggro.RemoveAll(); }
    // The aggro rule of a unit and of a squad: an attacker's first amount is appended as it is;
    // later amounts of a tank in a squad are multiplied by the configuration's factor.
    static void AddAggroEntry(Common::TArray<SAggro>& list, const CActorCharacter& attacker, int32_t amount);
    // The owner's target: a living forced target, else the largest aggro in scan range; 0.
    uint16_t GetMostAggroCharacter();

    // Skills (the list owns its instances).
    // A second instance of a sheet the owner has is deleted; an fx of the sheet goes on the
    // owner; a permanent skill's effect starts on the owner.
    void AddSkill(CCharacterSkill* skill);
    void AddSkillFromSheet(const CDataSheet_Skill* sheet);
    // Every instance of the sheet leaves: its fx fades, a permanent effect of the owner's is
    // cancelled, its cooldown ends.
    void RemoveSkill(const CDataSheet_Skill* sheet);
    void ApplyPermanentSkills();
    // The owner's skills of the trigger in list order: a friendly one to the owner, a hostile
    // one to the last attacker when it still exists; an applied skill with a cooldown starts it.
    void ApplyTriggeredSkills(int32_t trigger);
    // The first skill of the name (exact) applied to an existing target, from the owner.
    void CastSpell(const char* name, uint16_t target);
    bool IsSkillCoolingDown(const char* name) const;
    // The name of the first skill of trigger Cast, or null.
    const char* GetCastSkillName() const;
    // Marks the skill at the position cooling down and appends its cooldown entry.
    void StartCooldown(int32_t position);
    // The position of the skill of that serial, -1 when it has left the list.
    int32_t FindSkillBySerial(uint32_t serial) const;

    // Effects on the owner: {1} to every effect of the source (0: of every source), resumed at
    // once; {1} to the effects of the source and name, at their next update.
    void EndEffectsFrom(uint16_t source);
    void EndEffect(uint16_t source, const char* name);

    // Per step: cooldowns and the over-time tick (only the sum for a unit of the dead mask),
    // then the sum.
    void Update(float stepMs);
    // The term of "CombatStats" (and "Crc").
    void AddToSyncChecksum(NetSyncCrcs& sums) const;
    int32_t GetSyncTerm() const;

    // Every field in the saved order; skills by sheet name. A skill whose sheet is gone is
    // dropped with its cooldowns.
    void Serialize(ZorRenderer::Serializer s);
    static CCombatStats* MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t classId);
    // A read record belongs to the unit whose id it holds: false (and no owner) for another.
    bool BindReadOwner(CActorCharacter& owner);
    // The owner's sheet after a read.
    void SetSheet(const CDataSheet_Character* sheet) { m_pSheet = sheet; }

    void SetLastAttacker(uint16_t id, uint8_t dungeon)
    {
        m_uLastAttackerId = id;
        m_uLastAttackerDungeon = dungeon;
    }
    uint16_t GetLastAttackerId() const { return m_uLastAttackerId; }
    uint8_t GetLastAttackerDungeon() const { return m_uLastAttackerDungeon; }
    int32_t GetBaseDamage(int32_t type) const { return IsIndex(type) ? m_aiDamage[type] : 0; }
    void SetBaseDamage(int32_t type, int32_t damage);
    float GetAttackInterval() const { return m_fAttackInterval; }
    int32_t GetAttackRange() const { return m_iAttackRange; }
    float GetOverTimeTimer() const { return m_fOverTimeTimer; }
    void SetOverTimeTimer(float seconds) { m_fOverTimeTimer = seconds; }
    const Common::TArray<CCharacterSkill*>& GetSkills() const { return m_aSkills; }
    const Common::TArray<SCooldown>& GetCooldowns() const { return m_aCooldowns; }
    const Common::TArray<SAggro>& GetAggro() const { return m_aAggro; }
    const Common::TBag<CDOTInfo>& GetDamageDOTs(int32_t type) const
    {
        return m_akDamageDOTs[IsIndex(type) ? type : 0];
    }
    CActorCharacter& GetOwner() const { return *m_pOwner; }

private:
    static bool IsIndex(int32_t type) { return type >= 0 && type < kDamageTypes; }
    // Reports a type outside 1..3; true when the type indexes the arrays (0 included).
    static bool CheckType(int32_t type);
    static int32_t SetInBag(Common::TBag<int32_t>& bag, int32_t slot, int32_t value);
    // Bonus + malus of a bag (the largest positive and the most negative entry).
    static int32_t ModifierSum(const Common::TBag<int32_t>& bag);
    void InitBags();
    int32_t GetDifficultyBonus() const;
    // Applies a skill from the owner, friendly to the owner and hostile to the target (0:
    // nobody); starts its cooldown when applied. Script code may run: the skill is found again
    // by its serial.
    void ApplyFromOwner(int32_t position, uint16_t hostileTarget);
    bool ApplyAndCool(int32_t position, uint16_t source, uint16_t target);
    void StartCooldownOf(uint32_t serial);
    void RemoveSkillAt(int32_t position);
    void FireAttackedSkills(uint16_t attacker);
    void RecordAttacker(CActorCharacter& attacker, int32_t amount);
    void TickOverTime();
    void UpdateCooldowns(float seconds);
    // Ends the effects the predicate picks: {1}, and resumed at once when asked.
    template <typename Pick> void CancelEffects(Pick pick, bool resumeNow);
    void SerializeSkills(ZorRenderer::Serializer& s);
    void SerializeCooldowns(ZorRenderer::Serializer& s, const Common::TArray<int32_t>& kept);
    void SerializeBags(ZorRenderer::Serializer& s);

    CActorSession& m_session;
    // The fields in their order.
    CActorCharacter* m_pOwner; // not owned
    // The owner id a read record holds, until the unit binds it.
    uint16_t m_uReadOwnerId = 0;
    int32_t m_aiDamage[kDamageTypes] = {};
    int32_t m_aiDamageTaken[kDamageTypes] = {100, 100, 100, 100};
    float m_fAttackInterval = 0.0f;
    int32_t m_iAttackRange = 0;
    float m_fOverTimeTimer = 0.0f;
    uint16_t m_uLastAttackerId = 0;
    uint8_t m_uLastAttackerDungeon = kNoDungeon;
    Common::TArray<CCharacterSkill*> m_aSkills; // owned
    Common::TArray<SCooldown> m_aCooldowns;
    Common::TBag<int32_t> m_kHitMods{0};
    Common::TBag<int32_t> m_kCritMods{0};
    Common::TBag<int32_t> m_kSpeedMods{0};
    Common::TBag<int32_t> m_kHealDOTs{0};
    Common::TBag<int32_t> m_akDamageMods[kDamageTypes];
    Common::TBag<int32_t> m_akResistanceMods[kDamageTypes];
    Common::TBag<CDOTInfo> m_akDamageDOTs[kDamageTypes];
    Common::TArray<SAggro> m_aAggro;

    // Not saved: the owner's sheet and the serial of the next skill instance.
    const CDataSheet_Character* m_pSheet = nullptr;
    uint32_t m_uNextSerial = 1;
};
} // namespace Gnar
