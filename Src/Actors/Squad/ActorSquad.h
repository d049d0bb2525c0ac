// CActorSquad: a squad of the game world, a leader with up to three members. This small form
// keeps the squad's ids, its status bits, its shared aggro and its two skills (the pet's and the
// squad's, fired on the members' triggers and attacks), and adds its sums each step; its
// behaviour comes with the squad itself.
#pragma once

#include <cstdint>

#include <memory>

#include "Common/Utils/Array.h"
#include "Common/Utils/Pair.h"
#include "ZorRenderer/Link.h"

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
class CDataSheet_Skill;
struct NetSyncCrcs;
struct SAttackFlags;

// The bits of a squad's status; scripts see the same values.
struct ESquadStatus
{
    enum Type : uint32_t
    {
        GoingToRaid = 1,
        GoingWorldMap = 2,
        InRaidDungeon = 4,
        ReturningFromRaid = 8,
        ReturningWorldMap = 16,
        Ordered = 32,
        Neutral = 64,
        NonAttackable = 128,
        CombatOrdered = 256,
        Lock = 512,
    };
};

class CActorSquad
{
public:
    static constexpr int kMaxMembers = 3;
    static constexpr uint32_t kFlagRoomUse = 0x20;
    static constexpr int kActionNameSize = 64;

    explicit CActorSquad(CActorSession& session);
    virtual ~CActorSquad();
    CActorSquad(const CActorSquad&) = delete;
    CActorSquad& operator=(const CActorSquad&) = delete;

    void Init(int8_t dungeon, uint16_t id, int32_t slot, int32_t argument);
    // The two skills a squad holds.
    enum ESkillSlot
    {
        PetSkill = 0,
        SquadSkill = 1,
    };
    using SAggro = Common::CPair<uint16_t, int32_t>;

