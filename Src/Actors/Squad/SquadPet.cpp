// The squad pet: its place, holder and step.
#include "Src/Actors/Squad/SquadPet.h"

#include "Common/Serialization/SerializationManager.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/SerializeSheetRef.h"
#include "Src/Database/Sheets/DataSheet_SquadPet.h"
#include "Src/Navigation/NavMap.h"

namespace Gnar
{
CSquadPet::CSquadPet(CActorSession& session) : m_session(session) {}

CSquadPet::~CSquadPet() = default;

void CSquadPet::Create(const CDataSheet_SquadPet* sheet, int8_t dungeon, CNavCell* cell)
{
    m_pSheet = sheet;
    Teleport(dungeon, cell);
}

void CSquadPet::Update(float)
{
    m_session.Trace("Pet::Update", m_uId);
}

void CSquadPet::UpdateAnimation(float frameMs)
{
    m_session.Trace("Pet::UpdateAnimation", frameMs);
}

void CSquadPet::Move(float frameMs)
{
    m_session.Trace("Pet::Move", frameMs);
}

void CSquadPet::Teleport(int8_t dungeon, CNavCell* cell)
{
    m_iDungeon = dungeon;
    m_pCell = cell;
}

void CSquadPet::Serialize(ZorRenderer::Serializer s, uint16_t holder)
{
    SerializeSheetRef(s, m_session.GetHost().GetSheets(), m_pSheet);
    s.SerializeByte(&m_iDungeon);
    const CNavMap* grid = m_session.GetDungeonGrid(m_iDungeon);
    int32_t cell = m_pCell && grid ? grid->GetCellIndex(*m_pCell) : -1;
    s.SerializeInteger(&cell);
    if (!s.IsReading() || s.HasFailed())
        return;
    m_uHolder = holder;
    m_pCell = nullptr;
    if (cell == -1)
        return;
    if (!grid || cell < 0 || cell >= grid->GetCellCount())
    {
        s.Fail("a pet stands on a cell outside its dungeon");
        return;
    }
    m_pCell = grid->GetCell(cell);
}
} // namespace Gnar
