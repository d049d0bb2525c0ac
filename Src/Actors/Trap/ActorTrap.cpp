// The trap: its creation, placement and step.
#include "Src/Actors/Trap/ActorTrap.h"

#include "Common/Serialization/SerializationManager.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/SerializeSheetRef.h"
#include "Src/Database/Sheets/DataSheet_Trap.h"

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

CActorTrap* CActorTrap::MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t)
{
    return CActorSession::MakeForReadOwner<CActorTrap>(manager);
}

void CActorTrap::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeInt16(&m_uId);
    s.SerializeInteger(&m_iArgument);
    s.SerializeByte(&m_iDungeon);
    SerializeSheetRef(s, m_session.GetHost().GetSheets(), m_pSheet);
    s.SerializeInteger(&m_iSecondArgument);
    s.SerializeInteger(&m_iAngle);
    s.SerializeBool(&m_bPlaced);
    s.SerializeBool(&m_bAnimated);
}
} // namespace Gnar
