// The world map: its scene, the layout of its points, travels, visibility and saved record.
#include "Src/WorldMap/WorldMap.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/Math/FixedVector3.h"
#include "Common/Math/Vector4.h"
#include "Common/Random.h"
#include "Common/Serialization/SerializationManager.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Raid.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Database/Sheets/DataSheet_WorldMap.h"
#include "Src/Game/Game.h"
#include "Src/Game/GameNotice.h"
#include "Src/Gfx/CloudLayer.h"
#include "Src/Gfx/Light.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/Renderer.h"
#include "Src/Gfx/World.h"
#include "Src/Level/LevelNodeCloud.h"
#include "Src/Level/LevelNodeGroup.h"
#include "Src/Level/NodeTransform.h"
#include "Src/WorldMap/WorldMapModel.h"
#include "Src/WorldMap/WorldMapPlane.h"

namespace ZorRenderer::SerialDetail
{
// The saved records are raw: a count cannot promise more records than the stream holds.
template <> struct MinBytes<Gnar::WorldMapPoint>
{
    // Lets the reader reject a damaged count before it allocates. The rest of the code builds the
    // world map's scene, scatters raid points over a grid and moves squads between them. Init has
    // to come before points are generated, because each point's height is found by a ray against
    // the surface it loads. Points are referred to by their index, which travels and the dungeon
    // table store. A save holds the sheet's name, points, travels and dungeon table; the scene is
    // rebuilt from the sheet on loading.
    static constexpr uint64_t value = Gnar::WorldMapPoint::kRecordSize;
};
template <> struct MinBytes<Gnar::WorldMapSquad>
{
    static constexpr uint64_t value = Gnar::WorldMapSquad::kRecordSize;
};
} // namespace ZorRenderer::SerialDetail

