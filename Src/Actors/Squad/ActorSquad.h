// CActorSquad: a squad of the game world, a leader and up to three members of one dungeon that
// move in formation, fight for one target and share experience. It chooses its leader and the
// members' roles as they join and leave, lays out its formation, holds its pet's and its own
// skill with their cooldowns, grants the combo skills of a matching set of four, keeps a
// shared aggro list, runs its AI ("AISquad") and its action chain as script coroutines, levels
// up from its shared experience and picks the zones a hero squad explores. The world steps it
// once per simulation step; every rule here is lockstep state, alike on every peer.
#pragma once

#include <cstdint>

#include <functional>
#include <memory>

#include "Common/Utils/Array.h"
#include "Common/Utils/Pair.h"
#include "Src/Lua/CoroutineChain.h"
#include "ZorRenderer/Link.h"

namespace ZorRenderer
{
class Serializer;
class SerializationManager;
} // namespace ZorRenderer

namespace Gnar
{
class CActorCharacter;
class CActorDungeon;
class CActorRoom;
class CActorSession;
class CCharacterSkill;
class CDataSheet_CharacterCombo;
class CDataSheet_Skill;
class CLuaCoroutine;
class CSquadPet;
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
        // The travel bits together: the squad is on its way to, in or back from a raid.
        AssignedToRaid = 31,
    };
};

class CActorSquad
{
public:
    static constexpr int kMaxMembers = 3;
    // The result of a join that made the character leader, and of a refused one.
    static constexpr int32_t kJoinedAsLeader = 3;
    static constexpr int32_t kJoinRefused = -1;
    static constexpr uint32_t kFlagRoomUse = 0x20;
    static constexpr int kActionNameSize = 64;
    static constexpr int kReservedCooldowns = 4;
    // A save holds no more combo skills than this (three levels, a few skills each).
    static constexpr int32_t kMaxSavedComboSkills = 32;
    static constexpr const char* kAIFunction = "AISquad";
    static constexpr const char* kDefaultAction = "SquadGuard";
    // Game notices of joining and leaving: {squad id, character id}.
    static constexpr int kNoticeJoined = 37;
    static constexpr int kNoticeLeft = 38;

    // The two skills a squad holds.
    enum ESkillSlot
    {
        PetSkill = 0,
        SquadSkill = 1,
    };
    using SAggro = Common::CPair<uint16_t, int32_t>;
    using SCooldown = Common::CPair<float, CCharacterSkill*>;

    explicit CActorSquad(CActorSession& session);
    ~CActorSquad();
    CActorSquad(const CActorSquad&) = delete;
    CActorSquad& operator=(const CActorSquad&) = delete;

    // The squad id is its slot in the world's squad bag; a player dungeon's economy takes it in
    // the preferred squad slot (or the first free one).
    void Init(int8_t parentDungeon, uint16_t genericId, int16_t squadId, int32_t preferredSlot);
    // The world deletes the squad while the game goes on: its dungeon's economy frees its slots.
    void ReleaseSlot();

    // Joining and leaving (ActorSquad.cpp).
    // The character joins: 3 when it leads, its member index, or -1 (and nothing changes) when
    // the squad already has a leader and three members.
    int32_t AddMember(CActorCharacter& character);
    // The character leaves; a leader that leaves hands the lead to the first Tank, else to the
    // sturdiest member.
    void RemoveMember(CActorCharacter& character);
    // Spreads a change of aggressiveness over the living characters by their maximum.
    void AdjustAggressiveness(float delta);
    // Lays the formation out around a cell of a dungeon ("index out of range" and no change for
    // a cell off its grid).
    void SetFormationCell(int8_t dungeon, int32_t cell);
    // The cell of the character's formation slot, as a linear index of the formation grid.
    int32_t GetFormationCell(const CActorCharacter& character) const;
    int32_t GetFormationCell() const { return m_iFormationCell; }
    int8_t GetFormationDungeon() const { return m_iFormationDungeon; }
    int32_t GetFormationSlotCount() const { return m_aFormation.Count(); }
    bool IsInFormation() const;

