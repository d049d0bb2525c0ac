// The saved body of a dungeon and the making of saved dungeons again from their class id.
#include "Common/Serialization/SerializationManager.h"
#include "Src/Actors/Dungeon/ActorCentralZone.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/ActorRaidZone.h"
#include "Src/Actors/Session/ActorSession.h"

namespace Gnar
{
namespace
{
// The saved field of a level file name, the terminator included.
constexpr size_t kLevelFileSize = 256;
} // namespace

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
    uint8_t placed = m_bPlaced;
    int32_t rotation = m_iRotation;
    float x = m_fPlaceX;
    float y = m_fPlaceY;
    int32_t style = m_iLevelStyle;
    char file[kLevelFileSize] = {};
    if (!s.IsReading() && m_levelFile.size() >= sizeof(file))
    {
        s.Fail("a dungeon's level file name is too long for its field");
        return;
    }
    m_levelFile.copy(file, sizeof(file) - 1);
    s.SerializeByte(&placed);
    s.SerializeInteger(&rotation);
    s.SerializeFloat(&x);
    s.SerializeFloat(&y);
    s.SerializeInteger(&style);
    s.GetManager().TransferBytes(file, sizeof(file));
    for (Common::TArray<uint16_t>& ids : m_aKindIds)
        s.SerializeArray(ids);
    s.SerializeArray(m_aTrapIds);
    if (!s.IsReading() || s.HasFailed())
        return;
    if (placed > 1 || file[sizeof(file) - 1] != 0)
    {
        s.Fail("a dungeon's placement is out of range");
        return;
    }
    // The level is placed again as Init placed it, its rooms with it; the loading flag keeps
    // the loader and the room building from doing what only a new game does.
    if (!placed)
        return;
    if (!PlaceLevel(file, rotation, x, y, style))
    {
        s.Fail("a dungeon's level could not be placed again");
        return;
    }
    PlaceLevelRooms(false);
}
} // namespace Gnar
