// The saved body of a dungeon and the making of saved dungeons again from their class id.
#include "Common/Serialization/SerializationManager.h"
#include "Src/Actors/Dungeon/ActorCentralZone.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/ActorRaidZone.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Gfx/Ground.h"

namespace Gnar
{
CActorDungeon* CActorDungeon::MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t classId)
{
    CActorSession* session = CActorSession::GetReadOwner(manager);
    if (!session)
        return nullptr;
    // Cut-scene zones are never saved: a world is not saved while one plays.
    if (classId == Common::MakeClassId("CActorCentralZone"))
        return new CActorCentralZone(*session);
    if (classId == Common::MakeClassId("CActorPlayerDungeon"))
        return new CActorPlayerDungeon(*session);
    if (classId == Common::MakeClassId("CActorRaidZone"))
        return new CActorRaidZone(*session);
    return nullptr;
}

void CActorDungeon::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeByte(&m_iIndex);
    s.SerializeByte(&m_uTeam);
    s.SerializeVec3(&m_colour);
    s.SerializeInteger(&m_iOctreeIndex);
    uint8_t hasGround = m_pGround ? 1 : 0;
    s.SerializeByte(&hasGround);
    int32_t rotation = m_iRotation;
    Common::Vector3 place = m_pGround ? m_pGround->GetTranslation() : Common::Vector3{};
    s.SerializeInteger(&rotation);
    s.SerializeFloat(&place.x);
    s.SerializeFloat(&place.y);
    for (Common::TArray<uint16_t>& ids : m_aKindIds)
        s.SerializeArray(ids);
    s.SerializeArray(m_aTrapIds);
    s.SerializeInt16(&m_uGateway);
    if (!s.IsReading() || s.HasFailed())
        return;
    if (hasGround > 1)
    {
        s.Fail("a dungeon's ground is out of range");
        return;
    }
    m_iRotation = rotation;
    if (hasGround)
        PlaceGround(rotation, place.x, place.y);
}
} // namespace Gnar