    // Skills, combos and aggro (ActorSquadSkills.cpp).
    // "cannot set null squad skill" for none, and the squad keeps its skill; the same sheet
    // again changes nothing.
    void SetSquadSkill(const CDataSheet_Skill* skill);
    const CDataSheet_Skill* GetSquadSkill() const;
    // Replaces a skill slot's instance (none clears it): the old one's cooldown ends and its
    // permanent effect ends on the leader and the members; a new permanent one starts on them.
    void ReplaceSkill(const CDataSheet_Skill* sheet, ESkillSlot slot);
    const CCharacterSkill* GetSkill(ESkillSlot slot) const { return m_apSkills[slot].get(); }
    // The permanent skills of the squad's two slots on one character.
    void ApplyPermanentSkills(CActorCharacter& character);
    // A skill of the trigger: a friendly one to the leader and every member (cooling down when a
    // member took it), a hostile one to the enemy ("Squad Skills not friendly but with no enemy"
    // without one).
    void ApplySquadSkill(CActorCharacter* enemy, CCharacterSkill* skill, int32_t trigger);
    // The pet skill, then the squad skill, of each set flag of a member's attack.
    void FireAttackerTriggers(const SAttackFlags& flags, CActorCharacter* attacked);
    // The pet skill, then the squad skill, for a member's trigger (no enemy).
    void ApplyTriggeredSkills(int32_t trigger);
    // The squad-skill cooldowns advance by the simulation step's time (they gate the rules, so
    // every peer counts them alike).
    void UpdateCooldowns(float stepMs);
    // With a leader and three members of four different sheets: the combo whose characters they
    // are, of the leader's side, and its skills.
    void CheckCombo();
    // The combo skills of the levels above from (-1: all) up to the squad level go to every
    // character; a level at or above the squad level takes them all away.
    void ApplyComboSkills(int32_t fromLevel);
    // Takes every combo skill from the character (when given), the leader and the members.
    void RemoveComboSkills(CActorCharacter* character);
    // The squad's shared aggro, by the rule of a unit's own.
    void AddAggro(const CActorCharacter& attacker, int32_t amount);
    // Id 0 empties the list; another id leaves it, and when it was the attack character, the
    // last entry with aggro above 0 becomes the attack character.
    void ClearAggro(uint16_t id);
    const Common::TArray<SAggro>& GetAggro() const { return m_aAggro; }
    int32_t GetComboIndex() const { return m_iComboIndex; }
    const Common::TArray<const CDataSheet_Skill*>& GetComboSkills() const { return m_aComboSkills; }
    int32_t GetCooldownCount() const { return m_aCooldowns.Count(); }

    // Per frame: the pet follows the squad on screen.
    void UpdatePetFrame(float frameMs);

    // Behaviour (ActorSquadBehaviour.cpp).
    // One simulation step: the action chain, the AI, the pet, the sums.
    void Update(float stepMs);
    // Starts a squad action on the global function with (squad id, leader id): the action, or
    // the only child of the chain's innermost coroutine. With cancel the chain ends first.
    bool AddThread(const char* function, bool cancel);
    // A new action coroutine linked as AddThread links it, not started (the caller starts it).
    CLuaCoroutine* PrepareActionThread();
    // Ends the action chain, each coroutine's "Cancel" innermost first, and the living
    // characters' own actions.
    void CancelCurrentAction();
    // Runs the AI on another function until that coroutine ends.
    bool SetAI(const char* function);
    bool IsAIRunning() const { return m_bAIRunning; }
    void SetAIRunning(bool running) { m_bAIRunning = running; }
    CLuaCoroutine* GetAI() const { return m_pAI; }
    CLuaCoroutine* GetAction() const { return m_pAction; }
    // Sends the squad to a raid: the notice script, the action cancelled, "SquadRaidGo".
    bool RaidGo(int32_t raidId);
    // Experience: to the leader or a member of the id, or split among the living (id 0).
    void GainXP(int32_t amount, uint16_t characterId);
    int32_t GetXP() const;
    void UpdateLevel();
    // The character the asking member should attack: its order, the squad's order, else the
    // largest aggro; 0 for none.
    uint16_t GetMostAggroCharacter(CActorCharacter& asking);
    bool IsSquadMoving() const;

