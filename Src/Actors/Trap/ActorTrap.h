// CActorTrap: a trap placed on a cell of a dungeon: the level element of its trap sheet turned
// to its angle, the cells that set it off and those it acts on, its uses and re-arm timer, the
// skills it applies and the script it runs on each victim. It does nothing until activated;
// then a character entering one of its trigger cells sets it off. A limited trap whose uses
// are spent goes once its last script run has ended, and pays Material back to its owner.
// Lockstep state, apart from its looks (render objects and effects), which nothing reads back.
#pragma once

#include <cstdint>
#include <memory>

#include "Common/Math/Quaternion.h"
#include "Common/Math/Vector3.h"
#include "Common/Utils/Array.h"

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
}
class CActorCharacter;
class CActorSession;
class CCharacterSkill;
class CDataSheet_Trap;
class CLevelNodeElement;
class CLuaCoroutine;
class CNavCell;
class CNavMap;
class CPropAnim;

// ETrapType.
enum ETrapType : int32_t
{
    TrapTypeGround = 1,
    TrapTypeMobile = 2,
    TrapTypeWall = 3,
    TrapTypeDoubleWall = 4,
    TrapTypeWaypoint = 5,
};

class CActorTrap
{
public:
    static constexpr int kSheetNameSize = 64;
    static constexpr int kSkillNameSize = 48;
    // More skills than any trap sheet lists: a saved count past it is a damaged save.
    static constexpr int32_t kMaxSavedSkills = 512;
    // EInterestPoint kinds a trap reads.
    static constexpr int32_t kInterestActivation = 0;
    static constexpr int32_t kInterestAction = 6;
    static constexpr int32_t kInterestCamera = 9;
    // Render-step bits of a wall trap's see-through looks before activation.
    static constexpr uint32_t kInactiveStepBits = 2152;
    static constexpr uint32_t kActiveStepBits = 4;
    static constexpr float kInactiveOpacity = 0.6f;
    static constexpr float kGreyFadeSeconds = 0.5f;

    // An empty trap that a saved record is read into.
    explicit CActorTrap(CActorSession& session);
    // A trap of the sheet (".trap" appended unless the name holds it) on the cell of the
    // dungeon, turned by the angle, owned by the owner dungeon: placed and shown, not active.
    CActorTrap(CActorSession& session, uint16_t id, int8_t dungeon, int8_t owner, const char* sheetName,
               int32_t cell, int32_t angle);
    // Clears its cells and takes its level node out of the dungeon.
    ~CActorTrap();
    CActorTrap(const CActorTrap&) = delete;
    CActorTrap& operator=(const CActorTrap&) = delete;

    // The trap sheet of a name (".trap" appended unless present) and that full name; null when
    // no such sheet exists.
    static const CDataSheet_Trap* FindSheet(CActorSession& session, const char* name,
                                            char (&full)[kSheetNameSize]);

    // Places the level element at the cell's corner turned with the trap and the ground, hides it
    // by its visibility rule, gives it the looks of an inactive trap and finds the camera cells.
    void Init();
    // The element prefab of the name copied under the dungeon's level node at the rotation and
    // world position; null without the prefab or the dungeon.
    static CLevelNodeElement* CreateTrapLevelNode(CActorSession& session, int8_t dungeon, const char* name,
                                                  const Common::Quaternion& rotation,
                                                  const Common::Vector3& position);
    // Game notice 22 for a new limited trap the local player owns in its own dungeon.
    void NotifyCreated() const;
    // Skills, trigger and action cells, a coroutine record, the UseTrap event, the decorations
    // on its cells gone; activated and active from then on. A second call only asserts.
    void Activate();
    void ShowActivated();
    void RegisterCells();
    // The trap set off by a character that entered one of its trigger cells.
    void Trigger(CActorCharacter& character);
    // Re-arm timer, the script run, and the use-up of a spent limited trap.
    void Step(float stepMs);
    // The animation player, once per frame.
    bool HasAnimation() const { return m_pAnim != nullptr; }
    void UpdateAnimation(float frameMs);
    // The team of the owner's dungeon (-1 without it).
    int8_t GetOwnerTeam() const;

    // The decorations standing on a trap's cells go (player dungeons only).
    static void RemoveDecorations(CActorSession& session, int32_t type, int8_t dungeon, int32_t cell,
                                  int32_t angle);
    // TrapWall marks the cells a trap of the type will take (a Ground trap its cell and the
    // square around it); "TrapType not in switch" and nothing for a type without such cells.
    static void SetBuildCells(CActorSession& session, int32_t type, int8_t dungeon, int32_t cell,
                              int32_t angle);
    // TrapWall leaves a trap's cells.
    static void ClearBuildCells(CActorSession& session, int32_t type, int8_t dungeon, int32_t cell,
                                int32_t angle);

