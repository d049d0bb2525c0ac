// CActorCharacter: a unit of the game world. This small form is a walker: every step it draws
// its move from the shared generator, walks in fixed point and adds its sums; its frame update
// changes nothing the sums read. It keeps its cell and zone as it moves, and the push and step
// velocity its dungeon's mover consumes. Skills, combat, animation and paths come with the unit
// itself.
#pragma once

#include <cstdint>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Vector3.h"
#include "Src/Actors/Character/CharacterTypes.h"
#include "ZorRenderer/Link.h"

namespace ZorRenderer
{
class Serializer;
class SerializationManager;
} // namespace ZorRenderer

namespace Gnar
{
class CActorRoom;
class CActorSession;
class CDataSheet_Character;
class CDungeonProps;
class CLuaParams;
class CNavCell;
class CNavMap;
class CPathFindRequest;
struct NetSyncCrcs;

class CActorCharacter
{
public:
    static constexpr uint32_t kFlagMarkedForDeletion = 0x20;

    // A player's order: the unit, the cell, the order kind, the prop and the room it names, and
    // the dungeon of the cell.
    struct SOrder
    {
        CActorCharacter* m_pCharacter = nullptr;
        CNavCell* m_pCell = nullptr;
        int32_t m_iKind = 0;
        CDungeonProps* m_pProp = nullptr;
        CActorRoom* m_pRoom = nullptr;
        int8_t m_iDungeon = -1;
    };
    // The longest walk of one step on each axis, in fixed-point units (a tenth of a cell).
    static constexpr int64_t kMaxStepUnits = Common::FixedVector3::kCellUnits / 10;

    explicit CActorCharacter(CActorSession& session);
    virtual ~CActorCharacter();
    CActorCharacter(const CActorCharacter&) = delete;
    CActorCharacter& operator=(const CActorCharacter&) = delete;

    // Set-up from its sheet (null: a plain unit) with its id, dungeon, position and the
    // caller's three arguments.
    void Create(const CDataSheet_Character* sheet, uint16_t id, int8_t dungeon,
                const Common::FixedVector3& position, int32_t first, int32_t second, int32_t third);
    void StartAI();
    // One simulation step: draws and walks, then adds its sums.
    void Update(float stepMs);
    // Per frame: nothing the rules read.
    void UpdateMovement(float frameMs);
    void SetFxVisible(bool visible) { m_bFxVisible = visible; }
    // Lets go of what the unit holds before it is deleted.
    void Release();
    // Starts the script skill of that function name with the integer arguments; the flag is
    // the script host's start mode. The unit's current skill becomes that name.
    void AddThread(const char* skill, CLuaParams& params, int32_t flag);
    // Ends the unit's current action.
    void CancelCurrentAction();
    // Stops the unit where it stands.
    void StopMove();
    // The player's order for the unit (or its squad); the last one is kept.
    void SetCombatOrdered(const SOrder& order);
    const SOrder& GetCombatOrder() const { return m_kOrder; }
    // Starts the command skill of that number; the last number is kept.
    void LaunchSkill(int32_t command);
    int32_t GetLaunchedSkill() const { return m_iLaunchedSkill; }
    // Adds the amount to health, kept within 0 and the unit's full health; the flag shows the
    // amount.
    void AdjustHealth(int32_t amount, bool display);
    void SetWeaponLevel(int32_t level) { m_iWeaponLevel = level; }
    // The flag applies the armour again at once.
    void SetArmorLevel(int32_t level, bool reapply);
    int32_t GetWeaponLevel() const { return m_iWeaponLevel; }
    int32_t GetArmorLevel() const { return m_iArmorLevel; }
    int32_t GetArmorApplied() const { return m_iArmorApplied; }
    int32_t GetDefaultInterest() const { return m_iDefaultInterest; }
    void SetDefaultInterest(int32_t interest) { m_iDefaultInterest = interest; }
    int32_t GetInterestCell() const { return m_iInterestCell; }
    void SetInterestCell(int32_t cell) { m_iInterestCell = cell; }
    // Dead or removed.
    bool IsGone() const { return (m_uStateFlags & ECharacterStatus::DeadMask) != 0; }
    // The grid of the unit's dungeon, or null.
    CNavMap* GetGrid() const;
    // The linear index of the cell under the unit in its dungeon's grid; -1 off the grid.
    int32_t GetCurrentCellIndex() const;
    // Moves the unit's position; then, when a cell of its dungeon's grid lies under it, that
    // cell becomes its current cell, and a new zone takes its id from the old zone's list.
    // The teleport flag brings the displayed position along at once.
    void SetPosition(const Common::FixedVector3& position, bool teleport);
    // The name of the skill last started, empty for none.
    const char* GetCurrentSkill() const { return m_szSkill; }
    int32_t GetCancelledActions() const { return m_iCancelledActions; }
    bool IsStopped() const { return m_bStopped; }
    // Ids, flags and counters to "Character"; health to "CharacterData"; the position in
    // hundredths of a world unit (x term minus y term) to "CharacterPosition"; each to "Crc".
    void AddSyncValues(NetSyncCrcs& sums) const;
    // The saved body: id, kind, flags, dungeon, team, position, health, steps, the three
    // arguments, zone, the path and AI flags and the current cell (-1 for none; a read cell
    // outside its dungeon's grid fails the read).
    void Serialize(ZorRenderer::Serializer s);
    // A unit of the read run's world.
    static CActorCharacter* MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t classId);