    // Exploration (ActorSquadExplore.cpp).
    // The zone a hero squad explores next from a cell; 0 when nothing was chosen.
    int16_t GetExploreZone(int32_t cell);
    bool TryZone(int16_t zone, int16_t& out);
    bool TryNeighbourZones(int16_t zone, int16_t& out);
    // A hero squad in a player dungeon loses destruction reputation and leaves at 0.
    void AdjustDestructionRep(int32_t amount);
    // Every living character takes the cell as its patrol cell.
    void SetPatrolCell(int32_t cell);
    // The squad's pet becomes a new one of the pet sheet of that name (none for an unknown
    // name); the pet skill is cleared.
    void SetPet(const char* name);
    CSquadPet* GetPet() const { return m_pPet.get(); }
    const Common::TArray<int16_t>& GetExploredZones() const { return m_aExploredZones; }
    Common::TArray<int16_t>& GetExploredRooms() { return m_aExploredRooms; }
    int32_t GetDestructionRep() const { return m_iDestructionRepLeft; }
    int32_t GetInterestsLeft() const { return m_iInterestsLeft; }
    void SetInterestsLeft(int32_t left) { m_iInterestsLeft = left; }
    // The interests left, which then drop by one (not past the least number).
    int32_t TakeInterest() { return m_iInterestsLeft > INT32_MIN ? m_iInterestsLeft-- : m_iInterestsLeft; }

    // Queries.
    // The walk speed of the slowest character ("Calling GetRadius with no leader...." and 0
    // without a leader).
    float GetSpeed() const;
    // The leader's current dungeon and cell (their messages and 0 without a leader).
    int8_t GetCurrentDungeonId() const;
    int32_t GetCurrentCellId() const;
    // Appends the leader (when present), then every member, living or not.
    void GetMembers(Common::TArray<CActorCharacter*>& out) const;
    int32_t GetAliveCount() const;
    // The members' ids (not the leader's), in member order.
    const Common::TArray<uint16_t>& GetMemberIds() const { return m_aMembers; }
    const Common::TArray<int32_t>& GetMemberXP() const { return m_aMemberXP; }
    CActorCharacter* GetLeaderCharacter() const;
    uint16_t GetLeader() const { return m_uLeader; }
    int32_t GetLeaderXP() const { return m_iLeaderXP; }
    // Neither leader nor members: the world deletes the squad.
    bool IsEmpty() const { return m_uLeader == 0 && m_aMembers.Count() == 0; }
    // The squad's sum to "Squad" and to "Crc".
    void AddToSyncChecksum(NetSyncCrcs& sums) const;
    int32_t GetSyncTerm() const;

    // The saved body; reading checks the counts and that every character exists.
    void Serialize(ZorRenderer::Serializer s);
    static CActorSquad* MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t classId);
    // After a whole world was read: the squad holds its economy slot and lays its formation out
    // again from the read characters.
    void OnRead();

    // State.
    int16_t GetSquadId() const { return m_iSquadId; }
    uint16_t GetGenericId() const { return m_uGenericId; }
    int8_t GetParentDungeon() const { return m_iParentDungeon; }
    uint32_t GetStatus() const { return m_uStatus; }
    void SetStatus(uint32_t status) { m_uStatus = status; }
    int32_t GetLevel() const { return m_iLevel; }
    float GetScanRange() const { return m_fScanRange; }
    float GetTotalMaxAggressiveness() const { return m_fTotalMaxAggressiveness; }
    int32_t GetLeaveCell() const { return m_iLeaveCell; }
    void SetLeaveCell(int32_t cell) { m_iLeaveCell = cell; }
    uint16_t GetAttackCharacter() const { return m_uAttackCharacter; }
    void SetAttackCharacter(uint16_t id) { m_uAttackCharacter = id; }
    int32_t GetRaidId() const { return m_iRaidId; }
    bool GetRaidWon() const { return m_bRaidWon; }
    void SetRaidWon(bool won) { m_bRaidWon = won; }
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
    ZorRenderer::Link& GetPetLink() { return m_petLink; }

