// The repair order: its room and its saved body.
#include "Src/Request/Repair/RepairRequest.h"

#include "Common/Serialization/Serializer.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Lua/LuaParams.h"

namespace Gnar
{
void CRepairRequest::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeByte(&m_bDone);
    s.SerializeInt(&m_iId);
    int16_t worker = static_cast<int16_t>(m_uWorker);
    s.SerializeShort(&worker);
    m_uWorker = static_cast<uint16_t>(worker);
    s.SerializeByte(&m_iDungeon);
    int16_t room = static_cast<int16_t>(m_uRoomId);
    s.SerializeShort(&room);
    m_uRoomId = static_cast<uint16_t>(room);
}

void CRepairRequest::UnregisterWorker()
{
    m_uWorker = 0;
    if (!m_pSession || m_iDungeon <= 0 || m_iDungeon > m_pSession->GetPlayerCount())
        return;
    const CActorRoom* room = GetRoom();
    CActorPlayerDungeon* dungeon = m_pSession->GetPlayerDungeon(m_iDungeon);
    CActorCharacter* worker =
        room && dungeon ? dungeon->FindNearestAvailableWorker(room->GetRoomCell()) : nullptr;
    if (!worker)
    {
        SetDone(true);
        return;
    }
    TLuaParams<int32_t, int32_t> params(worker->GetId(), m_iId);
    worker->AddThread("SkillRepairRoom", params, 1);
}

CActorRoom* CRepairRequest::GetRoom() const
{
    const CActorDungeon* dungeon = m_pSession ? m_pSession->GetDungeon(m_iDungeon) : nullptr;
    return dungeon ? dungeon->GetRoom(m_uRoomId) : nullptr;
}
} // namespace Gnar
