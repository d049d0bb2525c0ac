// The saved body of a dungeon, the making again of what Init made when it is read, and the
// making of saved dungeons again from their class id.
#include <cstring>

#include "Common/Serialization/SerializationManager.h"
#include "Src/Actors/Dungeon/ActorCentralZone.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/ActorRaidZone.h"
#include "Src/Actors/Dungeon/DungeonProps.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Gfx/NoGround.h"
#include "Src/Gfx/TexturedGround.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Level/LevelNodeRoom.h"
#include "Src/Level/NodeTransform.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Navigation/NavMap.h"

namespace Gnar
{
namespace
{
// After the rooms map is read, each restored room is placed again on its own node, as the
// level's rooms were, with the new flag clear. The node carries the room's own id, as a level's
// room node carries its zone, so that the placing finds this room and no other.
void RestoreLevelRooms(CActorDungeon& dungeon)
{
    const CLevelNodeDungeon* level = dungeon.GetLevelNode();
    if (!level)
        return;
    const Common::Quaternion rotation = level->GetRotation();
    for (const auto& entry : dungeon.GetRooms())
    {
        CLevelNodeGroup* node = entry.value->GetLevelNode();
        if (!node)
            continue;
        if (auto* room = dynamic_cast<CLevelNodeRoom*>(node))
            room->SetZoneId(entry.key);
        dungeon.AddLevelRoom(node, rotation, false);
    }
}

// The saved field of a level file name, the terminator included.
constexpr int32_t kLevelFileSize = 256;
// The least bytes a room of the map takes: its id and its object id.
constexpr uint64_t kRoomEntryBytes = 2 + 8;

// A flag byte read must be 0 or 1.
void SerializeFlag(ZorRenderer::Serializer& s, uint8_t* flag, const char* refusal)
{
    s.SerializeByte(flag);
    if (s.IsReading() && !s.HasFailed() && *flag > 1)
        s.Fail(refusal);
}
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
    const bool reading = s.IsReading();
    s.SerializeByte(&m_iDungeonId);
    s.SerializeByte(&m_uTeam);
    s.SerializeVec3(&m_colour);
    NodeTransform transform;
    SerializeGround(s, transform);
    SerializeLevel(s, transform);
    SerializeRooms(s);
    {
        ZorRenderer::Serializer scope = s; // the props' records follow the array
        scope.SerializeOwnedArray(m_aProps);
        // The props read stand in this dungeon (the world's list may not hold it yet).
        if (reading)
            GetSession().SetDungeonBeingRead(this);
    }
    GetSession().SetDungeonBeingRead(nullptr);
    s.SerializeInteger(&m_iTrapCountAdjustment);
    for (Common::TArray<uint16_t>& ids : m_aKindIds)
        s.SerializeArray(ids);
    s.SerializeArray(m_aTrapIds);
    SerializeRootCoroutine(s);
    SerializeFlag(s, &m_bStopAggressiveness, "a dungeon's stop-aggressiveness flag is not a flag");
    s.SerializeInteger(&m_iRotation);
    if (!reading || s.HasFailed())
        return;
    for (CDungeonProps* prop : m_aProps)
    {
        if (!prop)
        {
            s.Fail("a dungeon's prop is missing");
            return;
        }
        prop->SetDungeon(m_iDungeonId);
    }
}

void CActorDungeon::SerializeGround(ZorRenderer::Serializer& s, NodeTransform& transform)
{
    const bool reading = s.IsReading();
    if (!reading && !m_pGround)
    {
        s.Fail("a dungeon without a ground is not saved");
        return;
    }
    uint8_t textured = !reading && m_pGround->IsTextured() ? 1 : 0;
    if (!reading)
        transform = {m_pGround->GetRotation(), m_pGround->GetTranslation()};
    SerializeFlag(s, &textured, "a dungeon's ground kind is out of range");
    s.SerializeVec4(&transform.m_rotation);
    s.SerializeVec3(&transform.m_position);
    if (s.HasFailed())
        return;
    if (reading)
    {
        // The octree and the ground of the read kind, as Init made them.
        CreateOctree(transform);
        if (textured)
            m_pGround = std::make_unique<Gfx::CTexturedGround>();
        else
            m_pGround = std::make_unique<Gfx::CNoGround>();
        m_pGround->SetOctreeIndex(m_iOctreeIndex);
        m_pGround->SetTransform(transform.m_rotation, transform.m_position);
    }
    m_pGround->Serialize(s);
}

void CActorDungeon::SerializeLevel(ZorRenderer::Serializer& s, const NodeTransform& transform)
{
    if (s.HasFailed())
        return;
    char file[kLevelFileSize] = {};
    if (!s.IsReading() && m_pLevelNode)
        std::memcpy(file, m_pLevelNode->GetFileName(), std::strlen(m_pLevelNode->GetFileName()));
    s.SerializeName(file, kLevelFileSize);
    if (!s.IsReading() || s.HasFailed())
        return;
    // The file is opened as it stands: only a level of the scenario's own dungeons is (a
    // dungeon set up without a sheet has none).
    if (*file && !GetSession().IsScenarioLevelFile(file))
    {
        s.Fail("a dungeon's level file is no level of the scenario's dungeons");
        return;
    }
    if (!LoadLevel(file, transform, GetLevelClan()))
    {
        s.Fail("a dungeon's level could not be placed again");
        return;
    }
    PlaceLevelRooms(false);
}

void CActorDungeon::SerializeRooms(ZorRenderer::Serializer& s)
{
    if (s.HasFailed())
        return;
    Common::TArray<Common::TMap<uint16_t, CActorRoom*>::Element>& rooms = m_kRooms.Elements();
    {
        ZorRenderer::Serializer scope = s; // the rooms' records follow the map
        int32_t count = rooms.Count();
        scope.SerializeInteger(&count);
        if (s.IsReading())
        {
            if (s.HasFailed() || !s.GetManager().CheckCount(count, kRoomEntryBytes, sizeof(rooms[0])))
                return;
            // Placing the level made no room while the save loads; the read map stands alone.
            DeleteAllRooms();
            rooms.Reserve(count);
            for (int32_t i = 0; i < count; ++i)
                rooms.Add();
        }
        for (int32_t i = 0; i < rooms.Count() && !s.HasFailed(); ++i)
        {
            scope.SerializeInt16(&rooms[i].key);
            scope.SerializeOwnedPointer(&rooms[i].value);
        }
        // The rooms read place their nodes in this dungeon (the world's list may not hold it yet).
        if (s.IsReading())
            GetSession().SetDungeonBeingRead(this);
    }
    GetSession().SetDungeonBeingRead(nullptr);
    if (!s.IsReading() || s.HasFailed())
        return;
    const CNavMap* grid = GetGrid();
    for (int32_t i = 0; i < rooms.Count(); ++i)
    {
        CActorRoom* room = rooms[i].value;
        const uint16_t id = rooms[i].key;
        if (i > 0 && !(rooms[i - 1].key < id))
        {
            s.Fail("a dungeon's room ids are not in ascending order, or one is there twice");
            return;
        }
        if (!grid || id >= grid->GetZoneCount())
        {
            s.Fail("a dungeon's room id is no zone of its grid");
            return;
        }
        if (!room || room->GetId() != id)
        {
            s.Fail("a dungeon's room is missing or holds another id");
            return;
        }
        room->SetDungeon(m_iDungeonId);
    }
    RestoreLevelRooms(*this);
}

void CActorDungeon::SerializeRootCoroutine(ZorRenderer::Serializer& s)
{
    if (s.HasFailed())
        return;
    if (s.IsReading())
    {
        delete m_pRootCoroutine;
        m_pRootCoroutine = nullptr;
    }
    {
        ZorRenderer::Serializer scope = s; // the tree follows its reference
        scope.SerializeOwnedPointer(&m_pRootCoroutine);
    }
    if (s.IsReading() && !s.HasFailed() && !m_pRootCoroutine)
        s.Fail("a dungeon has no root coroutine");
}
} // namespace Gnar
