// The repair order: its room and its saved body.
#include "Src/Request/Repair/RepairRequest.h"

#include "Common/Serialization/Serializer.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Session/ActorSession.h"

namespace Gnar
{
void CRepairRequest::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeInt(&m_iId);
    s.SerializeByte(&m_bDone);
    s.SerializeByte(&m_iDungeon);
    int16_t room = static_cast<int16_t>(m_uRoomId);
    s.SerializeShort(&room);
    m_uRoomId = static_cast<uint16_t>(room);
}

CActorRoom* CRepairRequest::GetRoom() const
{
    const CActorDungeon* dungeon = m_pSession ? m_pSession->GetDungeon(m_iDungeon) : nullptr;
    return dungeon ? dungeon->GetRoom(m_uRoomId) : nullptr;
}
} // namespace Gnar
