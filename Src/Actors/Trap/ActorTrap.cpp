// The trap: its creation, placement and step.
#include "Src/Actors/Trap/ActorTrap.h"

#include "Src/Actors/Session/ActorSession.h"

namespace Gnar
{
CActorTrap::CActorTrap(CActorSession& session) : m_session(session) {}

CActorTrap::~CActorTrap() = default;

void CActorTrap::Create(uint16_t id, int32_t argument, int8_t dungeon, const CDataSheet_Trap* sheet,
                        int32_t secondArgument, int32_t angle)
{
    m_uId = id;
    m_iArgument = argument;
    m_iDungeon = dungeon;
    m_pSheet = sheet;
    m_iSecondArgument = secondArgument;
    m_iAngle = angle;
}

void CActorTrap::CompletePlacement()
{
    m_bPlaced = true;
}

void CActorTrap::Step(float)
{
    m_session.Trace("Trap::Step", m_uId);
}

void CActorTrap::UpdateAnimation(float frameMs)
{
    m_session.Trace("Trap::UpdateAnimation", frameMs);
}
} // namespace Gnar
