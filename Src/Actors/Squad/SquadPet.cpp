// The squad pet: its place, holder and step.
#include "Src/Actors/Squad/SquadPet.h"

#include "Src/Actors/Session/ActorSession.h"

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
} // namespace Gnar
