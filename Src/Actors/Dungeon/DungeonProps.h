// CDungeonProps: a placed prop of a dungeon: the level element of its prop sheet on a cell, one
// render object per state, damage states taken by hits, cell moves, a looping 3D sound, its fx
// radius and paint colour. Health, state, activity, cell and move are lockstep state; the render
// objects, sounds and fx only show them.
#pragma once

#include <cstdint>
#include <memory>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Vector3.h"
#include "Common/Utils/Array.h"
#include "Common/Utils/SlotList.h"
#include "Src/Actors/Squad/PropMove.h"
#include "Src/Level/InterestPointLink.h"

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
class CActorDungeon;
class CActorSession;
class CDataSheet_Prop;
class CLevelNode;
class CLevelNodeElement;
class CPropAnim;

class CDungeonProps
{
public:
    static constexpr int kSavedNameSize = 64;
    static constexpr int kMaxTiles = 128;
    static constexpr int32_t kDestructibleKind = 2;
    static constexpr const char* kHeroLadder = "HeroLadder.dungeonprop";
    static constexpr const char* kHitFx = "Dig.fx";
    static constexpr const char* kHitSound = "destruct_small";
    static constexpr const char* kDestructedNotice = "DeliverNoticePropDestructed";
    static constexpr float kHitFxHeight = 150.0f;
    static constexpr int32_t kLadderRadius = 2;
    static constexpr float kOutlineWidth = 4.0f;

    explicit CDungeonProps(CActorSession& session);
    ~CDungeonProps();
    CDungeonProps(const CDungeonProps&) = delete;
    CDungeonProps& operator=(const CDungeonProps&) = delete;
    // A prop of the read run's world.
    static CDungeonProps* MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t classId);

    // Finds the sheet (name + ".dungeonprop") and places the prop; false, unplaced, without it.
    bool Init(uint16_t id, int8_t dungeon, int32_t cell, int32_t angle, const char* name);
    // Places the sheet's element and makes the state objects; a restored prop keeps its health.
    void Create(bool restoring = false);
    // The corner point the element stands on: the cell's centre plus (-50, -50, 0) turned by the angle.
    Common::FixedVector3 GetCellPosition(int32_t dungeon, int32_t cell) const;

    // Stores the flag; each object with an active look shows the look that goes with it.
    void SetActive(bool active);
    void Show(bool show);
    void SetState(int32_t state);
    Gfx::CObject* GetStateObject() const;
    // The first state whose object is shown; -1 when all are hidden.
    int32_t GetVisibleState() const;
    void AttachStateToMain(int32_t state, bool attach);
    void SetCell(int32_t dungeon, int32_t cell);
    void MoveToCell(int32_t cell, float speed, bool orient);
    // The move under way stops where it stands; false without one.
    bool StopMove();
    // Damage from a character (or 0): crossed thresholds show their state; at 0 the prop dies.
    void Hit(int32_t damage, uint16_t attacker);
    // Health back to the sheet's maximum (0 without a sheet); state and activity stay.
    void ResetHealth();
    // Opens (non-zero) or closes the grid zone of the prop's cell, zone 0 too, and stores it.
    void SetZoneNavigable(int32_t value);
    void SetFxRadius(float radius);
    void SetPaintColour(const Common::Vector3& colour);
    void PlayLoopSound(const char* name);
    void StopLoopSound();
    // Plays a restored loop sound again when play begins.
    void StartLoopSound();
    int32_t GetInterestCell(int32_t index) const;
    bool IsHeroLadder() const;

    // The lockstep step: the move and the cell under it. The frame: animation, visual follow, outline.
    void Step(float stepMs);
    void Update(float frameMs);
    void Serialize(ZorRenderer::Serializer s);

    uint16_t GetId() const { return m_uId; }
    int8_t GetDungeon() const { return m_iDungeon; }
    void SetDungeon(int8_t dungeon) { m_iDungeon = dungeon; }
    int32_t GetCell() const { return m_iCell; }
    int32_t GetTargetCell() const { return m_iTargetCell; }
    int32_t GetAngle() const { return m_iAngle; }
    bool IsActive() const { return m_bActive; }
    bool IsOutlined() const { return m_bOutlined; }
    void SetOutlined(bool outlined) { m_bOutlined = outlined; }
    int32_t GetZoneNavigable() const { return m_iZoneNavigable; }
    int32_t GetState() const { return m_iState; }
    int32_t GetHealth() const { return m_iHealth; }
    bool IsDestructible() const { return m_bDestructible; }
    const CDataSheet_Prop* GetSheet() const { return m_pSheet; }
    // The sheet's name, empty without a sheet.
    const char* GetName() const;
    CPropAnim* GetAnimation() const { return m_pAnim.get(); }
    CLevelNodeElement* GetElement() const { return m_pElement; }
    const Common::TArray<Gfx::CObject*>& GetStateObjects() const { return m_aObjects; }
    bool IsAttached(int32_t state) const;
    const Common::TArray<InterestPointLink>& GetInterestLinks() const { return m_aInterestLinks; }
    const CPropMove<CLevelNodeElement>* GetMove() const { return m_pMove; }
    int32_t GetLoopSound() const { return m_iLoopSound; }
    uint32_t GetLoopSoundId() const { return m_uLoopSoundId; }
    // What a unit's use of the prop reads: the value its use script gets, and whether workers
    // (rather than monsters) are refused. Not saved: 0 and monsters refused after a load.
    uint16_t GetUseValue() const { return m_uUseValue; }
    void SetUseValue(uint16_t value) { m_uUseValue = value; }
    bool ExcludesWorkers() const { return m_bExcludesWorkers; }
    void SetExcludesWorkers(bool excludes) { m_bExcludesWorkers = excludes; }

