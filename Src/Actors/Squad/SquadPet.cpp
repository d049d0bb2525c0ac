// The squad pet: creation from its sheet, following its leader or holder, and its records.
#include "Src/Actors/Squad/SquadPet.h"

#include <algorithm>
#include <cstdio>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/Serialization/SerializationManager.h"
#include "Src/Actors/Anim/PropAnim.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CharacterSkill.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/SerializeSheetRef.h"
#include "Src/Database/Sheets/DataSheet_Animations.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"
#include "Src/Database/Sheets/DataSheet_SquadPet.h"
#include "Src/Gfx/Object.h"
#include "Src/Navigation/NavMap.h"

namespace Gnar
{
namespace
{
constexpr uint32_t kTravelling = ESquadStatus::GoingWorldMap | ESquadStatus::ReturningWorldMap;
} // namespace

CSquadPet::CSquadPet(CActorSession& session) : m_session(session) {}

CSquadPet::~CSquadPet()
{
    // The player and the move hold plain pointers to the object, so they go before it.
    m_pAnim.reset();
    m_pMove.reset();
    m_pObject.reset();
}

bool CSquadPet::FindSheet(const char* name)
{
    m_pSheet = name ? Gnar::GetSheet<CDataSheet_SquadPet>(m_session.GetHost().GetSheets(), name) : nullptr;
    if (m_pSheet)
        return true;
    LogMessage(LOG_POS, "pet %s does not exist", name ? name : "");
    Common::ShowAssert("Trying to create a pet that does not exist!");
    return false;
}

// An unknown dungeon or a cell outside its grid gives the default position, so callers need no
// check of their own. The height is flattened to 0; MoveTo puts the pet's own back.
Common::FixedVector3 CSquadPet::CellCentre(int8_t dungeon, int32_t cell) const
{
    const CNavMap* grid = m_session.GetDungeonGrid(dungeon);
    if (!grid || cell < 0 || cell >= grid->GetCellCount())
        return {};
    Common::FixedVector3 centre = grid->GetCellPosition(*grid->GetCell(cell));
    centre.z = 0;
    return centre;
}

// -1 stands for no octree: CreateObject raises it to 0, and Teleport then leaves the object in the
// octree it has.
int32_t CSquadPet::OctreeOf(int8_t dungeon) const
{
    const CActorDungeon* owner = dungeon >= 0 ? m_session.GetDungeon(dungeon) : nullptr;
    return owner ? owner->GetOctreeIndex() : -1;
}

CNavCell* CSquadPet::GetCell() const
{
    const CNavMap* grid = m_session.GetDungeonGrid(m_iDungeon);
    return grid && m_iCell >= 0 && m_iCell < grid->GetCellCount() ? grid->GetCell(m_iCell) : nullptr;
}

void CSquadPet::Create(const char* name, CActorSquad* squad)
{
    // Set before CreateObject runs, which passes the pet's skill to this squad.
    m_pSquad = squad;
    if (!FindSheet(name))
        return;
    m_iDungeon = squad ? squad->GetCurrentDungeonId() : -1;
    const CActorCharacter* leader = squad ? squad->GetLeaderCharacter() : nullptr;
    if (leader)
    {
        m_iCell = leader->GetCurrentCellIndex();
        m_position = CellCentre(leader->GetCurrentDungeon(), m_iCell);
    }
    CreateObject();
}

void CSquadPet::CreateAt(const char* name, int8_t dungeon, int32_t cell)
{
    if (FindSheet(name))
        CreateAt(m_pSheet, dungeon, cell);
}

// m_pSquad is not touched. With a null sheet the place is stored but no object is made, as for a
// read record that names no pet.
void CSquadPet::CreateAt(const CDataSheet_SquadPet* sheet, int8_t dungeon, int32_t cell)
{
    m_pSheet = sheet;
    m_iDungeon = dungeon;
    m_iCell = cell;
    m_position = CellCentre(dungeon, cell);
    if (m_pSheet)
        CreateObject();
}

// Every way of making a pet ends here, a read too. There the skill instance set below must exist
// before the squad's BindReadCooldowns looks for it.
void CSquadPet::CreateObject()
{
    if (!m_pSheet)
        return;
    Gfx::CObjectDesc desc;
    std::snprintf(desc.m_szModelFile, sizeof(desc.m_szModelFile), "%s", m_pSheet->ModelFile.Get());
    std::snprintf(desc.m_szSkeletonFile, sizeof(desc.m_szSkeletonFile), "%s", m_pSheet->AnimationSet.Get());
    desc.m_bAnimated = desc.m_szSkeletonFile[0] != '\0';
    desc.m_position = m_position;
    desc.m_iOctree = std::max(OctreeOf(m_iDungeon), 0);
    m_pObject = Gfx::CObject::Create(desc);
    if (m_pSquad)
    {
        const CCharacterSkill* current = m_pSquad->GetSkill(CActorSquad::PetSkill);
        const CDataSheet_Skill* skill = m_pSheet->Skill.Get();
        // An equal skill is left alone, as ReplaceSkill would drop its cooldown. A sheet without a
        // skill goes through as well and empties the slot.
        if (!skill || !current || current->GetSheet() != skill)
            m_pSquad->ReplaceSkill(skill, CActorSquad::PetSkill);
    }
    m_pAnim = std::make_unique<CPropAnim>();
    m_pAnim->SetObject(m_pObject.get(), m_pObject.get());
    for (int i = 0; i < m_pSheet->Animations.Count(); ++i)
        if (const CDataSheet_Animations* entry = m_pSheet->Animations.GetAt(i))
            m_pObject->LoadAnimation(entry->File.Get(), entry->Name.Get());
    m_pAnim->PlayByName(kSlack, SAnimPlayerState::kLoop, 1.0f, 0.0f);
}

// The squad takes precedence: with a squad but no leader the result is null, even if a holder is
// set.
CActorCharacter* CSquadPet::Followed() const
{
    if (m_pSquad)
        return m_pSquad->GetLeaderCharacter();
    return m_uHolder ? m_session.GetCharacterById(m_uHolder) : nullptr;
}

void CSquadPet::SetHidden(bool hidden)
{
    if (m_pObject)
        m_pObject->GetLink().SetHidden(hidden);
}

// Advances the running move, then compares the followed unit's place with the pet's: a new cell in
// the same dungeon starts a walk, another dungeon a teleport. With nobody to follow the pet gets
// no new goal.
void CSquadPet::Update(float stepMs)
{
    m_session.Trace("Pet::Update", m_uId);
    if (m_pMove && m_pMove->Step(stepMs))
        m_pMove.reset();
    // While the squad travels, the pet is hidden and its dungeon and cell keep their last values.
    if (m_pSquad && (m_pSquad->GetStatus() & kTravelling) != 0)
    {
        SetHidden(true);
        return;
    }
    const CActorCharacter* followed = Followed();
    if (!followed)
        return;
    if (followed->GetCurrentDungeon() == m_iDungeon)
    {
        const int32_t cell = followed->GetCurrentCellIndex();
        if (cell == m_iCell)
            return;
        // The cell is the goal, set before the pet gets there. When the leader goes from 40 to 41,
        // this step starts the walk, and later ones stop at the check above until the leader's
        // cell changes again.
        m_iCell = cell;
        MoveTo(cell, followed->GetSpeed());
        return;
    }
    Teleport(followed->GetCurrentDungeon(), followed->GetCurrentCellIndex());
    SetHidden(false);
}

void CSquadPet::MoveTo(int32_t cell, float speed)
{
    if (!m_pMove)
        m_pMove = std::make_unique<CPropMove<Gfx::CObject>>();
    Common::FixedVector3 target = CellCentre(m_iDungeon, cell);
    // CellCentre returns height 0; without this line the pet would change height on its way.
    target.z = m_position.z;
    m_pMove->Start(speed, 0, 0, m_position, target, true, m_pObject.get());
}

void CSquadPet::Teleport(int8_t dungeon, int32_t cell)
{
    // Read before m_iDungeon is overwritten, as ChangeOctree needs the old octree too.
    const int32_t octree = OctreeOf(m_iDungeon);
    m_iDungeon = dungeon;
    m_iCell = cell;
    const int32_t next = OctreeOf(dungeon);
    if (dungeon != -1 && next != octree && m_pObject && next >= 0)
        m_pObject->ChangeOctree(octree, next);
    const Common::FixedVector3 point = CellCentre(dungeon, cell);
    if (m_pObject)
    {
        m_pObject->GetLink().SetPosition(point);
        m_position = point;
    }
    // A move left running would have Move carry the object on toward the old target.
    m_pMove.reset();
}

void CSquadPet::UpdateAnimation(float frameMs)
{
    m_session.Trace("Pet::UpdateAnimation", frameMs);
    if (m_pAnim)
        m_pAnim->Update();
}

// Carries only the render object; the simulated position advances in Update.
void CSquadPet::Move(float frameMs)
{
    m_session.Trace("Pet::Move", frameMs);
    if (m_pMove)
        m_pMove->Update(frameMs);
}

void CSquadPet::SerializeAnimation(ZorRenderer::Serializer& s)
{
    // The player's field as it stood in memory: object word, the current and the fading record
    // (id, speed, time, flags, a pad word, loop start and end, control word), the idle count,
    // the started flag, two pad bytes and the buffer word. Pointer words are written as zeros
    // and what is read of them is dropped: the player is made again by CreateObject.
    SAnimRecord records[2];
    // A read leaves the records at their defaults but runs through the same calls below, so both
    // directions pass over the same fields in the same order.
    if (m_pAnim && !s.IsReading())
    {
        records[0] = m_pAnim->GetCurrent();
        records[1] = m_pAnim->GetFading();
    }
    uint32_t word = 0;
    s.SerializeUInt(&word);
    for (SAnimRecord& record : records)
    {
        uint16_t flags = static_cast<uint16_t>(record.m_iFlags);
        uint16_t pad = 0;
        word = 0;
        s.SerializeUInt(&record.m_uAnimationId);
        s.SerializeFloat(&record.m_fSpeed);
        s.SerializeFloat(&record.m_fPosition);
        s.SerializeInt16(&flags);
        s.SerializeInt16(&pad);
        s.SerializeFloat(&record.m_fLoopStart);
        s.SerializeFloat(&record.m_fLoopEnd);
        s.SerializeUInt(&word);
    }
    uint8_t idles = m_pAnim && !s.IsReading() ? m_pAnim->GetIdleAnimationCount() : 0;
    uint8_t started = m_pAnim && !s.IsReading() && m_pAnim->HasStartedIdle() ? 1 : 0;
    uint16_t pad = 0;
    word = 0;
    s.SerializeByte(&idles);
    s.SerializeByte(&started);
    s.SerializeInt16(&pad);
    s.SerializeUInt(&word);
}

// The record of a squad's own pet. A read checks the cell and the sheet before CreateObject uses
// them. The position is kept as saved, not worked out from the cell.
void CSquadPet::Serialize(CActorSquad* squad, ZorRenderer::Serializer s)
{
    const bool reading = s.IsReading();
    m_pSquad = squad;
    m_uHolder = 0;
    s.SerializeByte(&m_iDungeon);
    s.SerializeInteger(&m_iCell);
    DataSheetManager* sheets = m_session.GetHost().GetSheets();
    int32_t sheetId = !reading && m_pSheet && sheets ? sheets->SheetNameToId(m_pSheet->GetName()) : 0;
    s.SerializeInteger(&sheetId);
    SerializeAnimation(s);
    s.SerializeFixedVec3(&m_position);
    if (!reading || s.HasFailed())
        return;
    const CNavMap* grid = m_session.GetDungeonGrid(m_iDungeon);
    // -1 is a pet on no cell and needs no dungeon. Any other value must lie in the grid: with 400
    // cells, 399 passes and 400 fails.
    if (m_iCell != -1 && (!grid || m_iCell < 0 || m_iCell >= grid->GetCellCount()))
    {
        s.Fail("a squad's pet stands on a cell outside its dungeon");
        return;
    }
    m_pSheet = GetSheetById<CDataSheet_SquadPet>(sheets, sheetId);
    // Id 0 is what a write puts down for a pet without a sheet, and it is accepted: CreateObject
    // then returns at once.
    if (!m_pSheet && sheetId != 0)
    {
        s.Fail("a squad's pet names no pet sheet");
        return;
    }
    // The leader's id is set by now, since the squad reads its characters before its pet.
    m_uHolder = squad ? squad->GetLeader() : 0;
    CreateObject();
}

// The record of a pet with a holder instead of a squad. No position is saved: CreateAt works it
// out from the dungeon and the cell.
void CSquadPet::Serialize(ZorRenderer::Serializer s, uint16_t holder)
{
    SerializeSheetRef(s, m_session.GetHost().GetSheets(), m_pSheet);
    s.SerializeByte(&m_iDungeon);
    // Fetched after the dungeon is serialized, so that on a read it is the saved dungeon's grid
    // the cell is checked against.
    const CNavMap* grid = m_session.GetDungeonGrid(m_iDungeon);
    // A write turns a cell outside the grid into -1, which a read accepts.
    int32_t cell = grid && m_iCell >= 0 && m_iCell < grid->GetCellCount() ? m_iCell : -1;
    s.SerializeInteger(&cell);
    if (!s.IsReading() || s.HasFailed())
        return;
    m_uHolder = holder;
    if (cell != -1 && (!grid || cell < 0 || cell >= grid->GetCellCount()))
    {
        s.Fail("a pet stands on a cell outside its dungeon");
        return;
    }
    CreateAt(m_pSheet, m_iDungeon, cell);
}
} // namespace Gnar
