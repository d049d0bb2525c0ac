// CActorCharacter: one unit of the game world (an avatar, a worker, a monster, a hero, a
// non-player character, a boss or a mini-boss), made from its character sheet. Everything it
// does over time is a script coroutine it owns: its action chain, its AI and its move
// coroutine, and the skill effects running on it. The game world makes it, steps it once per
// simulation step, and releases it before deleting it; every step it adds its three sums.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Quaternion.h"
#include "Common/Math/Vector3.h"
#include "Common/Utils/Array.h"
#include "Common/Utils/Bag.h"
#include "Common/Utils/Map.h"
#include "Src/Actors/Character/CharacterAnim.h"
#include "Src/Actors/Character/CharacterTypes.h"
#include "Src/Actors/Character/EffectData.h"
#include "Src/Actors/Character/EffectIndex.h"
#include "Src/Lua/CoroutineChain.h"
#include "Src/Lua/CoroutineSleeper.h"
#include "ZorRenderer/Link.h"

namespace ZorRenderer
{
class Serializer;
class SerializationManager;
} // namespace ZorRenderer

namespace Gnar
{
namespace Gfx
{
class CObject;
struct CFxDesc;
} // namespace Gfx
class CActorPlayerDungeon;
class CDungeonLordModel;
class CActorWeapon;
class CCombatStats;
class CActorRoom;
class CActorSession;
class CActorSquad;
class CDataSheet_Character;
class CDataSheet_Difficulty;
class CDataSheet_FX;
class CDataSheet_Model;
class CDataSheet_Sound;
class CDataSheet_WeaponSounds;
template <typename T> class TSheetRecords;
class CDungeonProps;
class CLuaCoroutine;
class CLuaParams;
class CNavCell;
class CNavMap;
class CPathFindRequest;
struct NetSyncCrcs;

class CActorCharacter final : public ICoroutineSleeper
{
public:
    // The longest function name a coroutine keeps (with its terminator).
    static constexpr int kFunctionNameSize = 32;
    // The most values an action is resumed with.
    static constexpr int32_t kMaxActionReturns = 5;
    static constexpr int kHands = 2;
    static constexpr int kSkinEffectSlots = 4;
    static constexpr int32_t kDefaultInterestAfterCreation = EInterest::Guard;
    static constexpr const char* kMoveFunction = "SkillMoveAlways";
    static constexpr const char* kDeadFunction = "SkillDead";

    // The floating-text colours (0xAARRGGBB) of a health change: a loss or a gain, on the
    // local player's team or another.
    static constexpr uint32_t kLossColourLocal = 0xFFFF0000u;
    static constexpr uint32_t kLossColourOther = 0xFFFFFF00u;
    static constexpr uint32_t kGainColourLocal = 0xFF00FF00u;
    static constexpr uint32_t kGainColourOther = 0xFF1BCC78u;

    // A player's click order: the character it targets (0 for none), the cell of the order's
    // dungeon, the room and the dungeon prop it names (or none), and that dungeon.
    struct SClickOrder
    {
        uint16_t m_uTargetId = 0;
        CNavCell* m_pCell = nullptr;
        CActorRoom* m_pRoom = nullptr;
        CDungeonProps* m_pProp = nullptr;
        int8_t m_iDungeon = -1;
    };

    // The room prop the unit's render object hangs on: its dungeon, room, prop group and item,
    // and the bone.
    struct SRoomPropAttachment
    {
        static constexpr int kBoneSize = 32;
        int8_t m_iDungeon = -1;
        int16_t m_iRoomId = 0;
        int32_t m_iGroup = 0;
        int32_t m_iItem = 0;
        char m_szBone[kBoneSize] = {};
    };

    // What the last combat order aimed at: its kind and the generic id (or room id) of the
    // target. Each kind has the whole id, so no id can be taken for another kind's.
    struct STarget
    {
        enum EKind : uint8_t
        {
            None = 0,
            Character = 1,
            Prop = 2,
            Room = 3,
        };
        EKind m_eKind = None;
        uint16_t m_uId = 0;

        bool operator==(const STarget& other) const = default;
        // The id of a character target, 0 for any other kind.
        uint16_t GetCharacterId() const { return m_eKind == Character ? m_uId : 0; }
        // The saved key: the kind in the high 16 bits, the id in the low 16.
        uint32_t ToKey() const;
        // False for a key of no kind (or of none with an id).
        static bool FromKey(uint32_t key, STarget& target);
    };

