// CCombatStats: a unit's combat state: its damage and damage taken per damage type, its attack
// interval and range, the last unit that hit it, its skill instances (from its sheet, its armour
// and its weapon) with their cooldowns, and the once-a-second timer of its over-time effects.
// It raises the skills of a trigger and adds its term to the step's sums. Owned by its unit.
#pragma once

#include <cstdint>

#include "Common/Utils/Array.h"

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CActorCharacter;
class CActorSession;
class CDataSheet_Character;
class CDataSheet_Skill;
class CDataSheet_Weapon;
struct NetSyncCrcs;

// The triggers that raise a skill.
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

class CCombatStats
{
public:
    static constexpr int kDamageTypes = 4;
    static constexpr uint8_t kNoDungeon = 255;
    static constexpr const char* kMonsterSkill = "SkillAgressHit.skill";

    // The raised skills kept for the skill effects to read; the oldest go first.
    static constexpr int32_t kRaisedKept = 64;

    // One skill the unit owns, and the seconds its cooldown has run (cooling down while set).
    struct SSkill
    {
        const CDataSheet_Skill* m_pSheet = nullptr;
        bool m_bCoolingDown = false;
        float m_fElapsed = 0.0f;
    };
    // A skill raised by an event: the trigger, the skill and the unit it is applied to (0 for
    // nobody).
    struct SRaised
    {
        int32_t m_iTrigger = 0;
        const CDataSheet_Skill* m_pSkill = nullptr;
        uint16_t m_uTarget = 0;
    };

    CCombatStats(CActorSession& session, CActorCharacter& owner);

    // Set-up from the owner's sheet: the attack range, and the armour of its armour level.
    void Init(const CDataSheet_Character& sheet);
    // Health, damage and resistance of the owner's level from the general configuration's
    // avatar level list.
    void ApplyLevelStats();
    // Swaps the armour of an old level (-1 none) for the new level's: damage taken, skills.
    void ApplyArmor(int32_t oldLevel, int32_t newLevel, const CDataSheet_Character& sheet);
    // Swaps the skills and values of a weapon (either may be null).
    void ApplyWeapon(const CDataSheet_Weapon* oldWeapon, const CDataSheet_Weapon* newWeapon);
    // One skill instance per call ("Pointer on Skill is NULL" for none).
    void AddSkill(const CDataSheet_Skill* skill);
    // Removes the first instance of the skill sheet.
    void RemoveSkill(const CDataSheet_Skill* skill);
    // Applies the owner's skills of the trigger in list order: a friendly one to the owner, a
    // hostile one to the last attacker when it still exists; a skill with a cooldown starts it.
    void ApplyTriggeredSkills(int32_t trigger);
    // Keeps an applied skill for the skill effects (the oldest kept goes first).
    void RecordApplied(int32_t trigger, const CDataSheet_Skill* skill, uint16_t target);
    // Starts the cooldown of the skill at that place of the list, when it has one.
    void StartCooldown(int32_t skill);
    // Per step: cooldowns and the over-time timer (only the sum for a unit of the dead mask),
    // then the sum.
    void Update(float stepMs);
    // The term of "CombatStats" (and "Crc").
    void AddToSyncChecksum(NetSyncCrcs& sums) const;
    int32_t GetSyncTerm() const;

    // Every field in order; skills by sheet name (a name that names no skill fails the read).
    void Serialize(ZorRenderer::Serializer& s);
    // The owner's sheet after a read.
    void SetSheet(const CDataSheet_Character* sheet) { m_pSheet = sheet; }

    void SetLastAttacker(uint16_t id, uint8_t dungeon)
    {
        m_uLastAttackerId = id;
        m_uLastAttackerDungeon = dungeon;
    }
    uint16_t GetLastAttackerId() const { return m_uLastAttackerId; }
    uint8_t GetLastAttackerDungeon() const { return m_uLastAttackerDungeon; }
    int32_t GetDamage(int32_t type) const;
    int32_t GetDamageTakenPercent(int32_t type) const;
    float GetAttackInterval() const { return m_fAttackInterval; }
    int32_t GetAttackRange() const { return m_iAttackRange; }
    const Common::TArray<SSkill>& GetSkills() const { return m_aSkills; }
    int32_t GetCooldownCount() const;
    // The skills raised last, in order.
    const Common::TArray<SRaised>& GetRaised() const { return m_aRaised; }
    float GetOverTimeTimer() const { return m_fOverTimeTimer; }

private:
    // The combat bonus of the owner's difficulty (0 for a unit of a player dungeon).
    int32_t GetDifficultyBonus() const;
    void RemoveSkillAt(int32_t index);

    CActorSession& m_session;
    CActorCharacter* m_pOwner; // not owned
    int32_t m_aiDamage[kDamageTypes] = {};
    int32_t m_aiDamageTaken[kDamageTypes] = {100, 100, 100, 100};
    float m_fAttackInterval = 0.0f;
    int32_t m_iAttackRange = 0;
    float m_fOverTimeTimer = 0.0f;
    uint16_t m_uLastAttackerId = 0;
    uint8_t m_uLastAttackerDungeon = kNoDungeon;
    Common::TArray<SSkill> m_aSkills;
    Common::TArray<SRaised> m_aRaised;
    const CDataSheet_Character* m_pSheet = nullptr;
};
} // namespace Gnar