namespace Gnar
{
namespace
{
constexpr int32_t kElementNode = 31;
constexpr float kOctreeSize = 8192.0f;
constexpr int32_t kOctreeDepth = 6;
constexpr const char* kCloudShader = "CloudBorder.shader";
constexpr float kCloudScale = 130.0f;
constexpr float kLightExtent = 24000.0f;
// Cell c spans 20 units from 20 * c, and subtracting the half size of 50 centres the result: cell
// 0 begins at -50.
constexpr int32_t kCellSize = 20;
constexpr int32_t kMapHalf = 50;
constexpr int32_t kTypeDungeon = 1;
constexpr int32_t kDifficultyEasy = 2;
// Kinds 4, 5 and 6 pick entries 0, 1 and 2 of kFillerSheets, so the names and the kinds have to
// stay in the same order.
constexpr int32_t kFirstFillerKind = 4;
constexpr int32_t kMaterialKind = 6;
constexpr const char* kFillerSheets[3] = {"Mushroom.raid", "Treasure.raid", "Material.raid"};
const NodeTransform kOrigin{{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};

// The triangles of the map's model as the map object draws them; a model that cannot be read
// is logged and the map stands on the plane z = 0.
std::unique_ptr<IWorldMapSurface> LoadSurface(const char* modelFile)
{
    std::string error;
    // Loaded at the scale the map object is drawn with, so the points rest on the visible ground.
    if (std::unique_ptr<CWorldMapModel> model =
            CWorldMapModel::Load(modelFile, CWorldMap::kModelScale, error))
        return model;
    LogMessage(LOG_POS, "WorldMap model \"%s\" cannot be read (%s): the points stand on the plane z = 0",
               modelFile, error.c_str());
    return std::make_unique<CWorldMapPlane>();
}
} // namespace

CWorldMap::CWorldMap(CActorSession& session) : m_session(session) {}

CWorldMap::~CWorldMap() = default;

// A missing sheet asserts and leaves the map as it was.
void CWorldMap::Init(const CDataSheet_WorldMap* sheet)
{
    if (!sheet)
    {
        Common::ShowAssert("WorldMap DataSheet Missing for Scenario");
        return;
    }
    m_pSheet = sheet;
    BuildScene(*sheet);
    // Must follow BuildScene, which creates the map object; the file name is taken from the object
    // so that both use the same model.
    m_pSurface = LoadSurface(m_pMapObject->GetDesc().m_szModelFile);
    m_bShown = false;
}

void CWorldMap::BuildScene(const CDataSheet_WorldMap& sheet)
{
    Gfx::CWorld* world = m_session.GetHost().GetGraphicsWorld();
    // Without a graphics world the index is -1, and the drawing and toggling code tests for that.
    m_iOctreeIndex = world ? world->CreateOctree(kOctreeSize, kOctreeDepth, Common::FixedVector3{}) : -1;

    Gfx::CObjectDesc desc;
    std::snprintf(desc.m_szModelFile, sizeof(desc.m_szModelFile), "%s",
                  sheet.ModelFile.Get() ? sheet.ModelFile.Get() : "");
    desc.m_iOctree = m_iOctreeIndex;
    m_pMapObject = Gfx::CObject::Create(desc);
    m_pMapObject->GetLink().SetScale(kModelScale);

    m_pExtraGroup.reset();
    const char* extra = sheet.ExtraLevelFile.Get();
    if (extra && *extra)
    {
        m_pExtraGroup = std::make_unique<CLevelNodeGroup>(extra, kElementNode);
        m_pExtraGroup->LoadContent(kOrigin, m_iOctreeIndex);
        m_pExtraGroup->SetScale(kModelScale);
        // Moves each child to the centre of the map and keeps only its height.
        for (CLevelNode* child : m_pExtraGroup->GetChildren())
            child->SetPosition({0.0f, 0.0f, child->GetPosition().z});
    }
    const char* base = sheet.LevelFile.Get();
    m_pBaseGroup = std::make_unique<CLevelNodeGroup>(base ? base : "", kElementNode);
    m_pBaseGroup->LoadContent(kOrigin, m_iOctreeIndex);

    // White is the fallback; the first cloud node of the base level decides the colour, and later
    // ones are not looked at.
    Common::Vector3 cloudColour{1.0f, 1.0f, 1.0f};
    for (const CLevelNode* child : m_pBaseGroup->GetChildren())
    {
        if (child->GetType() != CLevelNodeCloud::kType)
            continue;
        if (const auto* cloud = dynamic_cast<const CLevelNodeCloud*>(child))
            cloudColour = cloud->GetCloudColour();
        break;
    }
    // Clear releases the layer, so a second build without it asserts and then replaces the old
    // one.
    if (m_pCloudBorder)
        Common::ShowAssert("Cloud already created");
    m_pCloudBorder = std::make_unique<Gfx::CCloudLayer>();
    Gfx::CreateCloudLayer(kCloudShader, {0.0f, 0.0f, 1.0f}, *m_pCloudBorder, {0.0f, 0.0f, 0.0f, 1.0f},
                          {0.0f, 2.0f, 0.0f, 0.0f}, cloudColour, kCloudScale, m_iOctreeIndex);

    const Common::Vector3 lightColour{sheet.LightRed, sheet.LightGreen, sheet.LightBlue};
    m_pLight = std::make_unique<Gfx::CLight>(lightColour, Gfx::CLight::kCube, Common::FixedVector3{}, 1.0f,
                                             kLightExtent, m_iOctreeIndex);
    m_pLight->SetMaterialVec4("PLIGHTCOLOR", {0.0f, 0.0f, 0.0f, 0.0f});
}

// Layout.

CWorldMap::SLayout CWorldMap::ReadLayout() const
{
    SLayout layout;
    layout.m_iPlayerCount = m_session.GetPlayerCount();
    DataSheetManager* sheets = m_session.GetHost().GetSheets();
    for (int i = 0; i < 3; ++i)
        layout.m_aiFillerSheetIds[i] = sheets ? sheets->SheetNameToId(kFillerSheets[i]) : -1;
    const CDataSheet_Scenario* scenario = m_session.GetScenario();
    if (!scenario)
        return layout;
    // The scenario's chapter is its raid level.
    layout.m_iRaidLevel = scenario->Chapter;
    for (int i = 0; i < scenario->Raids.Count(); ++i)
    {
        const CDataSheet_Raid* raid = scenario->Raids.GetAt(i);
        // The entry is added before the null test, so a missing raid still counts and takes a
        // cell, with default values.
        SLayoutRaid& entry = layout.m_aRaids.Add();
        if (!raid)
            continue;
        entry.m_iType = raid->RaidType;
        entry.m_iDifficulty = raid->Difficulty;
        entry.m_iSheetId = sheets ? sheets->SheetNameToId(raid->GetName()) : -1;
    }
    return layout;
}

void CWorldMap::GeneratePoints()
{
    GeneratePoints(ReadLayout(), m_session.GetRandom());
}

// Places the dungeons first, then the scenario's raids, then fillers. Each takes a random cell out
// of a shared pool, so no two points share a cell. The layout depends on the exact sequence of
// draws, so adding, removing or reordering one changes every later point for the same random
// state.
void CWorldMap::GeneratePoints(const SLayout& layout, Common::CRandom& random)
{
    m_session.Trace("WorldMap::GeneratePoints");
    LogMessage(LOG_POS, "CWorldMap::GeneratePoints");
    RenderOnce();
    m_aPoints.Clear();
    PairList cells;
    // Dungeons draw from the nine inner cells only, because the border has not been added yet.
    for (int32_t cy = 1; cy <= 3; ++cy)
        for (int32_t cx = 1; cx <= 3; ++cx)
            cells.Add({cx, cy});
    const auto takeCell = [&](SPair& cell)
    {
        if (TakePair(cells, random, cell))
            return true;
        LogMessage(LOG_POS, "CWorldMap::GeneratePoints: no free cell left, no point made");
        return false;
    };
    // Players count from 1, and the bound keeps j inside the dungeon table.
    for (int32_t j = 1; j <= layout.m_iPlayerCount && j < kDungeonPoints; ++j)
    {
        SPair cell{};
        const bool made =
            takeCell(cell) && AddPoint(cell, kTypeDungeon, kDifficultyEasy, uint8_t(j), -1, random);
        // A dungeon whose point was not made has none, rather than another player's.
        m_aiDungeonPoints[j] = made ? m_aPoints.Count() - 1 : -1;
    }
    // The border joins the inner cells that are left over, so raids and fillers may land on
    // either. The second loop leaves out the corners, which the first has already added; a grid of
    // 5 would give 10 + 6 = 16 border cells.
    for (int32_t cx = 0; cx < kGridSize; ++cx)
    {
        cells.Add({cx, 0});
        cells.Add({cx, kGridSize - 1});
    }
    for (int32_t cy = 1; cy < kGridSize - 1; ++cy)
    {
        cells.Add({0, cy});
        cells.Add({kGridSize - 1, cy});
    }
    for (const SLayoutRaid& raid : layout.m_aRaids)
    {
        SPair cell{};
        // The value 255 marks a point that belongs to no player's dungeon.
        if (takeCell(cell))
            AddPoint(cell, raid.m_iType, raid.m_iDifficulty, 255, raid.m_iSheetId, random);
    }
    // Counts what was asked for, not what was made, so a point that failed is not replaced. A
    // negative result simply skips the loop.
    const int32_t fillers = kMaxPoints - layout.m_aRaids.Count() - layout.m_iPlayerCount;
    PairList pairs;
    for (int32_t i = 0; i < fillers; ++i)
    {
        // The pairs are refilled only when used up, so every combination in the set is dealt
        // before one comes round again.
        if (pairs.IsEmpty())
            FillPairs(layout.m_iRaidLevel, pairs);
        SPair cell{};
        SPair pair{};
        // The cell is taken first; when none is left, no pair is drawn.
        if (!takeCell(cell) || !TakePair(pairs, random, pair))
            continue;
        AddPoint(cell, pair.m_iFirst, pair.m_iSecond, 255,
                 layout.m_aiFillerSheetIds[pair.m_iFirst - kFirstFillerKind], random);
    }
    LogMessage(LOG_POS, "CWorldMap::GeneratePoints Over");
}

// Removes a random entry, and the last one moves into its place, so the list's order changes with
// each call. A single entry is taken without a draw, which leaves the random state untouched.
bool CWorldMap::TakePair(PairList& list, Common::CRandom& random, SPair& taken)
{
    const int32_t count = list.Count();
    if (count == 0)
        return false;
    const int32_t index = count == 1 ? 0 : int32_t(random.Rand32() % uint32_t(count));
    taken = list[index];
    list.RemoveSwap(index);
    return true;
}

// Difficulties start at 2 and end at 2 for raid level 1, at 3 for level 2 and at 4 for any other.
// Material is added by both loops and makes up half the set: level 2 gives 2 + 6 = 8 pairs, 4 of
// them material.
void CWorldMap::FillPairs(int32_t raidLevel, PairList& pairs)
{
    const int32_t top = raidLevel == 1 ? 2 : (raidLevel == 2 ? 3 : 4);
    for (int32_t d = kDifficultyEasy; d <= top; ++d)
        pairs.Add({kMaterialKind, d});
    for (int32_t kind = kFirstFillerKind; kind <= kMaterialKind; ++kind)
        for (int32_t d = kDifficultyEasy; d <= top; ++d)
            pairs.Add({kind, d});
}

bool CWorldMap::AddPoint(const SPair& cell, int32_t type, int32_t difficulty, uint8_t raidDungeon,
                         int32_t sheetId, Common::CRandom& random)
{
    // Keeps a margin of 2 units on each side of the cell: cell 1 draws between 22 and 38, which
    // puts x between -28 and -12.
    const auto draw = [&random](int32_t c)
    {
        const uint32_t low = uint32_t(kCellSize * c + 2);
        return int32_t(random.Rand32Range(low + 16, low));
    };
    // The draw for x comes before the one for y, and separate statements fix that order. Y is
    // mirrored, so row 0 lies at the top: row 1 gives 12 to 28.
    const float x = float(draw(cell.m_iFirst) - kMapHalf);
    const float y = float(kMapHalf - draw(cell.m_iSecond));
    float distance = 0.0f;
    // The ray falls straight down from kRayHeight. A miss, or a map without a surface, makes no
    // point, though the cell and both draws are spent.
    if (!m_pSurface || !m_pSurface->RayTest({x, y, kRayHeight}, {0.0f, 0.0f, -1.0f}, distance))
        return false;
    WorldMapPoint& point = m_aPoints.Add();
    point = WorldMapPoint{};
    // The ground height is the start height less the distance fallen.
    point.position = {x, y, kRayHeight - distance};
    point.raidType = type;
    point.raidDifficulty = difficulty;
    point.raidDungeonId = raidDungeon;
    point.raidSheetId = sheetId;
    point.raidDungeonSheetId = -1;
    return true;
}

void CWorldMap::RenderOnce()
{
    // The program's renderer draws the picture only; worlds without one (tests) skip it.
    Gfx::CRenderer* renderer = CGame::GetInstance().GetRenderer();
    Gfx::CWorld* world = m_session.GetHost().GetGraphicsWorld();
    if (!renderer || !world || m_iOctreeIndex < 0)
        return;
    // Draws with the map's octree set alone on top of the stack, and the pop afterwards restores
    // the previous set.
    world->PushOctreeSet(m_iOctreeIndex);
    renderer->Render(0.0f, 0.0f);
    world->PopOctreeSet();
    world->OnOctreeSetChanged();
}

// Points and travels.

WorldMapPoint CWorldMap::GetPoint(uint32_t id) const
{
    // An unknown id gives a default point instead of failing; a negative index converted to
    // unsigned is caught by the same comparison.
    return id < uint32_t(m_aPoints.Count()) ? m_aPoints[int32_t(id)] : WorldMapPoint{};
}

WorldMapPoint* CWorldMap::FindPoint(uint32_t id)
{
    return id < uint32_t(m_aPoints.Count()) ? &m_aPoints[int32_t(id)] : nullptr;
}

WorldMapSquad CWorldMap::GetSquad(int16_t squadId) const
{
    for (const WorldMapSquad& travel : m_aTravels)
        if (travel.squadId == squadId)
            return travel;
    return WorldMapSquad{};
}

// The marker starts on the position of the start point. Only start is checked here; destination is
// stored as given. The notice goes out last, once the record is complete.
void CWorldMap::StartTravel(uint32_t start, int16_t squadId, int32_t destination)
{
    if (start >= uint32_t(m_aPoints.Count()))
    {
        Common::ShowAssert("TArray Index out of range");
        return;
    }
    WorldMapSquad& travel = m_aTravels.Add();
    travel.squadId = squadId;
    travel.position = m_aPoints[int32_t(start)].position;
    travel.destination = destination;
    m_session.GetHost().DeliverNotice(NoticeTravelStarted, NoticeParams{0, squadId});
}

// Advances the squad by one step and returns true only on the call in which it arrives; false
// covers both a squad still under way and one that is not travelling.
bool CWorldMap::UpdateTravel(int16_t squadId)
{
    int32_t index = 0;
    while (index < m_aTravels.Count() && m_aTravels[index].squadId != squadId)
        ++index;
    if (index == m_aTravels.Count())
        return false;
    WorldMapSquad& travel = m_aTravels[index];
    const Common::Vector3 target = GetPoint(uint32_t(travel.destination)).position;
    Common::Vector3 v{target.x - travel.position.x, target.y - travel.position.y,
                      target.z - travel.position.z};
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A marker already on its destination has no direction: it has arrived.
    if (length > 0.0f)
    {
        // Dividing by the length gives a step of equal size in any direction: for an offset of (3,
        // 4, 0) the length is 5, and x and y move by 0.6 and 0.8 of kTravelStep.
        travel.position.x += v.x / length * kTravelStep;
        travel.position.y += v.y / length * kTravelStep;
        travel.position.z += v.z / length * kTravelStep;
        // The distance is measured again from the new position, so arrival is noticed in the same
        // call as the step.
        v = {target.x - travel.position.x, target.y - travel.position.y, target.z - travel.position.z};
        if (std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) > kArrivalDistance)
            return false;
    }
    // Removed before the notice, so a receiver no longer finds this travel. The removal may move
    // another travel into the slot, so the reference above must not be used from here on.
    m_aTravels.RemoveSwap(index);
    m_session.GetHost().DeliverNotice(NoticeTravelEnded, NoticeParams{0, squadId});
    return true;
}

void CWorldMap::SetPointVisible(int32_t dungeon, uint32_t point, bool visible)
{
    WorldMapPoint* found = FindPoint(point);
    if (!found)
        return;
    // The record stores hidden rather than visible, so the flag is inverted.
    const uint8_t flag = visible ? 0 : 1;
    if (dungeon == -1)
    {
        // A dungeon of -1 means every player; entry 0 is not touched by this loop.
        for (int32_t d = 1; d <= m_session.GetPlayerCount() && d < WorldMapPoint::kHiddenFlags; ++d)
            found->hidden[d] = flag;
        return;
    }
    if (dungeon >= 0 && dungeon < WorldMapPoint::kHiddenFlags)
        found->hidden[dungeon] = flag;
}

int32_t CWorldMap::GetDungeonPoint(int32_t dungeon) const
{
    return dungeon >= 0 && dungeon < kDungeonPoints ? m_aiDungeonPoints[dungeon] : -1;
}

// Each push on showing is matched by the pop on the next call. The flag flips even when there is
// no graphics world, so the shown state can still be followed.
void CWorldMap::ToggleShown()
{
    m_bShown = !m_bShown;
    Gfx::CWorld* world = m_session.GetHost().GetGraphicsWorld();
    if (!world || m_iOctreeIndex < 0)
        return;
    if (m_bShown)
    {
        world->PushOctreeSet(m_iOctreeIndex);
        return;
    }
    world->PopOctreeSet();
    world->OnOctreeSetChanged();
}

// Releases the scene and empties the points and travels. With the surface gone, AddPoint makes no
// points until Init has run again.
void CWorldMap::Clear()
{
    m_pCloudBorder.reset();
    m_pBaseGroup.reset();
    m_pExtraGroup.reset();
    m_pMapObject.reset();
    m_pLight.reset();
    m_pSurface.reset();
    m_aPoints.Clear();
    m_aTravels.Clear();
}

// Saving.

CWorldMap* CWorldMap::MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t)
{
    return CActorSession::MakeForReadOwner<CWorldMap>(manager);
}