    // The sheet-derived and progress values of the unit, saved as one record.
    struct SCharacterData
    {
        float m_fSpeed = 0.0f;
        float m_fRadius = 0.0f;
        float m_fSecondTunable = 0.0f;
        float m_fAura = 0.0f;
        float m_fScanRange = 0.0f;
        int32_t m_iHealth = 0;
        int32_t m_iMaxHealth = 0;
        float m_fAggressiveness = 0.0f;
        float m_fMaxAggressiveness = 0.0f;
        bool m_bHasAggressiveness = false;
        int32_t m_iDeathExperience = 0;
        int32_t m_iExperience = 0;
        int32_t m_iLevel = 0;
        float m_fModelScale = 0.0f;
        int32_t m_iKind = 0;
        // CRC-32 of a behaviour name to the script function that runs it.
        Common::TMap<uint32_t, std::string> m_kBehaviours;
    };

    // A skill effect running on the unit, with the id of the unit that caused it.
    struct SEffect
    {
        uint16_t m_uSource = 0;
        CLuaCoroutine* m_pCoroutine = nullptr; // owned
        // Asleep: the effects' update m_uDueAt resumes it; its timer stands as update
        // m_uSleptAt - 1 left it.
        bool m_bAsleep = false;
        uint32_t m_uSleptAt = 0;
        uint32_t m_uDueAt = 0;
    };

    explicit CActorCharacter(CActorSession& session);
    ~CActorCharacter();
    CActorCharacter(const CActorCharacter&) = delete;
    CActorCharacter& operator=(const CActorCharacter&) = delete;

    // Fills a constructed unit from its sheet: false (and nothing made) when the sheet does not
    // exist. The position is the spawn position in the current dungeon.
    bool Init(const char* sheetName, uint16_t id, int8_t parentDungeon, int8_t currentDungeon,
              const Common::FixedVector3& position, int32_t level, bool withWeapon);
    // One simulation step.
    void Update(float stepMs);
    // Per frame: the displayed position follows the logical one.
    void UpdateMovement(float frameMs);
    // Lets go of everything the unit holds before it is deleted.
    void Release();

    // Starts an action coroutine on the global function with the pack: it becomes the action,
    // or hangs under the innermost coroutine of the action chain, which waits until it ends.
    // With cancel set, the current action chain ends first. The result of the start.
    bool AddThread(const char* function, CLuaParams& params, bool cancelCurrent);
    // A new action coroutine linked as AddThread links it, not started (the caller starts it).
    CLuaCoroutine* PrepareActionThread();
    // Ends the action chain, each coroutine's "Cancel" function innermost first.
    void CancelCurrentAction();
    // Replaces the AI function (a name of 32 characters or more is refused); the AI is not
    // started again here.
    void SetAI(const char* function, bool cancelCurrent);
    // Starts the AI coroutine when it has no thread, and lets it run every step.
    void StartAI();
    // Stops updating the AI coroutine, which is kept for StartAI.
    void PauseAI() { m_bAIRunning = false; }
    // Cancels the path request and starts the move coroutine again.
    void StopMove();
    // The values (at most five) the action is resumed with.
    void SetActionReturns(int32_t count, const int32_t* values);
    // The same, and the action resumes at the next update.
    void ResumeAction(int32_t count, const int32_t* values);

    // Adds to health within 0..max health; a unit of the dead mask takes nothing (0). Shows the
    // amount when asked; runs the death and the health triggers. The new health.
    int32_t AdjustHealth(int32_t amount, bool show);
    // The death bookkeeping.
    void Die();
    // A floating text above the unit, for the local player alone (a unit of its dungeon or in
    // it, not while a save is read); colour 0xAARRGGBB.
    void ShowText(const char* text, uint32_t colour) const;
    // The unit's squad, or null.
    CActorSquad* GetSquad() const;
    void LeaveSquad();
    // "Character", "CharacterData" and "CharacterPosition", each also to "Crc".
    void AddSyncValues(NetSyncCrcs& sums) const;

