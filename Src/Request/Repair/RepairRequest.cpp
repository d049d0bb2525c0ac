// The repair order: handing it on when its worker lets go, its room and its saved body.
#include "Src/Request/Repair/RepairRequest.h"

#include "Common/Serialization/Serializer.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Lua/LuaParams.h"

namespace Gnar
{
// The new order holds only its session and the default values. Serialize fills the fields, and
// OnWorldRead sets the session again and checks the dungeon.
CRepairRequest* CRepairRequest::MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t)
{
    auto* request = new CRepairRequest();
    request->m_pSession = CActorSession::GetReadOwner(manager);
    return request;
}

// The same calls save and read, so changing their order or a field's width makes existing saves
// unreadable.
void CRepairRequest::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeBool(&m_bFinished);
    s.SerializeInteger(&m_iId);
    s.SerializeInt16(&m_uWorker);
    s.SerializeByte(&m_iDungeon);
    s.SerializeInt16(&m_iRoomId);
}

bool CRepairRequest::OnWorldRead(ZorRenderer::SerializationManager& manager, CActorSession& session)
{
    // Its dungeon is known only once the world holds every dungeon read.
    m_pSession = &session;
    // The cast gives null for a missing dungeon as well as for one of another type, so one test
    // covers both.
    if (dynamic_cast<const CActorPlayerDungeon*>(session.GetDungeon(m_iDungeon)))
        return true;
    manager.Fail("a repair order names a dungeon that is no player dungeon");
    return false;
}

void CRepairRequest::UnregisterWorker()
{
    m_uWorker = 0;
    // With a dungeon outside 1 to the player count, the order loses its worker but is not marked
    // finished.
    if (!m_pSession || m_iDungeon <= 0 || m_iDungeon > m_pSession->GetPlayerCount())
        return;
    const CActorRoom* room = GetRoom();
    if (!room)
    {
        m_bFinished = true;
        return;
    }
    CActorPlayerDungeon* dungeon = m_pSession->GetPlayerDungeon(m_iDungeon);
    CActorCharacter* worker = dungeon ? dungeon->FindNearestAvailableWorker(room->GetRoomCell()) : nullptr;
    if (!worker)
    {
        m_bFinished = true;
        return;
    }
    // The skill gets both ids; m_uWorker is not set to the new worker here.
    TLuaParams<int32_t, int32_t> params(worker->GetId(), m_iId);
    worker->AddThread(kSkill, params, true);
}

CActorRoom* CRepairRequest::GetRoom() const
{
    // Negative ids must be turned away first: the cast below would make room 65535 out of -1.
    if (m_iRoomId < 0 || !m_pSession)
        return nullptr;
    const CActorDungeon* dungeon = m_pSession->GetDungeon(m_iDungeon);
    return dungeon ? dungeon->GetRoom(uint16_t(m_iRoomId)) : nullptr;
}
} // namespace Gnar
