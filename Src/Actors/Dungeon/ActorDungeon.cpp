// The dungeon base: its placed level and ground, rooms, props, kind lists and step sums.
#include "Src/Actors/Dungeon/ActorDungeon.h"

#include <cmath>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Common/Logger.h"
#include "Src/Actors/Dungeon/DungeonProps.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/Sheets/DataSheet_DungeonInfo.h"
#include "Src/Gfx/Ground.h"
#include "Src/Gfx/World.h"
#include "Src/Level/ElementPlacement.h"
#include "Src/Level/Level.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Level/LevelNodeRoom.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Net/NetSyncCrcs.h"

namespace Gnar
{
namespace
{
const float kPi = 4.0f * std::atan(1.0f);
const float kDegreesToRadians = kPi / 180.0f;
// A dungeon's own octree: its size, depth and centre offset from the dungeon's placement.
constexpr float kOctreeSize = 8192.0f;
constexpr int32_t kOctreeDepth = 4;
constexpr Common::Vector3 kOctreeOffset{6400.0f, 6400.0f, 0.0f};
constexpr float kOctreeHeight = 7400.0f;
} // namespace

CActorDungeon::CActorDungeon(CActorSession& session) : m_session(session) {}

CActorDungeon::~CActorDungeon()
{
    DeleteAllRooms();
    DeleteAllProps();
}

void CActorDungeon::DeleteAllRooms()
{
    for (auto& entry : m_kRooms)
        delete entry.value;
    m_kRooms.Clear();
}

void CActorDungeon::DeleteAllProps()
{
    for (CDungeonProps* prop : m_aProps)
        delete prop;
    m_aProps.Clear();
}

uint32_t CActorDungeon::GetClassId() const
{
    static const uint32_t s_id = Common::MakeClassId("CActorDungeon");
    return s_id;
}

bool CActorDungeon::Init(int8_t index, const CDataSheet_DungeonInfo* info, int32_t style)
{
    m_iIndex = index;
    m_session.Trace("Dungeon::Init");
    if (!info)
        return false;
    if (!PlaceLevel(info->LevelFile.Get(), info->Rotation, static_cast<float>(info->PositionX),
                    static_cast<float>(info->PositionY), style))
        return false;
    PlaceLevelRooms(true);
    return true;
}

bool CActorDungeon::PlaceLevel(const char* file, int32_t rotation, float x, float y, int32_t style)
{
    m_iRotation = rotation;
    m_levelFile = file ? file : "";
    m_fPlaceX = x;
    m_fPlaceY = y;
    m_iLevelStyle = style;
    m_bPlaced = 1;
    const NodeTransform transform{
        Common::Quaternion::FromAxisAngle(static_cast<float>(m_iRotation) * kDegreesToRadians,
                                          {0.0f, 0.0f, 1.0f}),
        {x, y, 0.0f}};
    m_pLevelNode = std::make_unique<CLevelNodeDungeon>(file);
    m_pLevelNode->SetTransform(transform);
    CreateOctree(transform);
    CLevel* level = m_session.GetHost().GetLevel();
    if (!level)
    {
        m_pGround = std::make_unique<Gfx::CGround>();
        m_pGround->Build(kGroundSize, kGroundSize, m_iOctreeIndex);
    }
    else
    {
        m_session.Trace("Level::Load", static_cast<float>(style));
        level->Load(file, true, transform, m_pLevelNode.get(), m_iOctreeIndex, style);
        m_pGround = m_pLevelNode->TakeGround();
        if (!m_pGround)
        {
            LogMessage(LOG_POS, "Dungeon %d: the level %s gave no ground", m_iIndex, file);
            return false;
        }
    }
    m_pGround->SetTransform(transform.m_rotation, transform.m_position);
    return true;
}

void CActorDungeon::CreateOctree(const NodeTransform& transform)
{
    Gfx::CWorld* world = m_session.GetHost().GetGraphicsWorld();
    if (m_iIndex == 0 || !world)
    {
        m_iOctreeIndex = 0;
        return;
    }
    Common::Vector3 centre = transform.m_rotation.RotateVector(kOctreeOffset) + transform.m_position;
    centre.z += kOctreeHeight;
    m_iOctreeIndex =
        world->CreateOctree(kOctreeSize, kOctreeDepth, Common::FixedVector3::FromVector3(centre));
}

void CActorDungeon::DeleteRooms()
{
    m_session.Trace("Dungeon::DeleteRooms");
    DeleteAllRooms();
}

void CActorDungeon::DeleteProps()
{
    m_session.Trace("Dungeon::DeleteProps");
    DeleteAllProps();
}

void CActorDungeon::AddRoom(CActorRoom* room, uint16_t id)
{
    if (!room)
        return;
    CActorRoom** held = m_kRooms.Find(id);
    if (held && *held != room)
        delete *held;
    m_kRooms.Set(id, room);
    room->SetId(id);
}

CActorRoom* CActorDungeon::GetRoom(uint16_t id) const
{
    CActorRoom* const* room = m_kRooms.Find(id);
    return room ? *room : nullptr;
}

void CActorDungeon::GetRoomsOfType(int32_t type, Common::TArray<CActorRoom*>& rooms) const
{
    for (const auto& entry : m_kRooms)
        if (entry.value && entry.value->GetRoomType() == type)
            rooms.Add(entry.value);
}

void CActorDungeon::AddProp(CDungeonProps* prop)
{
    if (prop)
        m_aProps.Add(prop);
}

CDungeonProps* CActorDungeon::GetProp(uint16_t id) const
{
    for (CDungeonProps* prop : m_aProps)
        if (prop->GetId() == id)
            return prop;
    return nullptr;
}

void CActorDungeon::AddLevelRoom(CLevelNode*, const Common::Quaternion&, bool) {}

void CActorDungeon::PlaceLevelRooms(bool isNew)
{
    if (!m_pLevelNode)
        return;
    // Building a room may hang new nodes (hall lights) under the level node: the rooms are
    // listed first.
    const Common::TArray<CLevelNode*>& children = m_pLevelNode->GetChildren();
    Common::TArray<CLevelNodeRoom*> rooms;
    for (CLevelNode* child : children)
        if (auto* room = dynamic_cast<CLevelNodeRoom*>(child))
            rooms.Add(room);
    for (CLevelNodeRoom* room : rooms)
    {
        PlaceLevelNodeInDungeon(GetGrid(), *room);
        AddLevelRoom(room, m_pLevelNode->GetRotation(), isNew);
    }
}

void CActorDungeon::Step(float stepMs)
{
    m_session.Trace("Dungeon::Step");
    // The dug marks decide which cells a room built next takes: they count down in the lockstep
    // step, alike on every peer, never on one machine's frame time.
    if (CNavMap* grid = GetGrid())
        grid->UpdateDiggedMarks(stepMs);
    AddSyncValues(m_session.GetSums());
}

void CActorDungeon::Update(float frameMs)
{
    m_session.Trace("Dungeon::Update", frameMs);
}

void CActorDungeon::AddKindId(int32_t kind, uint16_t id)
{
    if (kind < 0 || kind >= kKindCount)
    {
        Common::ShowAssert("index out of range");
        return;
    }
    m_aKindIds[kind].Add(id);
}

void CActorDungeon::RemoveKindId(int32_t kind, uint16_t id)
{
    if (kind < 0 || kind >= kKindCount)
    {
        Common::ShowAssert("index out of range");
        return;
    }
    const int position = m_aKindIds[kind].Find(id);
    if (position >= 0)
        m_aKindIds[kind].RemoveSwap(position);
}

void CActorDungeon::SetGateway(uint16_t)
{
    // Only a player dungeon keeps a gateway of its own.
    Common::ShowAssert("pure virtual");
}

int32_t CActorDungeon::GetGatewayCell() const
{
    return -1;
}

bool CActorDungeon::HasGateway(bool) const
{
    return false;
}

bool CActorDungeon::IsPlayerInGame(int32_t, int32_t) const
{
    return false;
}

void CActorDungeon::Start()
{
    m_session.Trace("Dungeon::Start", m_iIndex);
}

void CActorDungeon::AddSyncValues(NetSyncCrcs& sums) const
{
    int32_t total = static_cast<uint8_t>(m_iIndex) + m_kRooms.Count();
    for (const Common::TArray<uint16_t>& ids : m_aKindIds)
        total += ids.Count();
    sums.Add(NetSyncCrcs::SYNC_DUNGEON, total);
}

void CActorDungeon::DebugDump() const
{
    int32_t characters = 0;
    for (const Common::TArray<uint16_t>& ids : m_aKindIds)
        characters += ids.Count();
    LogMessage(LOG_POS, "m_iDungeonId = %d, m_kRooms    = %d, iCharCount = %d, m_iOctreeIndex = %d, ",
               m_iIndex, m_kRooms.Count(), characters, m_iOctreeIndex);
}

void CActorDungeon::StartPropSounds()
{
    m_session.Trace("Dungeon::StartPropSounds");
}

Common::Vector3 CActorDungeon::GetGroundCentre() const
{
    if (!m_pGround)
        return {};
    const float half = static_cast<float>(kGroundSize) * 0.5f;
    return m_pGround->GetRotation().RotateVector({half, half, 0.0f}) + m_pGround->GetTranslation();
}

CNavMap* CActorDungeon::GetGrid() const
{
    return m_pGround ? m_pGround->GetGrid() : nullptr;
}

const Common::TArray<uint16_t>& CActorDungeon::GetKindIds(int32_t kind) const
{
    static const Common::TArray<uint16_t> s_none;
    return kind >= 0 && kind < kKindCount ? m_aKindIds[kind] : s_none;
}
} // namespace Gnar