    // Orders, behaviours and decisions (ActorCharacterOrders.cpp).
    // A player's click: an attack, a guard of the lord, the use of a prop or a move, for the
    // unit or its squad.
    void SetCombatOrdered(const SClickOrder& order);
    // Whether the unit may use the dungeon prop now.
    bool CanUseDungeonProp(const CDungeonProps& prop) const;
    // Starts the command skill of that number (1 to 7) beside the current action.
    void LaunchSkill(int32_t command);
    // Runs the behaviour of that name with the argument: -1 when the sheet has none, 0 when
    // nothing started, 1 when it (or the squad's fight) started.
    int32_t RunBehaviour(const char* name, int32_t argument);
    // Leaves the room the unit works in (a worker) or uses (a monster).
    void ReleaseRoomUse();
    // Adds an interest 1 to 13 once; other values are refused.
    void AddInterest(int32_t interest);
    const Common::TArray<int32_t>& GetInterests() const { return m_aInterests; }
    // The patrol cell; without one the current cell becomes it.
    int32_t GetPatrolCell();
    // The skill the interests decide on: its name (at most kDecisionNameSize characters with the
    // terminator) and its arguments (at most kMaxDecisionArguments); the number of arguments, 0
    // when nothing wins (the name is then empty).
    static constexpr int kDecisionNameSize = 20;
    static constexpr int kMaxDecisionArguments = 2;
    int32_t GetNextDecision(char* name, int32_t* arguments);
    // The unit hangs on the prop (group, item) of the room at the bone; a second attachment
    // replaces the first.
    void AttachToRoomProp(int8_t dungeon, int16_t roomId, int32_t group, int32_t item, const char* bone);
    void DetachFromRoomProp() { m_bAttachedToRoomProp = false; }
    const SRoomPropAttachment* GetRoomPropAttachment() const
    {
        return m_bAttachedToRoomProp ? &m_kRoomPropAttachment : nullptr;
    }

    // Experience, levels and equipment levels (ActorCharacterProgress.cpp).
    // Only monsters and the avatar of a player dungeon gain, until their last level.
    bool CanGainXP() const;
    // True when an avatar of the local player's dungeon gained a level outside a campaign.
    bool GainXP(int32_t amount, bool force);
    // Exactly the experience the next level needs.
    void GainOneLevel();
    void CheckMonsterLevelUp();
    bool CheckAvatarLevelUp();
    // The avatar level's combat values and ten more mana cap.
    void ApplyAvatarLevel();
    // The model of the level's entry, the armour of the level in the combat statistics.
    void SetArmorLevel(int32_t level, bool cancelAction);
    // The level whose model entry has that name, else that model alone.
    void SetArmor(const char* modelName);
    // The first hand takes the weapon entry of the level.
    void SetWeaponLevel(int32_t level);
    void SetWeaponByName(const char* weaponName);
    // Empties a hand slot.
    void ResetHand(int hand, bool dropFlag);
    int32_t GetWeaponLevel() const { return m_iWeaponLevel; }
    int32_t GetArmorLevel() const { return m_iArmorLevel; }

    // Allegiance and aggressiveness (ActorCharacterProgress.cpp).
    // Adds delta within 0..max and compares the change with the thresholds (forced: the new
    // value alone); in a squad, unless ignored, the squad spreads delta instead. Nothing without
    // aggressiveness. The new value.
    float AdjustAggressiveness(float delta, bool ignoreSquad, bool forceThresholds);
    // The unit goes over to another parent dungeon: its counts, reputation, team and colour.
    void ChangeAllegiance(int8_t parentDungeon);

