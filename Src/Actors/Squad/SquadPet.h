// CSquadPet: an animated creature that trots after a squad's leader and gives the squad its
// pet skill, or, as a scenario pet of the world, after the character that holds it. Its cell,
// dungeon, position and move are lockstep state; its render object and animation only show it.
#pragma once

#include <cstdint>
#include <memory>

#include "Common/Math/FixedVector3.h"
#include "Src/Actors/Squad/PropMove.h"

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
class CActorSquad;
class CDataSheet_SquadPet;
class CNavCell;
class CPropAnim;

class CSquadPet
{
public:
    static constexpr const char* kSlack = "slack_01";
    // The saved animation field: the player's 68 bytes with its four pointer words as zeros.
    static constexpr int kSavedAnimationSize = 68;

    explicit CSquadPet(CActorSession& session);
    virtual ~CSquadPet();
    CSquadPet(const CSquadPet&) = delete;
    CSquadPet& operator=(const CSquadPet&) = delete;

    // A squad's pet of the named sheet, on its leader's cell ("pet %s does not exist" without it).
    void Create(const char* name, CActorSquad* squad);
    // A pet of the named sheet standing on a cell of a dungeon.
    void CreateAt(const char* name, int8_t dungeon, int32_t cell);
    // The same with the sheet found already (null: a pet without object that still follows).
    void CreateAt(const CDataSheet_SquadPet* sheet, int8_t dungeon, int32_t cell);
    // The render object, the squad's pet skill, a new animation player playing "slack_01".
    void CreateObject();
    // The lockstep step: the move, then following the leader or holder.
    void Update(float stepMs);
    // Starts a move toward the centre of a cell of the pet's dungeon.
    void MoveTo(int32_t cell, float speed);
    void Teleport(int8_t dungeon, int32_t cell);
    // The frame: the animation player, then the move's visual follow.
    void UpdateAnimation(float frameMs);
    void Move(float frameMs);
    // A squad's pet record: dungeon, cell, sheet id, the animation field and the position;
    // reading makes the squad's leader its holder and creates the object again.
    void Serialize(CActorSquad* squad, ZorRenderer::Serializer s);
    // A scenario pet's row of the world: sheet reference, dungeon, cell (-1 for none); reading
    // takes the holder the world found for it.
    void Serialize(ZorRenderer::Serializer s, uint16_t holder);

    void SetId(uint16_t id) { m_uId = id; }
    uint16_t GetId() const { return m_uId; }
    // The holder character's id, 0 for none.
    uint16_t GetHolder() const { return m_uHolder; }
    void SetHolder(uint16_t holder) { m_uHolder = holder; }
    CActorSquad* GetSquad() const { return m_pSquad; }
    int8_t GetDungeon() const { return m_iDungeon; }
    int32_t GetCellIndex() const { return m_iCell; }
    // The cell in the dungeon's grid, null for none.
    CNavCell* GetCell() const;
    const CDataSheet_SquadPet* GetSheet() const { return m_pSheet; }
    CPropAnim* GetAnimation() const { return m_pAnim.get(); }
    Gfx::CObject* GetObject() const { return m_pObject.get(); }
    const Common::FixedVector3& GetPosition() const { return m_position; }
    const CPropMove<Gfx::CObject>* GetMove() const { return m_pMove.get(); }

private:
    CActorCharacter* Followed() const;
    Common::FixedVector3 CellCentre(int8_t dungeon, int32_t cell) const;
    int32_t OctreeOf(int8_t dungeon) const;
    bool FindSheet(const char* name);
    void SetHidden(bool hidden);
    void SerializeAnimation(ZorRenderer::Serializer& s);

    CActorSession& m_session;
    uint16_t m_uId = 0;
    // The members, in the order of the pet's own record.
    CActorSquad* m_pSquad = nullptr; // not owned
    uint16_t m_uHolder = 0;          // a scenario pet's holder, found by id at each step
    int8_t m_iDungeon = -1;
    int32_t m_iCell = -1;
    const CDataSheet_SquadPet* m_pSheet = nullptr;
    std::unique_ptr<CPropAnim> m_pAnim;
    std::unique_ptr<Gfx::CObject> m_pObject;
    Common::FixedVector3 m_position;
    std::unique_ptr<CPropMove<Gfx::CObject>> m_pMove;
};
} // namespace Gnar