private:
    CActorDungeon* Dungeon() const;
    // The cell's centre in the dungeon's grid (the origin without it).
    Common::FixedVector3 GetCellCentre(int32_t dungeon, int32_t cell) const;
    Common::Vector3 CornerOffset() const;
    void CollectStateObjects();
    void PlayHitEffects() const;
    // State objects attached to the last state's object go where it goes.
    void FollowMain();
    void UpdateOutline();
    void ClearLadderWalls();
    bool ReadChecks(ZorRenderer::Serializer& s, const char* name);
    void SerializeVisibility(ZorRenderer::Serializer& s);

    CActorSession& m_session;
    // The members, in the order of the prop's own record.
    uint16_t m_uId = 0xFFFF;
    int8_t m_iDungeon = -1;
    int32_t m_iCell = 0;
    int32_t m_iTargetCell = 0;
    bool m_bActive = true;
    bool m_bOutlined = false;
    int32_t m_iAngle = 0;
    int32_t m_iZoneNavigable = 1;
    int32_t m_iState = 0;
    int32_t m_iHealth = 0;
    const CDataSheet_Prop* m_pSheet = nullptr;
    std::unique_ptr<CPropAnim> m_pAnim;
    CLevelNodeElement* m_pElement = nullptr; // owned by the dungeon's level node
    bool m_bDestructible = false;
    Common::TArray<Gfx::CObject*> m_aObjects; // the tiles' own
    Common::TSlotList<CLevelNode*> m_tiles{kMaxTiles};
    Common::TArray<InterestPointLink> m_aInterestLinks;
    CPropMove<CLevelNodeElement>* m_pMove = nullptr; // owned
    int32_t m_iLoopSound = -1;
    uint32_t m_uLoopSoundId = 0;
    // Which state objects hang on the last state's object, and where the loop sound plays.
    Common::TArray<uint8_t> m_aAttached;
    Common::FixedVector3 m_loopPosition;
    uint32_t m_uPlayingSoundId = 0;
    uint16_t m_uUseValue = 0;
    bool m_bExcludesWorkers = false;
};
} // namespace Gnar