    // Movement and facing (ActorCharacterMovement.cpp).
    // Moves the logical position; then, when a cell of the current dungeon's grid lies under
    // it, that cell becomes the current cell, and a new zone takes the id from the old zone's
    // list. The teleport flag brings the displayed position along at once; otherwise the
    // displayed position covers the move over the next step's frames. Entering the grid's
    // watched cell calls "DeliverNoticeCellEntered" (parent dungeon, id).
    void SetPosition(const Common::FixedVector3& position, bool teleport);
    // The unit's own walk speed in world units per second: speed x (100 + speed modifier) / 100.
    float GetSpeed() const;
    // Asks for a turn of 0.25 s towards the horizontal direction (nothing for (0, 0) or the
    // direction already wanted).
    void SetDirection(float x, float y);
    // Turns at once (nothing for (0, 0) or the direction already wanted).
    void SetFacing(float x, float y);
    // The render object's rotation from the facing: models look along their local -y.
    void UpdateOrientation();
    // The same rotation from the facing as it stands, not normalized again.
    void ApplyFacing();
    // Moves the unit into the dungeon of that index, or into limbo with -1 (out of every
    // dungeon, hidden, its effects ended). An index outside the world, or a dungeon whose grid
    // has no cells, shows its message and changes nothing.
    void ChangeDungeon(int32_t index);
    const Common::Vector3& GetWantedDirection() const { return m_wantedDirection; }
    float GetTurnAngle() const { return m_fTurnAngle; }
    float GetRemainingTurn() const { return m_fRemainingTurn; }
    const Common::Vector3& GetRenderVelocity() const { return m_renderVelocity; }
    void SetTargetCell(int32_t cell) { m_iTargetCell = cell; }
    // The difficulty level of the unit's place: the world's difficulty, and in the central zone
    // that plus the players but one (none in a campaign), within 1..8.
    int32_t GetDifficultyLevel() const;
    // The general configuration's difficulty entry of that level, or null.
    const CDataSheet_Difficulty* GetDifficulty() const;
    // The grid of the current dungeon, or null.
    CNavMap* GetGrid() const;
    // The linear index of the cell under the unit in its current dungeon's grid; -1 off it.
    int32_t GetCurrentCellIndex() const;

    // The saved body (see ActorCharacterSave.cpp).
    void Serialize(ZorRenderer::Serializer s);
    static CActorCharacter* MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t classId);

    // State.
    uint16_t GetId() const { return m_uId; }
    const CDataSheet_Character* GetSheet() const { return m_pSheet; }
    int32_t GetKind() const { return m_kData.m_iKind; }
    const SCharacterData& GetData() const { return m_kData; }
    SCharacterData& GetData() { return m_kData; }
    uint32_t GetStatus() const { return m_uStatus; }
    uint32_t GetStateFlags() const { return m_uStatus; }
    void SetStateFlags(uint32_t flags) { m_uStatus = flags; }
    bool HasStatus(uint32_t bits) const { return (m_uStatus & bits) != 0; }
    // Dead, dying, a prisoner or in limbo.
    bool IsGone() const { return HasStatus(ECharacterStatus::DeadMask); }
    // Hidden and queued for deletion by the game world.
    bool IsMarkedForDeletion() const { return HasStatus(ECharacterStatus::Hidden); }
    uint8_t GetHighlight() const { return m_uHighlight; }
    void SetHighlight(uint8_t bits) { m_uHighlight = bits; }
    // Pointing (5) and selecting (10) mark the unit by its team and its squad mates with their
    // own bits; other bits go on as they are. Off clears the bits, and with propagate the mates'.
    void SetHighlight(uint8_t bits, bool on, bool propagate);
    // The bits on every other member of the unit's squad, without propagation.
    void HighlightSquadMates(uint8_t bits, bool on);
    int8_t GetParentDungeon() const { return m_iParentDungeon; }
    int8_t GetCurrentDungeon() const { return m_iCurrentDungeon; }
    // The dungeon the unit stands in.
    int8_t GetDungeon() const { return m_iCurrentDungeon; }
    int8_t GetTeam() const { return m_iTeam; }
    void SetTeam(int8_t team) { m_iTeam = team; }
    int16_t GetZone() const { return m_iZone; }
    int32_t GetHealth() const { return m_kData.m_iHealth; }
    int32_t GetMaxHealth() const { return m_kData.m_iMaxHealth; }
    int32_t GetLevel() const { return m_kData.m_iLevel; }
    int32_t GetExperience() const { return m_kData.m_iExperience; }
    const Common::FixedVector3& GetPosition() const { return m_position; }
    const Common::FixedVector3& GetRenderPosition() const { return m_renderPosition; }
    const Common::Vector3& GetFacing() const { return m_facing; }
    CNavCell* GetCurrentCell() const { return m_pCell; }
    int32_t GetTargetCell() const { return m_iTargetCell; }
    const STarget& GetCombatTarget() const { return m_kCombatTarget; }
    void SetCombatTarget(const STarget& target) { m_kCombatTarget = target; }
    // World units per second: the push others give the unit in a step, and the velocity its
    // steering gives it; the dungeon's mover consumes both.
    Common::Vector3& GetPush() { return m_push; }
    const Common::Vector3& GetPush() const { return m_push; }
    Common::Vector3& GetStepVelocity() { return m_stepVelocity; }
    const Common::Vector3& GetStepVelocity() const { return m_stepVelocity; }