    uint16_t GetId() const { return m_uId; }
    int32_t GetKind() const { return m_iKind; }
    void SetKind(int32_t kind) { m_iKind = kind; }
    uint32_t GetStateFlags() const { return m_uStateFlags; }
    void SetStateFlags(uint32_t flags) { m_uStateFlags = flags; }
    // The status bits (the state flags).
    uint32_t GetStatus() const { return m_uStateFlags; }
    // World units per second: the push others give the unit in a step, and the velocity its
    // steering gives it; the dungeon's mover consumes both.
    Common::Vector3& GetPush() { return m_push; }
    const Common::Vector3& GetPush() const { return m_push; }
    Common::Vector3& GetStepVelocity() { return m_stepVelocity; }
    const Common::Vector3& GetStepVelocity() const { return m_stepVelocity; }
    bool IsMarkedForDeletion() const { return (m_uStateFlags & kFlagMarkedForDeletion) != 0; }
    int8_t GetDungeon() const { return m_iDungeon; }
    int8_t GetTeam() const { return m_iTeam; }
    void SetTeam(int8_t team) { m_iTeam = team; }
    const Common::FixedVector3& GetPosition() const { return m_position; }
    int32_t GetHealth() const { return m_iHealth; }
    int32_t GetStepCount() const { return m_iSteps; }
    // The caller's arguments of the set-up, 0 to 2.
    int32_t GetArgument(int index) const { return index >= 0 && index < 3 ? m_aiArguments[index] : 0; }
    bool IsFxVisible() const { return m_bFxVisible; }
    bool IsAIStarted() const { return m_bAIStarted; }
    CNavCell* GetCurrentCell() const { return m_pCell; }
    int16_t GetZone() const { return m_iZone; }
    CPathFindRequest* GetPathRequest() const { return m_pRequest; }
    bool IsPathReady() const { return m_bPathReady; }
    void SetPathReady(bool ready) { m_bPathReady = ready; }
    ZorRenderer::Link& GetRenderLink() { return m_link; }
    const ZorRenderer::Link& GetRenderLink() const { return m_link; }

private:
    CActorSession& m_session;
    uint16_t m_uId = 0;
    int32_t m_iKind = 0;
    uint32_t m_uStateFlags = 0;
    int8_t m_iDungeon = -1;
    int8_t m_iTeam = 0;
    Common::FixedVector3 m_position;
    int32_t m_iHealth = 0;
    int32_t m_iMaxHealth = 0;
    int32_t m_iSteps = 0;
    int32_t m_aiArguments[3] = {};
    CNavCell* m_pCell = nullptr;
    int16_t m_iZone = 0;
    Common::Vector3 m_push;
    Common::Vector3 m_stepVelocity;
    CPathFindRequest* m_pRequest = nullptr;
    bool m_bPathReady = false;
    bool m_bFxVisible = true;
    bool m_bAIStarted = false;
    char m_szSkill[64] = {};
    int32_t m_iCancelledActions = 0;
    bool m_bStopped = false;
    SOrder m_kOrder;
    int32_t m_iLaunchedSkill = -1;
    int32_t m_iWeaponLevel = 0;
    int32_t m_iArmorLevel = 0;
    int32_t m_iArmorApplied = 0;
    int32_t m_iDefaultInterest = 0;
    int32_t m_iInterestCell = -1;
    ZorRenderer::Link m_link;
};
} // namespace Gnar