    // One simulation step: the skill cooldowns run, then the squad adds its sums.
    void Update(float stepMs);
    void UpdateCooldowns(float frameMs);
    // Ids, dungeon, leader, member count and members to "Squad" and to "Crc".
    void AddSyncValues(NetSyncCrcs& sums) const;
    // The saved body: id, slot, dungeon, argument, leader and members.
    void Serialize(ZorRenderer::Serializer s);
    // A squad of the read run's world.
    static CActorSquad* MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t classId);

    void SetLeader(uint16_t id) { m_uLeader = id; }
    // False when the squad is full.
    bool AddMember(uint16_t id);
    void RemoveMember(uint16_t id);
    // The leader and the members whose units exist and are not gone.
    int32_t GetAliveCount() const;
    // The walk speed of the slowest of the leader and the members, each its speed x (speed
    // modifier + 100) / 100; "Calling GetRadius with no leader...." without a leader.
    float GetSpeed() const;
    // Ends the squad's current action.
    void CancelCurrentAction();
    // The cell of a dungeon the squad forms up on.
    void SetFormationCell(int8_t dungeon, int32_t cell);
    int8_t GetFormationDungeon() const { return m_iFormationDungeon; }
    int32_t GetFormationCell() const { return m_iFormationCell; }
    // Every living member and the living leader take the cell as interest cell.
    void SetInterestCell(int32_t cell);
    // Starts the squad's script action of that name; the flag takes over from the current one.
    void AddThread(const char* action, bool takeOver);
    const char* GetCurrentAction() const { return m_szAction; }
    bool GetTakeOver() const { return m_bTakeOver; }
    int32_t GetCancelledActions() const { return m_iCancelledActions; }
    // Sends the squad to the world-map point's raid: "DeliverNoticeSentToRaid" with the local
    // player's dungeon and the squad id, the action cancelled, the point stored, "SquadRaidGo"
    // started and the raid progress cleared.
    void SendToRaid(int32_t point);
    int32_t GetRaidTarget() const { return m_iRaidTarget; }
    int32_t GetRaidProgress() const { return m_iRaidProgress; }
    // "cannot set null squad skill" for none, and the squad keeps its skill; the same sheet
    // again changes nothing.
    void SetSquadSkill(const CDataSheet_Skill* skill);
    const CDataSheet_Skill* GetSquadSkill() const;
    // Replaces a skill slot's instance (none clears it): the old one's cooldown ends and its
    // permanent effect ends on the leader and the members; a new permanent one starts on them.
    void ReplaceSkill(const CDataSheet_Skill* sheet, ESkillSlot slot);
    const CCharacterSkill* GetSkill(ESkillSlot slot) const { return m_apSkills[slot].get(); }
    // A skill of the trigger: a friendly one to the leader and every member (cooling down when a
    // member took it), a hostile one to the enemy ("Squad Skills not friendly but with no enemy"
    // without one).
    void ApplySquadSkill(CActorCharacter* enemy, CCharacterSkill* skill, int32_t trigger);
    // The pet skill, then the squad skill, of each set flag of a member's attack.
    void FireAttackerTriggers(const SAttackFlags& flags, CActorCharacter* attacked);
    // The pet skill, then the squad skill, for a member's trigger (no enemy).
    void ApplyTriggeredSkills(int32_t trigger);
    // The permanent skills of the squad's two slots on one unit.
    void ApplyPermanentSkills(uint16_t id);
    // Spreads a change of aggressiveness: every living member, then the living leader, takes its
    // share max / total max x delta, compared with the thresholds on its own.
    void AdjustAggressiveness(float delta);
    // The squad's shared aggro, by the rule of a unit's own.
    void AddAggro(const CActorCharacter& attacker, int32_t amount);
    const Common::TArray<SAggro>& GetAggro() const { return m_aAggro; }
    uint32_t GetStatus() const { return m_uStatus; }
    void SetStatus(uint32_t status) { m_uStatus = status; }
    int32_t GetCooldownCount() const { return m_aCooldowns.Count(); }
    // The leader's current cell ("Calling GetCurrentCellId with no Leader" and -1 without one).
    int32_t GetCurrentCellId() const;
    // The dungeon the leader stands in (the squad's own without a leader).
    int8_t GetCurrentDungeonId() const;
    // The action the squad falls back to, cut to 63 characters.
    void SetDefaultAction(const char* name);
    const char* GetDefaultAction() const { return m_szDefaultAction; }
    int32_t GetBaseMark() const { return m_iBaseMark; }
    void SetBaseMark(int32_t mark) { m_iBaseMark = mark; }
    uint16_t GetRoomUseCounter() const { return m_uRoomUseCounter; }
    void SetRoomUseCounter(uint16_t counter) { m_uRoomUseCounter = counter; }
    int16_t GetTargetRoom() const { return m_iTargetRoom; }
    void SetTargetRoom(int16_t room) { m_iTargetRoom = room; }
    uint32_t GetFlags() const { return m_uFlags; }
    void SetFlags(uint32_t flags) { m_uFlags = flags; }

    // Neither leader nor members: the world deletes the squad.
    bool IsEmpty() const { return m_uLeader == 0 && m_aMembers.Count() == 0; }

    uint16_t GetId() const { return m_uId; }
    int32_t GetSlot() const { return m_iSlot; }
    int8_t GetDungeon() const { return m_iDungeon; }
    int32_t GetArgument() const { return m_iArgument; }
    uint16_t GetLeader() const { return m_uLeader; }
    const Common::TArray<uint16_t>& GetMembers() const { return m_aMembers; }
    ZorRenderer::Link& GetPetLink() { return m_petLink; }

private:
    void UpdateSkillCooldowns(float stepMs);
    // Applies a skill to the unit of an id (none: false).
    bool ApplyTo(const CCharacterSkill& skill, uint16_t id);

    CActorSession& m_session;
    uint16_t m_uId = 0;
    int32_t m_iSlot = -1;
    int8_t m_iDungeon = -1;
    int32_t m_iArgument = 0;
    uint16_t m_uLeader = 0;
    Common::TArray<uint16_t> m_aMembers;
    int8_t m_iFormationDungeon = -1;
    int32_t m_iFormationCell = -1;
    char m_szAction[kActionNameSize] = {};
    bool m_bTakeOver = false;
    int32_t m_iCancelledActions = 0;
    int32_t m_iRaidTarget = -1;
    int32_t m_iRaidProgress = 0;
    uint32_t m_uStatus = 0;
    Common::TArray<SAggro> m_aAggro;
    std::unique_ptr<CCharacterSkill> m_apSkills[2];
    // Running cooldowns of the two skills: seconds and the instance.
    Common::TArray<Common::CPair<float, CCharacterSkill*>> m_aCooldowns;
    char m_szDefaultAction[kActionNameSize] = {};
    int32_t m_iBaseMark = 0;
    uint16_t m_uRoomUseCounter = 0;
    int16_t m_iTargetRoom = -1;
    uint32_t m_uFlags = 0;
    ZorRenderer::Link m_petLink;
};
} // namespace Gnar