    CCombatStats* GetCombatStats() const { return m_pCombatStats.get(); }
    // The hand slot 0 (the main weapon) or 1, or null.
    CActorWeapon* GetHand(int hand) const
    {
        return hand >= 0 && hand < kHands ? m_apHands[hand].get() : nullptr;
    }
    CLuaCoroutine* GetAction() const { return m_pAction; }
    CLuaCoroutine* GetAI() const { return m_pAI; }
    CLuaCoroutine* GetMove() const { return m_pMove; }
    bool IsAIRunning() const { return m_bAIRunning; }
    // The function name of the action, "" when idle.
    const char* GetCurrentSkill() const;
    const Common::TArray<SEffect>& GetEffects() const { return m_aEffects; }
    // The effects walked by index: a resumed script may add or end effects.
    Common::TArray<SEffect>& GetEffects() { return m_aEffects; }
    // Takes an effect coroutine over (its thread is started by the caller).
    void AddEffect(uint16_t source, CLuaCoroutine* coroutine);
    // The first effect of the list that source started under that name (cut as coroutines cut
    // names), with a thread when running is set; null when none is.
    CLuaCoroutine* FindEffect(uint16_t source, const char* name, bool running) const;
    // Counts every sleeping effect's timer down by the updates it was left out of.
    void WakeEffects();
    // A sleeping effect is read or changed: it counts down and is updated from then on.
    void WakeCoroutine(CLuaCoroutine& record) override;
    int16_t GetSquadId() const { return m_iCurrentSquadId; }
    void SetSquadId(int16_t squad) { m_iCurrentSquadId = squad; }
    bool IsInLimbo() const { return m_bInLimbo; }
    int32_t GetDefaultInterest() const { return m_iDefaultInterest; }
    void SetDefaultInterest(int32_t interest) { m_iDefaultInterest = interest; }
    // The cell of the Patrol interest: the creation cell.
    int32_t GetInterestCell() const { return m_iPatrolCell; }
    void SetInterestCell(int32_t cell) { m_iPatrolCell = cell; }
    int32_t GetLeaveValue() const { return m_iLeaveValue; }
    void SetLeaveValue(int32_t value) { m_iLeaveValue = value; }
    bool IsSleeping() const { return m_bSleeping; }
    // While set, aggressiveness does not change by itself.
    void SetSleeping(bool sleeping) { m_bSleeping = sleeping; }
    bool IsAvailable() const { return m_bAvailable; }
    CPathFindRequest* GetPathRequest() const { return m_pPathRequest; }
    void SetPathRequest(CPathFindRequest* request) { m_pPathRequest = request; }
    bool IsPathReady() const { return m_bPathReady; }
    void SetPathReady(bool ready) { m_bPathReady = ready; }
    // Shows or hides the fx of the dungeon-lord body with the unit's.
    void SetFxVisible(bool visible);
    bool IsFxVisible() const { return m_bFxVisible; }
    // The render object's link (a link of its own while the unit has no render object).
    ZorRenderer::Link& GetRenderLink();
    const ZorRenderer::Link& GetRenderLink() const;
    Gfx::CObject* GetRenderObject() const { return m_pRenderObject; }
    // The body of a unit whose sheet names a dungeon-lord sheet, else null.
    CDungeonLordModel* GetLordModel() const { return m_pLordModel.get(); }
    const CCharacterAnim& GetAnim() const { return m_kAnim; }
    CCharacterAnim& GetAnim() { return m_kAnim; }
    CActorSession& GetSession() const { return m_session; }
    // The model sheet shown: the dungeon-lord body's when there is one, else the armour level's
    // entry as the local player's profile shows it.
    const CDataSheet_Model* GetModelSheet() const;
    // Counts the model's variants of "slack_0", "attack_ranged_0" and "attack_cqc_0" for the
    // animation player (more than 10 slacks or 5 attacks of a kind are reported).
    void CountAnimations(const CDataSheet_Model* model);
    // Builds the render object at the position: named by the id, of the armour level's model,
    // in the current dungeon's octree, at the sheet's scale.
    void CreateModel(const Common::FixedVector3& position, const char* modelOverride = nullptr);
    // The dungeon-lord body installs its main object (which it owns) as the unit's render
    // object; null for none.
    void SetObject(Gfx::CObject* object);
    // Every fx of the unit off the object it hangs on.
    void DetachFxLinks();
    // Every fx but the sheet's back on the render object at its bone, and the outline again.
    void ReattachFx();
    // Forgets an fx id (the last one takes its place).
    void RemoveFxId(int32_t id);
    // Skin effects: the id is the bag slot; the highest used slot is shown.
    int32_t AddSkinEffect(float r, float g, float b, float a, int16_t texture, float weight);
    void RemoveSkinEffect(int32_t id);
    void ApplySkinEffects();
    const Common::TBag<CEffectData>& GetSkinEffects() const { return m_kSkinEffects; }
    // Swaps the body model for the named one (empty: the armour level's), keeping the fx, the
    // hands and a looping animation; the action goes unless it is "MonsterDenUse".
    void ChangeModel(const char* modelName, bool noEvent, bool cancelAction);
    // Stops the unit's attached sound and plays the named one on its render object.
    void PlayAttachedSound(const char* name);
    int32_t GetAttachedSoundId() const { return m_iAttachedSoundId; }
    int32_t GetSheetFxId() const { return m_iSheetFxId; }
    const Common::Vector3& GetOutlineColour() const { return m_outlineColour; }