    // The saved record; a read rebuilds the level node, looks and cell registrations, and fails
    // (the trap left as it was) on an unknown sheet or skill, a name without its terminator,
    // a cell outside the grid or more skills than the sheet lists.
    void Serialize(ZorRenderer::Serializer s);
    static CActorTrap* MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t classId);

    uint16_t GetId() const { return m_uId; }
    int8_t GetDungeon() const { return m_iDungeon; }
    int8_t GetOwner() const { return m_iOwner; }
    int32_t GetCell() const { return m_iCell; }
    int32_t GetAngle() const { return m_iAngle; }
    const CDataSheet_Trap* GetSheet() const { return m_pSheet; }
    const char* GetSheetName() const { return m_szSheetName; }
    int32_t GetRemainingUses() const { return m_iRemainingUses; }
    float GetRearmTimer() const { return m_fRearmTimer; }
    const Common::TArray<CCharacterSkill*>& GetSkills() const { return m_aSkills; }
    CPropAnim* GetAnim() const { return m_pAnim.get(); }
    Gfx::CObject* GetRenderObject() const { return m_pRenderObject; }
    CLevelNodeElement* GetLevelNode() const { return m_pLevelNode; }
    CLuaCoroutine* GetCoroutine() const { return m_pCoroutine; }
    const Common::TArray<int32_t>& GetActionCells() const { return m_aActionCells; }
    const Common::TArray<int32_t>& GetTriggerCells() const { return m_aTriggerCells; }
    int32_t GetCameraCell() const { return m_iCameraCell; }
    int32_t GetCameraTargetCell() const { return m_iCameraTargetCell; }
    bool IsActivated() const { return m_bActivated; }
    bool IsActive() const { return m_bActive; }
    void SetActive(bool active) { m_bActive = active; }

private:
    // The grid of the trap's dungeon, or null.
    CNavMap* GetGrid() const;
    int32_t GetType() const;
    // The render object of the first tile and its animation player when the tile animates.
    void MakeRenderObject();
    // The cell under each interest point of the level node, last child first: (kind, cell or
    // -1 outside the grid, cell under the target or -1).
    template <typename Visit> void ForEachInterestCell(Visit visit) const;
    void ShowInactive();
    // Uses spent and the last run ended: the trap goes and its owner gets Material back.
    void UseUp();
    void RecordTriggerStatistic() const;
    // The skills' 48-byte names in a row; false when the run failed.
    bool SerializeSkillNames(ZorRenderer::Serializer& s, Common::TArray<char>& names);
    bool ReadSkills(ZorRenderer::Serializer& s, const Common::TArray<char>& names);
    // Reading: the sheet of the saved name, or a failed read.
    bool ReadSheetName(ZorRenderer::Serializer& s, const char (&name)[kSheetNameSize]);
    void DeleteSkills();
    void DeleteLevelNode();

    CActorSession& m_session;
    uint16_t m_uId = 0;
    int8_t m_iDungeon = -1;
    int8_t m_iOwner = -1;
    int32_t m_iCell = 0;
    int32_t m_iAngle = 0;
    const CDataSheet_Trap* m_pSheet = nullptr;
    int32_t m_iRemainingUses = 0;
    float m_fRearmTimer = 0.0f;
    Common::TArray<CCharacterSkill*> m_aSkills; // owned
    std::unique_ptr<CPropAnim> m_pAnim;
    Gfx::CObject* m_pRenderObject = nullptr;   // the first tile's
    CLevelNodeElement* m_pLevelNode = nullptr; // owned through the dungeon's level node
    CLuaCoroutine* m_pCoroutine = nullptr;     // owned
    Common::TArray<int32_t> m_aActionCells;
    Common::TArray<int32_t> m_aTriggerCells;
    int32_t m_iCameraCell = -1;
    int32_t m_iCameraTargetCell = -1;
    bool m_bActivated = false;
    bool m_bActive = false;
    bool m_bUsedUp = false;
    char m_szSheetName[kSheetNameSize] = {};
};

// A character's cell changed: every trap of the new cell's list that the old cell's list does
// not hold is set off (every one of them without an old cell or list).
void TriggerTrapsOnCellChange(const CNavCell* oldCell, const CNavCell& newCell, CActorCharacter& character);
} // namespace Gnar