private:
    CActorCharacter* Character(uint16_t id) const;
    // The leader and the members that exist, living or not: the leader first.
    void ForEach(const std::function<void(CActorCharacter&)>& visit) const;
    // Joining: where the character goes; its result.
    int32_t Place(CActorCharacter& character);
    void ShareAggressiveness();
    // The formation slots around the formation cell.
    void LayOutFormation();
    void GiveRole(CActorCharacter& character);
    // Leaving: the member that takes the lead, -1 for none.
    int32_t PickNewLeader() const;
    void Promote(int32_t member);
    void Notify(int notice, uint16_t character) const;
    // The damage taken of types 1, 3 and 2 added up.
    static int32_t DamageTakenSum(const CActorCharacter& character);
    // Applies a skill from the squad to a character (none: false).
    bool ApplyTo(const CCharacterSkill& skill, CActorCharacter* character);
    const CDataSheet_CharacterCombo* GetComboList() const;
    // Coroutines.
    bool StartCoroutine(const char* function, CLuaCoroutine* coroutine, bool withLeader);
    // Ends a coroutine and its chain, children first, each with its "Cancel" (squad id); deleted
    // when not being resumed (else after the step).
    void EndCoroutine(CLuaCoroutine* coroutine);
    // The saved body's pieces (ActorSquadSave.cpp); the has-pet byte, then the pet's record.
    void SerializePet(ZorRenderer::Serializer& s);
    void SerializeCharacters(ZorRenderer::Serializer& s);
    bool BindReadCharacters(ZorRenderer::Serializer& s);
    void SerializeFormation(ZorRenderer::Serializer& s);
    void SerializeAggro(ZorRenderer::Serializer& s);
    void SerializeCooldowns(ZorRenderer::Serializer& s);
    void BindReadCooldowns();
    void SerializeComboSkills(ZorRenderer::Serializer& s);
    // Exploration.
    CActorDungeon* GetLeaderDungeon() const;
    bool StartRoomAction(const CActorRoom& room, int16_t& out, bool destroy);

    CActorSession& m_session;

    // The fields in their order.
    uint32_t m_uStatus = 0;
    int16_t m_iSquadId = -1;
    uint16_t m_uGenericId = 0;
    int8_t m_iParentDungeon = -1;
    uint16_t m_uLeader = 0;
    int32_t m_iLeaderXP = 0;
    Common::TArray<uint16_t> m_aMembers;
    bool m_bAIRunning = false;
    CLuaCoroutine* m_pAI = nullptr;     // owned
    CLuaCoroutine* m_pAction = nullptr; // owned
    char m_szDefaultAction[kActionNameSize] = {};
    int32_t m_iFormationCell = 0;
    int8_t m_iFormationDungeon = 0;
    // The (x, y) of the formation slots: slot 0 the leader's, slot k + 1 member k's.
    Common::TArray<Common::CPair<int32_t, int32_t>> m_aFormation;
    int32_t m_iLeaveCell = 0;
    float m_fScanRange = 0.0f;
    float m_fTotalMaxAggressiveness = 0.0f;
    int32_t m_iLevel = 0;
    uint16_t m_uAttackCharacter = 0;
    int16_t m_iTargetRoom = 0;
    int32_t m_iInterestsLeft = 0;
    int32_t m_iRaidId = 0;
    bool m_bRaidWon = false;
    Common::TArray<SAggro> m_aAggro;
    Common::TArray<int32_t> m_aMemberXP;
    std::unique_ptr<CCharacterSkill> m_apSkills[2];
    Common::TArray<const CDataSheet_Skill*> m_aComboSkills;
    int32_t m_iComboIndex = -1;
    Common::TArray<SCooldown> m_aCooldowns;
    Common::TArray<int16_t> m_aExploredZones;
    Common::TArray<int16_t> m_aExploredRooms;
    int16_t m_iLastNeighbourZone = 0;
    int32_t m_iRepeatCount = 0;
    int32_t m_iDestructionRepLeft = 0;
    std::unique_ptr<CSquadPet> m_pPet;
    int32_t m_iBaseMark = 0;

    // The player's room-use order (squad commands).
    uint16_t m_uRoomUseCounter = 0;
    uint32_t m_uFlags = 0;
    // The saved forms of the units, aggro and cooldowns: a read run keeps references into them
    // until it ends, and the squad binds them once the record is read.
    struct SSaved
    {
        CActorCharacter* m_pLeader = nullptr;
        Common::TArray<CActorCharacter*> m_aMembers;
        Common::TArray<Common::CPair<int32_t, int32_t>> m_aAggro;
        Common::TArray<Common::CPair<float, int32_t>> m_aCooldowns;
    };
    SSaved m_kSaved;
    // Not saved: the pet's render link, and coroutines a script still ran on when they ended
    // (deleted at the next step).
    ZorRenderer::Link m_petLink;
    CCoroutineChain m_kChain;
    // Set by Init and by a whole read: only such a squad holds a slot of its dungeon's economy
    // (a squad of a refused read holds none).
    bool m_bLive = false;
};
} // namespace Gnar
