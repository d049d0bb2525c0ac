// The central zone: its gateways, its start script, its rooms, its fog of war and its saved
// body.
#include "Src/Actors/Dungeon/ActorCentralZone.h"

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/FowPoint.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Gfx/Object.h"
#include "Src/Level/Level.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Level/LevelNodeGroup.h"
#include "Src/Level/LevelNodeTile.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Navigation/NavCell.h"
#include "Src/Navigation/PlayerFogOfWar.h"
#include "Src/Net/PlayerSetup.h"

namespace Gnar
{
namespace
{
// A fog-of-war point on the stream: its id and its object reference.
constexpr uint64_t kFowPointEntryBytes = 12;

// Runs dungeon 0: it registers gateway rooms, starts the scenario script and keeps a fog-of-war
// record per team. Step empties the records and refills them from the zone's characters and the
// script points, so AddFowPoint and RemoveFowPoint only edit the point map and take effect at the
// next rebuild. A gateway is known by its place in one list, which ties together player, paint
// colour and target dungeon. Points and fog records are owned through raw pointers and freed by
// both DeleteRooms and the destructor.
float ToWorld(int64_t fixed)
{
    return static_cast<float>(static_cast<double>(fixed) / Common::FixedVector3::kUnitsPerWorldUnit);
}
} // namespace

CActorCentralZone::CActorCentralZone(CActorSession& session) : CActorDungeon(session) {}

CActorCentralZone::~CActorCentralZone()
{
    DeleteFowPoints();
    DeleteFogRecords();
}

uint32_t CActorCentralZone::GetClassId() const
{
    static const uint32_t s_id = Common::MakeClassId("CActorCentralZone");
    return s_id;
}

bool CActorCentralZone::Init(const CDataSheet_DungeonInfo* info)
{
    SetColour(GetSession().GetPlayerColor(0));
    CActorDungeon::Init(0, info, CLevel::kNoClan);
    m_kAnimatedTiles.Build(GetLevelNode());
    SetTeam(0);
    return true;
}

void CActorCentralZone::DeleteFowPoints()
{
    for (auto& entry : m_kFowPoints)
        delete entry.value;
    // The map must be emptied along with the deletes: DeleteRooms and the destructor both come
    // through here, and a stale pointer would be freed twice.
    m_kFowPoints.Clear();
}

void CActorCentralZone::DeleteFogRecords()
{
    for (auto& entry : m_kFog)
        delete entry.value;
    m_kFog.Clear();
}

void CActorCentralZone::DeleteRooms()
{
    m_kAnimatedTiles.Clear();
    DeleteFowPoints();
    DeleteFogRecords();
    m_bFogCreated = false;
    CActorDungeon::DeleteRooms();
}

void CActorCentralZone::AddLevelRoom(CLevelNode* node, const Common::Quaternion&, bool)
{
    auto* group = dynamic_cast<CLevelNodeGroup*>(node);
    const CNavCell* cell = group ? GetRoomAnchorCell(*group) : nullptr;
    if (!cell || GetSession().GetHost().IsLoadingSave())
        return;
    const int32_t zone = cell->m_iZone;
    const char* name = group->GetName();
    if (name && *name)
    {
        if (zone < 0)
            Common::ShowAssert("Room Id should have been set before");
        else
            AddRoom(new CActorRoom(GetSession(), *group, 0), static_cast<uint16_t>(zone));
    }
    // This also runs for an unnamed node, which creates no room but activates the one already
    // registered under its zone, if there is one.
    if (CActorRoom* room = zone >= 0 ? GetRoom(static_cast<uint16_t>(zone)) : nullptr)
        room->Activate();
}

void CActorCentralZone::Step(float stepMs)
{
    CActorDungeon::Step(stepMs);
    // Comes after the base step, so the circles use the positions that step leaves behind.
    RebuildVision();
}

void CActorCentralZone::Update(float frameMs)
{
    CActorDungeon::Update(frameMs);
    m_kAnimatedTiles.Update();
}

void CActorCentralZone::RebuildVision()
{
    // All records are cleared before any circle is added, because units and points of one team
    // feed the same record in no grouped order.
    for (auto& entry : m_kFog)
        entry.value->ClearCircles();
    const CActorSession& session = GetSession();
    for (int32_t kind = 0; kind < kKindCount; ++kind)
        for (const uint16_t id : GetKindIds(kind))
        {
            const CActorCharacter* character = session.GetCharacterById(id);
            // A character whose team has no record is skipped quietly; FindFogOfWar is used
            // because GetFogOfWar would raise its message here on every step.
            CPlayerFogOfWar* fog = character ? FindFogOfWar(character->GetTeam()) : nullptr;
            if (!fog)
                continue;
            const Common::Vector3 position = character->GetPosition().ToVector3();
            fog->AddCircle(position.x, position.y, kUnitVisionRadius);
        }
    for (const auto& entry : m_kFowPoints)
    {
        const CFowPoint& point = *entry.value;
        if (CPlayerFogOfWar* fog = FindFogOfWar(point.GetTeam()))
            fog->AddCircle(ToWorld(point.GetX()), ToWorld(point.GetY()), ToWorld(point.GetRadius()));
    }
    // Each record is closed once, after both units and script points have added their circles.
    for (auto& entry : m_kFog)
        entry.value->FinishRebuild();
}

void CActorCentralZone::PaintGateway(int32_t player, uint16_t roomId) const
{
    const CActorRoom* room = GetRoom(roomId);
    const CLevelNodeGroup* node = room ? room->GetLevelNode() : nullptr;
    if (!node)
        return;
    const PlayerSetup& setup = GetSession().GetHost().GetPlayerSetup(player);
    if (setup.m_uTeamColour == PlayerSetup::kNoColour)
        return;
    CLevelNodeGroup::NodeList tiles(kGatewayPaintTiles);
    node->CollectTilesUnder(tiles, kGatewayPaintGroup);
    // The setup's colours count from 0 while entry 0 of the player colours is the one Init gives
    // this zone, hence the shift: setup colour 2 reads entry 3.
    const Common::Vector3 colour = GetSession().GetPlayerColor(setup.m_uTeamColour + 1);
    // The constant caps the work as well as sizing the list: with 14 tiles in the group, the first
    // 10 are painted.
    for (int32_t i = 0; i < tiles.Count() && i < kGatewayPaintTiles; ++i)
    {
        const auto* tile = dynamic_cast<const CLevelNodeTile*>(tiles.GetAt(i));
        if (Gfx::CObject* object = tile ? tile->GetObject() : nullptr)
            Gfx::CObject::SetMaterialVec3(object, colour, "PAINTCOLOR10");
    }
}

void CActorCentralZone::SetGatewayRoom(uint16_t roomId)
{
    // The count before the append is the new gateway's player index: the first room belongs to
    // player 0 and is reached as target 1 in GetGatewayCell.
    const int32_t player = m_aGatewayRooms.Count();
    if (GetSession().GetPlayerCount() > player)
        PaintGateway(player, roomId);
    m_aGatewayRooms.Add(roomId);
}

int32_t CActorCentralZone::GetGatewayCell(int32_t target) const
{
    if (target < 1 || target > m_aGatewayRooms.Count())
    {
        Common::ShowAssert("index out of range");
        return 0;
    }
    const CActorRoom* room = GetRoom(m_aGatewayRooms[target - 1]);
    return room ? room->GetInterestCell(InterestActivation, 0) : 0;
}

bool CActorCentralZone::HasGatewayTo(int32_t dungeon) const
{
    // The unsigned cast turns negative indices into huge numbers, which fail the test. With 2
    // gateways, 0, 1 and 2 pass, while 3 and -1 do not.
    return static_cast<uint32_t>(dungeon) <= static_cast<uint32_t>(m_aGatewayRooms.Count());
}

bool CActorCentralZone::CharacterCanChangeDungeon(const CActorCharacter* character, int32_t dungeon) const
{
    return dungeon == 0 || (character && dungeon == character->GetDungeon());
}

bool CActorCentralZone::Start()
{
    GetSession().Trace("CentralZone::Start", GetIndex());
    TLuaParams<int32_t> params(GetIndex());
    return StartRootScript(kStartFunction, params);
}

void CActorCentralZone::Serialize(ZorRenderer::Serializer s)
{
    CActorDungeon::Serialize(s);
    SerializeFowPoints(s);
    s.SerializeInteger(&m_iNextFowPointId);
    s.SerializeArray(m_aGatewayRooms);
    if (!s.IsReading() || s.HasFailed())
        return;
    // The last key is the highest, since SerializeFowPoints has already checked that keys ascend.
    // With keys 1, 2 and 5 the next id must be at least 6, or AddFowPoint would hand out an id
    // still in use and overwrite its point.
    if (m_iNextFowPointId < 1 ||
        (m_kFowPoints.Count() != 0 && m_kFowPoints[m_kFowPoints.Count() - 1].key >= m_iNextFowPointId))
        return s.Fail("a fog-of-war point id is not below the next point id");
    // The world's player count is read after its dungeons: the bound is the player slots.
    if (m_aGatewayRooms.Count() > kMaxGateways)
        return s.Fail("the central zone has more gateways than player slots");
    // Reading fills the list without going through SetGatewayRoom, so the painting is done here.
    // It follows the bound check because the position is used as a player slot.
    for (int32_t player = 0; player < m_aGatewayRooms.Count(); ++player)
        PaintGateway(player, m_aGatewayRooms[player]);
    m_kAnimatedTiles.Build(GetLevelNode());
}

void CActorCentralZone::SerializeFowPoints(ZorRenderer::Serializer& s)
{
    if (s.HasFailed())
        return;
    const bool reading = s.IsReading();
    auto& points = m_kFowPoints.Elements();
    {
        ZorRenderer::Serializer scope = s; // the points' records follow the map
        int32_t count = points.Count();
        scope.SerializeInteger(&count);
        if (reading)
        {
            // The count comes from the stream, so it is checked before anything is reserved or the
            // present points are deleted.
            if (s.HasFailed() || !s.GetManager().CheckCount(count, kFowPointEntryBytes, sizeof(points[0])))
                return;
            DeleteFowPoints();
            // A failed run frees the points it made: the map lets go of them first.
            s.AddUndo(&m_kFowPoints,
                      [](void* map) { static_cast<Common::TMap<int32_t, CFowPoint*>*>(map)->Clear(); });
            points.Reserve(count);
            for (int32_t i = 0; i < count; ++i)
                points.Add();
        }
        for (int32_t i = 0; i < points.Count() && !s.HasFailed(); ++i)
        {
            scope.SerializeInteger(&points[i].key);
            scope.SerializeOwnedPointer(&points[i].value);
        }
    }
    if (!reading || s.HasFailed())
        return;
    // Checked only after the whole map is read. Lookup by id and the next-id test in Serialize
    // both rely on this order; an equal key fails too, so no id occurs twice.
    for (int32_t i = 0; i < points.Count(); ++i)
    {
        if (!points[i].value)
            return s.Fail("a fog-of-war point is missing");
        if (points[i].key < 1 || (i > 0 && !(points[i - 1].key < points[i].key)))
            return s.Fail("the fog-of-war point ids are not ascending from 1");
    }
}

void CActorCentralZone::CreateFogOfWar(float minX, float minY, float maxX, float maxY)
{
    if (m_kFog.Count() != 0)
        Common::ShowAssert("Fow already created");
    m_bFogCreated = true;
    const Common::TArray<uint8_t>& teams = GetSession().GetTeams();
    const int32_t count = GetSession().IsCampaign() ? 2 : teams.Count();
    // Entry 0 of the teams is skipped. A campaign stops at 2 and so makes a record for entry 1
    // alone; otherwise four entries give records for entries 1 to 3. The second condition guards a
    // list shorter than the campaign's 2.
    for (int32_t i = 1; i < count && i < teams.Count(); ++i)
    {
        const int8_t team = static_cast<int8_t>(teams[i]);
        // A second record of the same team takes the place of the first.
        if (CPlayerFogOfWar* const* held = m_kFog.Find(team))
            delete *held;
        m_kFog.Set(team, new CPlayerFogOfWar(team, minX, minY, maxX, maxY));
    }
}

CPlayerFogOfWar* CActorCentralZone::FindFogOfWar(int32_t team) const
{
    CPlayerFogOfWar* const* found = m_kFog.Find(static_cast<int8_t>(team));
    // The narrowing cast above can wrap onto a real key, as 257 becomes 1, so a hit counts only if
    // the team fits in eight bits.
    return found && team >= INT8_MIN && team <= INT8_MAX ? *found : nullptr;
}

CPlayerFogOfWar* CActorCentralZone::GetFogOfWar(int32_t team) const
{
    CPlayerFogOfWar* fog = FindFogOfWar(team);
    if (!fog)
        Common::ShowAssert("No fog of war??");
    return fog;
}

int32_t CActorCentralZone::AddFowPoint(const Common::FixedVector3& centre, int64_t radius, int8_t team)
{
    const int32_t id = m_iNextFowPointId++;
    m_kFowPoints.Set(id, new CFowPoint(team, centre.x, centre.y, radius));
    return id;
}

void CActorCentralZone::RemoveFowPoint(int32_t id)
{
    CFowPoint* const* found = m_kFowPoints.Find(id);
    if (!found)
        return;
    // The found pointer refers to the map's own entry, so the point is deleted before Remove takes
    // that entry away.
    delete *found;
    m_kFowPoints.Remove(id);
}
} // namespace Gnar