// One routine serves both directions, so the order of the calls is the format of the save and must
// not change.
void CWorldMap::Serialize(ZorRenderer::Serializer s)
{
    const bool reading = s.IsReading();
    // A map without a sheet saves an empty name.
    std::string name = !reading && m_pSheet && m_pSheet->GetName() ? m_pSheet->GetName() : "";
    s.SerializeName(name, kNameSize);
    s.SerializeArray(m_aPoints);
    // A count can fit in the stream and still be too large for the map, so the limit is checked
    // once the array has been read.
    if (reading && !s.HasFailed() && m_aPoints.Count() > kMaxSavedPoints)
        s.Fail("the world map holds more points than its grid has cells");
    s.SerializeArray(m_aTravels);
    if (reading && !s.HasFailed() && m_aTravels.Count() > kMaxSavedTravels)
        s.Fail("the world map holds too many travels");
    for (int32_t& point : m_aiDungeonPoints)
        s.SerializeInteger(&point);
    // Stops here when writing, after a failure, or when the name is empty and there is no scene to
    // rebuild.
    if (!reading || s.HasFailed() || name.empty())
        return;
    // Init leaves the points and travels alone, so the ones just read survive the rebuilding of
    // the scene.
    Init(Gnar::GetSheet<CDataSheet_WorldMap>(m_session.GetHost().GetSheets(), name.c_str()));
}
} // namespace Gnar