    // Presentation (ActorCharacterVisuals.cpp): nothing here is read back by the rules.
    // The fx of the sheet on the unit's object without a bone; its id, 0 when none was made.
    int32_t AddCharacterFx(const CDataSheet_FX* fx);
    // The effect file on the unit's object as the description places it; an attached one is
    // listed among the unit's. Its id, 0 when none was made.
    int32_t LaunchFx(const char* file, const Gfx::CFxDesc& desc);
    // Fades the unit's fx of that id out.
    void RemoveCharacterFx(int32_t id, float fadeSeconds);
    // Lists an fx id among the unit's (once).
    void AddFxId(int32_t id);
    const Common::TArray<int32_t>& GetFxIds() const { return m_aFxIds; }
    // After a whole world is read, its kept effects made again too: the effects the read unit
    // made again take the saved ids no live effect holds.
    void TakeBackSavedFxIds();
    // The outline of the unit's model and of the objects in its hands, as it is switched; the
    // colour of the first highlight row that matches.
    void UpdateOutline();
    void SetOutline(bool on)
    {
        m_bOutlineOn = on;
        UpdateOutline();
    }
    bool IsOutlineOn() const { return m_bOutlineOn; }
    void RemoveAllFx(float fadeSeconds);
    // The first hand's hit sound: of the ranged set when asked (or for a critical hit of a unit
    // whose attack range is above 0), else of the close-combat set; a critical hit plays the
    // set's critical sound when it names one, otherwise a hit sound picked by the cosmetic
    // generator.
    void PlayHitSound(bool critical, bool ranged) const;
    // A swing sound of the first hand's ranged or close-combat set, picked by the cosmetic
    // generator; nothing without a weapon, a set or a named entry.
    void PlaySwingSound(bool ranged) const;

private:
    // Ends a coroutine and its chain: children first (deleted), then the thread, then its
    // "Cancel" function with the unit's id; deleted when asked and not being resumed.
    void EndCoroutine(CLuaCoroutine* coroutine, bool erase);
    // Deletes a coroutine now, or after the step when a script is still running on it.
    void DeleteCoroutine(CLuaCoroutine* coroutine);
    void DeleteRetired();
    bool StartCoroutine(const char* function, CLuaParams& params, CLuaCoroutine* coroutine);
    void CallScript(const char* function);
    CActorPlayerDungeon* GetParentPlayerDungeon() const;
    // The saved body's pieces (ActorCharacterSave.cpp): fields 1 to 42, then what they hold.
    void SerializeFields(ZorRenderer::Serializer& s);
    void SerializeCharacterData(ZorRenderer::Serializer& s);
    void SerializeBehaviours(ZorRenderer::Serializer& s);
    void SerializeCombatStats(ZorRenderer::Serializer& s);
    void SerializeCell(ZorRenderer::Serializer& s);
    void SerializeEffects(ZorRenderer::Serializer& s);
    void SerializeAttachment(ZorRenderer::Serializer& s);
    void SerializeHands(ZorRenderer::Serializer& s);
    void SerializeSheetName(ZorRenderer::Serializer& s);
    // The dungeon-lord body of a lord's sheet (reading builds it and skins it).
    void SerializeLordModel(ZorRenderer::Serializer& s);
    // What a read unit builds again: body, hands, orientation, room-prop place, skin effects.
    void RebuildAfterRead();
    void AttachToReadRoomProp();
    // The behaviour map from the sheet: CRC-32 of each behaviour name to its function.
    void BuildBehaviours();
    void InitHealth(const CDataSheet_Character& sheet, int32_t level);
    int32_t GetDifficultyBonus() const;
    // The counts and reputation of the parent player dungeon; a new unit's may tell the local
    // player that the population is full.
    void JoinParentEconomy(const CDataSheet_Character& sheet, bool withVoice);
    void LeaveParentEconomy();
    // The last unit that hit this one, when it still exists.
    CActorCharacter* GetKiller() const;
    void RecordKill();
    void RaiseHealthTriggers(int32_t before);
    void UpdateEffects(float stepMs);
    // Leaves the effect's updates out while it only waits out its timer.
    void SleepEffect(SEffect& effect, float stepMs);
    void WakeEffect(SEffect& effect);
    void UpdateAuras();
    void InitCombat(const CDataSheet_Character& sheet, bool withWeapon);
    // The skills of the trigger on the unit and, when asked, its squad's.
    void RaiseTrigger(int32_t trigger, bool withSquad);
    void UpdateAvailability();
    void ClearHighlights();
    void CancelPathRequest();
    void RemoveFromZone();
    // Appends the id to the zone's list (none for an index outside the grid's zones) and keeps
    // the zone.
    void JoinZone(int16_t zone);
    // Step 5 of the update: the movement wish becomes the step velocity the mover applies.
    void Steer(float stepMs);
    float GetSteeringSpeed() const;
    // The turn of the step towards the wanted direction.
    void UpdateTurn(float stepMs);
    // The rotation the facing stands for.
    Common::Quaternion FacingRotation() const;
    // Entering limbo: out of sight, effects ended, permanent skills again, out of the
    // selection.
    void EnterLimbo();
    void LeaveSelection();
    // Starts the effect of a skill sheet on the unit with (id, id, its first parameter).
    void StartSheetEffect(const char* sheetName);
    // Step 4.3 of the update: aggressiveness drains or refills at home.
    void UpdateAggressiveness(float stepMs);
    // The threshold rule from the old value to the new (forced: the new value alone).
    void ApplyAggressivenessThresholds(float old, float now, bool forceThresholds);
    // Progress helpers.
    int32_t ApplyExperienceBonus(int32_t amount) const;
    void CallNotice(const char* function, int32_t value, bool& runningFlag);
    // Orders helpers.
    void OrderTarget(const SClickOrder& order, CActorCharacter& target);
    void OrderProp(const SClickOrder& order, CDungeonProps& prop);
    void OrderCell(const SClickOrder& order);
    // The patrol cell a click on the cell gives: the cell, or its nearest wide neighbour; 0 for none.
    int32_t FindOrderCell(const CNavMap& grid, const CNavCell& cell) const;
    bool IsWideEnough(const CNavCell& cell) const;
    // The squad's part of a move order.
    void OrderSquadToCell(const SClickOrder& order, CActorSquad& squad, int32_t patrolCell);
    // Sounds (ActorCharacterVisuals.cpp).
    const CDataSheet_WeaponSounds* GetWeaponSounds(bool ranged) const;
    const char* PickSoundName(const TSheetRecords<CDataSheet_Sound>& list) const;
    void PlaySoundHere(const char* name) const;
    // The outline and skin-effect render-step bits on the materials of the object.
    static void MarkOutline(Gfx::CObject& object, bool on);
    static void MarkSkinEffect(Gfx::CObject& object, bool on);
    void SetOutlineOnObject(Gfx::CObject& object);
    // The render object of the unit's own (not a dungeon-lord body's).
    void SetOwnObject(std::unique_ptr<Gfx::CObject> object);
    // The dungeon-lord body of the sheet, made in the current dungeon's octree.
    void CreateLordModel();
    // Skins the dungeon-lord body with the parent player's lord colour and the rank.
    void SkinLordModel(int32_t skinRank);
    // The model entry a new plain body takes: the armour level's, or entry 1 for a Worker of a
    // player dungeon of style 1.
    const CDataSheet_Model* GetBodyEntry() const;
    // The model sheet's fx on its bone; its id becomes the sheet fx id.
    void AddSheetFx(const CDataSheet_Model* model);

