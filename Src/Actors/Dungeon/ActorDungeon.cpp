// The dungeon base: its set-up from the sheet, its rooms, props and id lists, its step and
// frame, the push of its characters and its sums.
#include "Src/Actors/Dungeon/ActorDungeon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Common/Logger.h"
#include "Common/Math/Scalar.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/DungeonProps.h"
#include "Src/Actors/Dungeon/OverlapPairs.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Actors/Trap/ActorTrap.h"
#include "Src/Database/Sheets/DataSheet_DungeonInfo.h"
#include "Src/Database/Sheets/DataSheet_Trap.h"
#include "Src/Gfx/NoGround.h"
#include "Src/Gfx/World.h"
#include "Src/Level/ElementPlacement.h"
#include "Src/Level/InterestPointLink.h"
#include "Src/Level/Level.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Level/LevelNodeRoom.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Navigation/CellDistance.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavZone.h"
#include "Src/Net/NetSyncCrcs.h"

namespace Gnar
{
namespace
{
// Scripts may adjust a count by any amount: the sum stops at the ends of the 32-bit range.
int32_t ClampedSum(int64_t sum)
{
    // Callers widen to 64 bits before adding, so the sum itself cannot overflow: 2147483647 + 10
    // arrives as 2147483657 and leaves as 2147483647.
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

const float kPi = std::numbers::pi_v<float>;
const float kDegreesToRadians = kPi / 180.0f;
// A dungeon's own octree: its size, depth and centre offset from the dungeon's placement.
constexpr float kOctreeSize = 8192.0f;
constexpr int32_t kOctreeDepth = 4;
constexpr Common::Vector3 kOctreeOffset{6400.0f, 6400.0f, 0.0f};
constexpr float kOctreeHeight = 7400.0f;
// Distances to rooms start from here: a room farther away is never the closest.
constexpr float kFarRoomDistance = 10000000.0f;
// The tries of a push towards walls, each with half the velocity of the one before.
constexpr int kPushTries = 5;
// The interest kind of a room node's link that marks its zone's entry cell.
constexpr int32_t kInterestActivation = 0;
} // namespace

CActorDungeon::CActorDungeon(CActorSession& session) : m_session(session) {}

CActorDungeon::~CActorDungeon()
{
    // The destructor uses the non-virtual helpers, as the derived part is already gone. Rooms and
    // props go while the ground and level node, which are members, still exist.
    DeleteAllRooms();
    DeleteAllProps();
    delete m_pRootCoroutine;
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
    Common::ShowAssert("You forgot to specify CLASS_ID for your virtual class");
    return 0;
}

NodeTransform CActorDungeon::PlacementOf(int32_t rotation, float x, float y)
{
    // A rotation of 180 becomes about 3.1416 radians. The height is always 0, so CreateOctree adds
    // its own.
    return {Common::Quaternion::FromAxisAngle(static_cast<float>(rotation) * kDegreesToRadians,
                                              {0.0f, 0.0f, 1.0f}),
            {x, y, 0.0f}};
}

bool CActorDungeon::Init(int8_t index, const CDataSheet_DungeonInfo* info, int32_t clan)
{
    // Set before anything else, because CreateOctree chooses between the shared and an own octree
    // by this index.
    m_iDungeonId = index;
    m_session.Trace("Dungeon::Init");
    ResetRootCoroutine();
    m_iRotation = info ? info->Rotation : 0;
    const NodeTransform transform =
        PlacementOf(m_iRotation, info ? static_cast<float>(info->PositionX) : 0.0f,
                    info ? static_cast<float>(info->PositionY) : 0.0f);
    CreateOctree(transform);
    // LoadLevel hands any ground it finds to the new level node. Dropping the old one makes a
    // fresh set-up take its ground from the level file.
    m_pGround.reset();
    // LoadLevel reads the first character of the name, so a missing sheet or name must become an
    // empty string, not null.
    const char* file = info && info->LevelFile.Get() ? info->LevelFile.Get() : "";
    // The load comes before the sheet test on purpose of order: without a sheet the empty name
    // still yields a level node and a plain ground, and only then does Init answer false.
    if (!LoadLevel(file, transform, clan) || !info)
        return false;
    PlaceLevelRooms(true);
    return true;
}

void CActorDungeon::CreateOctree(const NodeTransform& transform)
{
    Gfx::CWorld* world = m_session.GetHost().GetGraphicsWorld();
    // Index 0 stands for the shared base octree. It stays 0 for the central zone and for a world
    // without graphics.
    m_iOctreeIndex = 0;
    if (!world)
        return;
    // The offset turns with the dungeon before the position is added. At (1000, 2000) with a
    // rotation of 180 it becomes (-6400, -6400), so the centre lies at (-5400, -4400) and, after
    // the next line, 7400 high.
    Common::Vector3 centre = transform.m_rotation.RotateVector(kOctreeOffset) + transform.m_position;
    centre.z += kOctreeHeight;
    const Common::FixedVector3 fixed = Common::FixedVector3::FromVector3(centre);
    // The central zone moves the existing octree, while other dungeons get one of their own and
    // remember its index.
    if (m_iDungeonId == 0)
        world->RecentreBaseOctree(fixed);
    else
        m_iOctreeIndex = world->CreateOctree(kOctreeSize, kOctreeDepth, fixed);
}

bool CActorDungeon::LoadLevel(const char* file, const NodeTransform& transform, int32_t clan)
{
    m_pLevelNode = std::make_unique<CLevelNodeDungeon>(file);
    m_pLevelNode->SetTransform(transform);
    // Ownership makes a round trip: the node holds a ground only while the level loads, and
    // TakeGround below brings it back to the dungeon.
    if (m_pGround)
        m_pLevelNode->AttachGround(std::move(m_pGround));
    CLevel* level = m_session.GetHost().GetLevel();
    if (level && *file)
    {
        m_session.Trace("Level::Load", static_cast<float>(clan));
        level->Load(file, true, transform, m_pLevelNode.get(), m_iOctreeIndex, clan);
    }
    m_pGround = m_pLevelNode->TakeGround();
    // Stays true when there is no loader or no file name, where the plain ground is the expected
    // result. It turns false only when a load was tried and left no ground.
    bool placed = true;
    if (!m_pGround)
    {
        // A dungeon always stands on a ground, so that the world stays whole (and savable).
        if (level && *file)
        {
            LogMessage(LOG_POS, "Dungeon %d: the level %s gave no ground", m_iDungeonId, file);
            placed = false;
        }
        auto plain = std::make_unique<Gfx::CNoGround>();
        plain->Build(kGroundSize, kGroundSize, m_iOctreeIndex);
        plain->FillFloor();
        m_pGround = std::move(plain);
    }
    // Applied to a loaded and a plain ground alike, so both stand at the dungeon's placement.
    m_pGround->SetTransform(transform.m_rotation, transform.m_position);
    return placed;
}

void CActorDungeon::DeleteRooms()
{
    m_session.Trace("Dungeon::DeleteRooms");
    DeleteAllRooms();
    // This is a virtual call, so a derived zone can destroy its characters here while the level
    // node, the root coroutine and the ground still exist.
    DeleteProps();
    m_pLevelNode.reset();
    DeleteRootCoroutine();
    // The ground goes last because it holds the grid. GetGrid answers null from here on.
    m_pGround.reset();
}

void CActorDungeon::DeleteProps()
{
    m_session.Trace("Dungeon::DeleteProps");
    DeleteAllProps();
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
        // The node is placed on the grid before AddLevelRoom, so an override that builds the room
        // sees its final place.
        PlaceLevelNodeInDungeon(GetGrid(), *room);
        AddLevelRoom(room, m_pLevelNode->GetRotation(), isNew);
        const char* name = room->GetName();
        CNavMap* grid = GetGrid();
        if (!grid || (name && *name))
            continue;
        // An unnamed room node marks the entry cells of the zones its activation points lie in.
        for (const InterestPointLink& link : room->GetInterestLinks())
        {
            // The cell index comes from level data and is range-checked before use. Links of
            // another interest kind give no cell and are skipped.
            const CNavCell* cell = link.m_iInterest == kInterestActivation && link.m_iCell >= 0 &&
                                           link.m_iCell < grid->GetCellCount()
                                       ? grid->GetCell(link.m_iCell)
                                       : nullptr;
            // A link to cell 120 lying in zone 3 makes 120 the centre cell of zone 3. When several
            // links fall in one zone, the last one wins.
            if (cell && cell->m_iZone >= 0 && cell->m_iZone < grid->GetZoneCount())
                grid->GetZones()[cell->m_iZone]->m_iCentreCell = link.m_iCell;
        }
    }
}

CNavCell* CActorDungeon::GetRoomAnchorCell(const CLevelNode& node) const
{
    // A room node stands on the corner of its origin cell: the cell's centre lies this offset,
    // turned with the node, behind it.
    constexpr Common::Vector3 kCornerOffset{-50.0f, -50.0f, 0.0f};
    const CNavMap* grid = GetGrid();
    if (!grid)
        return nullptr;
    // Subtracting the turned offset leads from the corner to the cell's centre. An unturned node
    // at (200, 300) gives (250, 350), and the same node turned by 180 degrees gives (150, 250).
    const Common::Vector3 corner = node.GetRotation().RotateVector(kCornerOffset);
    return grid->PositionToCell(Common::FixedVector3::FromVector3(node.GetPosition().Minus(corner)));
}

// Rooms.

void CActorDungeon::AddRoom(CActorRoom* room, uint16_t id)
{
    if (!room)
        return;
    if (id == kNewRoomId)
    {
        CNavMap* grid = GetGrid();
        if (!grid)
        {
            LogMessage(LOG_POS, "Dungeon %d: no grid to give a new room its zone", m_iDungeonId);
            // AddRoom owns the room from the moment it is called, even when it cannot place it, so
            // the caller must not use the pointer after this failure.
            delete room;
            return;
        }
        // The index of the new zone becomes the room's id, so room and zone share one number.
        id = static_cast<uint16_t>(grid->AddZone());
    }
    // Adding the same room again under its own id must not delete it, hence the pointer
    // comparison.
    CActorRoom** held = m_kRooms.Find(id);
    if (held && *held != room)
        delete *held;
    // The room is in the map before its Start runs, so GetRoom already finds it from there.
    m_kRooms.Set(id, room);
    room->Start(id);
    // The base SetGatewayRoom only asserts, so a dungeon class that can hold gateway rooms has to
    // override it.
    if (room->GetRoomType() == CActorRoom::kTypeGateway)
        SetGatewayRoom(id);
}

CActorRoom* CActorDungeon::GetRoom(uint16_t id) const
{
    // Find gives the address of the held pointer, or null for an unknown id, so it is tested
    // before it is read.
    CActorRoom* const* room = m_kRooms.Find(id);
    return room ? *room : nullptr;
}

void CActorDungeon::GetRoomsOfType(int32_t type, Common::TArray<CActorRoom*>& rooms) const
{
    for (const auto& entry : m_kRooms)
        if (entry.value && entry.value->GetRoomType() == type)
            rooms.Add(entry.value);
}

CActorRoom* CActorDungeon::GetClosestRoom(int32_t type, const CActorCharacter* character) const
{
    // The distance is measured between cells. A character that stands on no cell therefore has no
    // closest room.
    const CNavCell* from = character ? character->GetCurrentCell() : nullptr;
    if (!from)
        return nullptr;
    CActorRoom* closest = nullptr;
    float best = kFarRoomDistance;
    for (const auto& entry : m_kRooms)
    {
        CActorRoom* room = entry.value;
        if (!room || !room->IsActive() || room->GetRoomType() != type)
            continue;
        const CNavCell* cell = room->GetRoomCell();
        if (!cell)
            continue;
        const float distance = GetCellDistance(*from, *cell);
        // With distances 400, 250 and 250 the second room is kept, because an equal distance does
        // not replace it.
        if (distance < best)
        {
            best = distance;
            closest = room;
        }
    }
    return closest;
}

// Props.

CDungeonProps* CActorDungeon::CreateProp(const char* name, int32_t cell, int32_t angle)
{
    // Tested before an id is issued, so the counter is never asked to go past its last id.
    if (m_session.GetGenericIdCounter() == CActorSession::kMaxGenericId)
    {
        Common::ShowAssert("GenericId Overflow");
        return nullptr;
    }
    const uint16_t id = m_session.IssueGenericId();
    // Id 0 means that none was issued.
    if (id == 0)
        return nullptr;
    // A prop whose sheet is missing stays out of the dungeon: it could never be read back.
    auto* prop = new CDungeonProps(m_session);
    // The angle is added in 64 bits and saturated, not wrapped to a full turn: 270 in a dungeon
    // rotated by 180 gives 450. When Init fails, the issued id is not handed back.
    if (!prop->Init(id, m_iDungeonId, cell, Common::SaturateInt32(int64_t(angle) + m_iRotation), name))
    {
        delete prop;
        return nullptr;
    }
    m_aProps.Add(prop);
    return prop;
}

void CActorDungeon::DestroyProp(uint16_t id)
{
    for (int32_t i = 0; i < m_aProps.Count(); ++i)
    {
        CDungeonProps* prop = m_aProps[i];
        if (prop->GetId() != id)
            continue;
        // Taken off the list before it is deleted, so the list never holds a dead pointer.
        // Destroying the first of ids 4, 7, 9 leaves 9, 7. The return matters as well, since the
        // loop must not go on over the changed list.
        m_aProps.RemoveSwap(i);
        delete prop;
        return;
    }
}

CDungeonProps* CActorDungeon::GetProp(uint16_t id) const
{
    for (CDungeonProps* prop : m_aProps)
        if (prop->GetId() == id)
            return prop;
    return nullptr;
}

// Traps.

void CActorDungeon::RemoveTrapId(uint16_t id)
{
    const int32_t position = m_aTrapIds.Find(id);
    if (position >= 0)
        m_aTrapIds.RemoveSwap(position);
}

int32_t CActorDungeon::GetTrapCount() const
{
    int32_t count = 0;
    for (const uint16_t id : m_aTrapIds)
    {
        const CActorTrap* trap = m_session.GetTrap(id);
        // A trap without a sheet gets type 0 and is counted. An id whose trap no longer exists is
        // not.
        const int32_t type = trap && trap->GetSheet() ? trap->GetSheet()->TrapType : 0;
        if (trap && type != kTrapTypeWaypoint)
            ++count;
    }
    // With three live traps, one of them a way point, and an adjustment of -4 the answer is 2 - 4
    // = -2, so callers must be ready for a negative count.
    return ClampedSum(int64_t(count) + m_iTrapCountAdjustment);
}

void CActorDungeon::AlterTrapCount(int32_t amount)
{
    // What is cut off at the limit is lost: at 2147483647, adding 5 changes nothing, and taking 5
    // away afterwards gives 2147483642.
    m_iTrapCountAdjustment = ClampedSum(int64_t(m_iTrapCountAdjustment) + amount);
}

// Step and frame.

void CActorDungeon::Step(float stepMs)
{
    m_session.Trace("Dungeon::Step");
    // The dug marks decide which cells a room built next takes: they count down in the lockstep
    // step, alike on every peer, never on one machine's frame time.
    if (CNavMap* grid = GetGrid())
        grid->UpdateDiggedMarks(stepMs);
    if (m_pRootCoroutine)
    {
        // The flag is set anew before each update, so the script tree is resumed once per step.
        m_pRootCoroutine->SetResumeFlag(true);
        m_pRootCoroutine->Update(&stepMs);
    }
    for (const auto& entry : m_kRooms)
        entry.value->Step(stepMs);
    // Count is read again on each pass, so a prop that adds another while stepping does not upset
    // the loop, and the new prop is stepped too.
    for (int32_t i = 0; i < m_aProps.Count(); ++i)
        m_aProps[i]->Step(stepMs);
    // Gathered only after scripts, rooms and props have run, as these may create or remove
    // characters. Their own Update is not called here; this step only pushes and moves them.
    Common::TArray<CActorCharacter*> characters;
    CollectCharacters(characters);
    // The record array belongs to the session and is shared by its dungeons. Building, resolving
    // and applying the pairs must stay in this order, before the pushes are turned into movement.
    CPushRecordArray& records = m_session.GetPushRecords();
    m_session.GetOverlapPairBuilder()(characters, records);
    ResolveOverlapPairs(records);
    ApplyOverlapPairs(characters, records);
    ApplyCharacterPushes(stepMs, characters);
    // Added last, so the sums describe the dungeon as this step leaves it.
    AddSyncValues(m_session.GetSums());
}

void CActorDungeon::CollectCharacters(Common::TArray<CActorCharacter*>& characters) const
{
    // The list order decides the order in which characters are pushed, so it has to be the same on
    // every peer. Ids without a live character are skipped.
    for (const Common::TArray<uint16_t>& ids : m_aKindIds)
        for (const uint16_t id : ids)
            if (CActorCharacter* character = m_session.GetCharacterById(id))
                characters.Add(character);
}

void CActorDungeon::ApplyCharacterPushes(float stepMs, const Common::TArray<CActorCharacter*>& characters)
{
    const float seconds = stepMs * 0.001f;
    for (CActorCharacter* character : characters)
    {
        // Velocities are in units per second: 200 over a step of 50 ms is a move of 10 units.
        Common::Vector3 velocity = character->GetStepVelocity() + character->GetPush();
        // Both are cleared before any move is tried, so a blocked character carries nothing into
        // the next step. A character listed twice moves once, as its second turn finds zero.
        character->GetStepVelocity() = {};
        character->GetPush() = {};
        const Common::FixedVector3& from = character->GetPosition();
        const CNavCell* cell = character->GetCurrentCell();
        // A character off the grid or on a blocked cell moves without a test. The test below could
        // otherwise hold it there when its surroundings are blocked too.
        if (!cell || !cell->IsNavigable())
        {
            character->SetPosition(Common::AddOffsetToPosition(from, velocity * seconds), false);
            continue;
        }
        const CNavMap* grid = character->GetGrid();
        // A move of 10 units is tried as 10, 5, 2.5, 1.25 and 0.625, and the first that ends on a
        // navigable cell is taken. If none does, the character stays where it is.
        for (int try_ = 0; try_ < kPushTries; ++try_)
        {
            const Common::Vector3 move = velocity * seconds;
            // Halved after the move was computed, so the first try uses the full velocity.
            velocity = velocity * 0.5f;
            const Common::FixedVector3 to = Common::AddOffsetToPosition(from, move);
            // Without a grid there is no target cell, so all five tries fail and the position is
            // kept.
            const CNavCell* target = grid ? grid->PositionToCell(to) : nullptr;
            if (target && target->IsNavigable())
            {
                character->SetPosition(to, false);
                break;
            }
        }
    }
}

// Frame time differs between machines, so whatever the peers must agree on belongs in Step and not
// here.
void CActorDungeon::Update(float frameMs)
{
    m_session.Trace("Dungeon::Update", frameMs);
    for (const auto& entry : m_kRooms)
        entry.value->Update(frameMs);
    for (int32_t i = 0; i < m_aProps.Count(); ++i)
        m_aProps[i]->Update(frameMs);
}

// Character lists.

void CActorDungeon::AddKindId(int32_t kind, uint16_t id)
{
    if (kind < 0 || kind >= kKindCount)
    {
        Common::ShowAssert("index out of range");
        return;
    }
    // No test for duplicates: an id added twice is listed twice and takes two removals.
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
    // RemoveAt closes the gap in order, unlike the swap in DropKindIdAt, so the remaining
    // characters keep their turn in CollectCharacters.
    if (position >= 0)
        m_aKindIds[kind].RemoveAt(position);
}

const Common::TArray<uint16_t>& CActorDungeon::GetKindIds(int32_t kind) const
{
    // A kind out of range gets this shared empty list, so callers can loop over the returned
    // reference without a test.
    static const Common::TArray<uint16_t> s_none;
    return kind >= 0 && kind < kKindCount ? m_aKindIds[kind] : s_none;
}

// Gateways and scripts.

void CActorDungeon::SetGatewayRoom(uint16_t)
{
    Common::ShowAssert("pure virtual");
}

int32_t CActorDungeon::GetGatewayCell(int32_t) const
{
    Common::ShowAssert("pure virtual");
    return 0;
}

bool CActorDungeon::HasGatewayTo(int32_t) const
{
    Common::ShowAssert("pure virtual");
    return false;
}

bool CActorDungeon::CharacterCanChangeDungeon(const CActorCharacter*, int32_t) const
{
    Common::ShowAssert("pure virtual");
    return false;
}

bool CActorDungeon::Start()
{
    m_session.Trace("Dungeon::Start", m_iDungeonId);
    Common::ShowAssert("pure virtual");
    return false;
}

bool CActorDungeon::StartRootScript(const char* function, CLuaParams& params)
{
    // There is no root before Init and after DeleteRootCoroutine, so a script can only be started
    // between the two.
    if (!m_pRootCoroutine)
    {
        LogMessage(LOG_POS, "Dungeon %d: no root coroutine to run %s", m_iDungeonId, function);
        return false;
    }
    auto* child = new CLuaCoroutine();
    child->SetName(function);
    // The root owns the child from here, before the script starts, so a failure below has to
    // detach it before deleting it.
    m_pRootCoroutine->AddChild(child);
    // The world's own script host: several worlds in one process never share one.
    if (m_session.GetHost().StartScriptCoroutine(function, &params, child))
        return true;
    // A host gives the record a thread even when the function fails; without one nothing ran.
    if (!child->GetThread())
    {
        LogMessage(LOG_POS, "Dungeon %d: no script host to run %s", m_iDungeonId, function);
        // TakeChild removes the record from the root's list and hands it back. Deleting it while
        // still listed would leave the root a dead pointer.
        delete m_pRootCoroutine->TakeChild(m_pRootCoroutine->GetChildren().Find(child));
    }
    // A child that did get a thread stays under the root after a failed start and is left to the
    // root to delete.
    return false;
}

void CActorDungeon::ResetRootCoroutine()
{
    // Deleting null does nothing, so the first Init needs no test.
    delete m_pRootCoroutine;
    m_pRootCoroutine = new CLuaCoroutine();
}

void CActorDungeon::DeleteRootCoroutine()
{
    // The children end while the member still points to a live root, and it turns null only after
    // the delete. Calling this twice is harmless, which leaving a cut-scene zone relies on.
    if (m_pRootCoroutine)
        m_pRootCoroutine->Clear();
    delete m_pRootCoroutine;
    m_pRootCoroutine = nullptr;
}

void CActorDungeon::DropKindIdAt(int32_t kind, int32_t position)
{
    // A bad kind or position is ignored without an assert. Dropping position 0 of 5, 6, 7 leaves
    // 7, 6, so the order changes. Being non-virtual, this bypasses what a derived RemoveKindId
    // adds.
    if (kind >= 0 && kind < kKindCount && position >= 0 && position < m_aKindIds[kind].Count())
        m_aKindIds[kind].RemoveSwap(position);
}

int32_t CActorDungeon::GetLevelClan() const
{
    return CLevel::kNoClan;
}

// Sums and the rest.

void CActorDungeon::AddSyncValues(NetSyncCrcs& sums) const
{
    // The index is widened with its sign and the sum wraps in unsigned arithmetic: index 2 with 5
    // rooms and 9 listed ids gives 16, and index -1 with 3 rooms and no ids gives 2.
    uint32_t total =
        static_cast<uint32_t>(static_cast<int32_t>(m_iDungeonId)) + static_cast<uint32_t>(m_kRooms.Count());
    for (const Common::TArray<uint16_t>& ids : m_aKindIds)
        total += static_cast<uint32_t>(ids.Count());
    sums.Add(NetSyncCrcs::SYNC_DUNGEON, static_cast<int32_t>(total));
}

void CActorDungeon::DebugDump() const
{
    int32_t characters = 0;
    for (const Common::TArray<uint16_t>& ids : m_aKindIds)
        characters += ids.Count();
    LogMessage(LOG_POS, "m_iDungeonId = %d, m_kRooms    = %d, iCharCount = %d, m_iOctreeIndex = %d, ",
               m_iDungeonId, m_kRooms.Count(), characters, m_iOctreeIndex);
}

void CActorDungeon::StartPropSounds()
{
    m_session.Trace("Dungeon::StartPropSounds");
    for (CDungeonProps* prop : m_aProps)
        prop->StartLoopSound();
}

Common::Vector3 CActorDungeon::GetGroundCentre() const
{
    // Without a ground the answer is the world's origin.
    if (!m_pGround)
        return {};
    // Half of 2000 is 1000 along each axis, turned with the ground: at (3000, 500) with a rotation
    // of 180 the centre is (2000, -500).
    const float half = static_cast<float>(kGroundSize) * 0.5f;
    return m_pGround->GetRotation().RotateVector({half, half, 0.0f}) + m_pGround->GetTranslation();
}

CNavMap* CActorDungeon::GetGrid() const
{
    // The grid lives and dies with the ground. It is null before Init and after DeleteRooms, so
    // callers test it and must not keep the pointer across a reload.
    return m_pGround ? m_pGround->GetGrid() : nullptr;
}
} // namespace Gnar