    CActorSession& m_session;

    // The fields in their order.
    Common::Vector3 m_push;
    uint16_t m_uId = 0;
    uint32_t m_uStatus = 0;
    uint8_t m_uHighlight = 0;
    int8_t m_iParentDungeon = -1;
    int8_t m_iCurrentDungeon = -1;
    int8_t m_iTeam = 0;
    int16_t m_iZone = 0;
    SCharacterData m_kData;
    CCharacterAnim m_kAnim{this};
    std::unique_ptr<CCombatStats> m_pCombatStats;
    const CDataSheet_Character* m_pSheet = nullptr;
    std::unique_ptr<CActorWeapon> m_apHands[kHands];
    Gfx::CObject* m_pRenderObject = nullptr; // the own object or the lord body's legs
    std::unique_ptr<Gfx::CObject> m_pOwnObject;
    std::unique_ptr<CDungeonLordModel> m_pLordModel;
    int32_t m_iWeaponLevel = 0;
    int32_t m_iArmorLevel = 0;
    CNavCell* m_pCell = nullptr;
    Common::FixedVector3 m_renderPosition;
    Common::FixedVector3 m_position;
    Common::Vector3 m_renderVelocity;
    Common::Vector3 m_stepVelocity;
    Common::Vector3 m_wantedDirection{0.0f, -1.0f, 0.0f};
    Common::Vector3 m_facing{0.0f, -1.0f, 0.0f};
    float m_fTurnAngle = 0.0f;
    float m_fRemainingTurn = 0.0f;
    int32_t m_iTargetCell = 0;
    STarget m_kCombatTarget;
    bool m_bGainingExperience = false;
    bool m_bLevellingUp = false;
    CLuaCoroutine* m_pAction = nullptr; // owned
    CLuaCoroutine* m_pAI = nullptr;     // owned
    CLuaCoroutine* m_pMove = nullptr;   // owned
    bool m_bAIRunning = false;
    Common::TArray<SEffect> m_aEffects;
    // The effects by source and name; made again from the list after a read.
    mutable CEffectIndex m_kEffectIndex;
    mutable bool m_bEffectIndexStale = false;
    // The effects' updates so far, their step length, and the effect being updated (-1: none).
    uint32_t m_uEffectUpdates = 0;
    float m_fEffectStepMs = 0.0f;
    int32_t m_iEffectCursor = -1;
    int16_t m_iCurrentSquadId = -1;
    Common::TArray<int32_t> m_aFxIds;
    // The saved ids ahead of the list while a read unit waits for the world's kept effects
    // (-1: none waits).
    int32_t m_iReadFxCount = -1;
    Common::Vector3 m_outlineColour;
    bool m_bOutlineOn = false;
    CPathFindRequest* m_pPathRequest = nullptr;
    Common::TArray<int32_t> m_aInterests;
    // The read forms of the fx ids and the interests: a read run keeps references into a read
    // array until it ends and frees its buffer again should it fail later, so a read of the unit
    // fills these and copies them.
    struct SReadLists
    {
        Common::TArray<int32_t> m_aFxIds;
        Common::TArray<int32_t> m_aInterests;
    };
    SReadLists m_kReadLists;
    bool m_bInLimbo = false;
    int32_t m_iDefaultInterest = 0;
    int32_t m_iPatrolCell = 0;
    int32_t m_iLeaveValue = 0;
    bool m_bSleeping = false;
    bool m_bAvailable = false;
    int32_t m_iSheetFxId = -1;
    int32_t m_iAttachedSoundId = -1;
    Common::TBag<CEffectData> m_kSkinEffects;

    bool m_bAttachedToRoomProp = false;
    SRoomPropAttachment m_kRoomPropAttachment;

    // Not saved: the link the displayed position goes to without a render object, the path state of the path
    // finder, and coroutines a script still ran on when they ended (deleted at the next step).
    ZorRenderer::Link m_link;
    bool m_bPathReady = false;
    bool m_bFxVisible = true;
    CCoroutineChain m_kChain;
};
} // namespace Gnar
