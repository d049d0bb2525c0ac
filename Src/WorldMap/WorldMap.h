// CWorldMap: the world map of a running game: a small scene of its own (the map model, two
// level node groups, a cloud border and a cube light in an octree of their own), up to 20 raid
// points laid out on a 5 x 5 grid from the shared generator, and the squads travelling between
// them. The layout casts its rays at a surface built from data every peer reads alike, never
// at what the render thread has loaded.
#pragma once

#include <cstdint>
#include <memory>

#include "Common/Utils/Array.h"
#include "Src/WorldMap/WorldMapPoint.h"
#include "Src/WorldMap/WorldMapSquad.h"
#include "Src/WorldMap/WorldMapSurface.h"

namespace Common
{
class CRandom;
}

namespace ZorRenderer
{
class Serializer;
class SerializationManager;
} // namespace ZorRenderer

namespace Gnar
{
namespace Gfx
{
class CLight;
class CObject;
struct CCloudLayer;
} // namespace Gfx
class CActorSession;
class CDataSheet_WorldMap;
class CLevelNodeGroup;

class CWorldMap
{
public:
    static constexpr int32_t kDungeonPoints = 5;
    static constexpr int32_t kGridSize = 5;
    static constexpr int32_t kMaxPoints = 20;
    // What a saved map may hold: one point per cell, and travels within reason.
    static constexpr int32_t kMaxSavedPoints = kGridSize * kGridSize;
    static constexpr int32_t kMaxSavedTravels = 1024;
    static constexpr int32_t kNameSize = 32;
    static constexpr float kModelScale = 0.013f;
    static constexpr float kRayHeight = 5000.0f;
    static constexpr float kTravelStep = 2.0f;
    static constexpr float kArrivalDistance = 1.1428571428571428f;

    // A raid the layout places: its kind, difficulty and raid sheet id.
    struct SLayoutRaid
    {
        int32_t m_iType = 0;
        int32_t m_iDifficulty = 0;
        int32_t m_iSheetId = -1;
    };
    // What the layout reads of the game.
    struct SLayout
    {
        int32_t m_iPlayerCount = 0;
        Common::TArray<SLayoutRaid> m_aRaids;
        // Caps the fillers' difficulty: 1 Easy only, 2 up to Medium, else up to Hard.
        int32_t m_iRaidLevel = 0;
        // The sheet ids of "Mushroom.raid", "Treasure.raid" and "Material.raid".
        int32_t m_aiFillerSheetIds[3] = {-1, -1, -1};
    };

    explicit CWorldMap(CActorSession& session);
    virtual ~CWorldMap();
    CWorldMap(const CWorldMap&) = delete;
    CWorldMap& operator=(const CWorldMap&) = delete;

    // Builds the scene of the sheet and the surface the layout reads; a null sheet is
    // reported ("WorldMap DataSheet Missing for Scenario") and builds nothing.
    void Init(const CDataSheet_WorldMap* sheet);
    // Lays out the points of a new game from the world's players and scenario.
    void GeneratePoints();
    // The same from a given layout and generator.
    void GeneratePoints(const SLayout& layout, Common::CRandom& random);
    // The layout the world's players and scenario give.
    SLayout ReadLayout() const;

    // A copy of the point, or the default point for an id past the list.
    WorldMapPoint GetPoint(uint32_t id) const;
    // The point itself, for scripts and raid zones; null past the list.
    WorldMapPoint* FindPoint(uint32_t id);
    int32_t GetPointCount() const { return m_aPoints.Count(); }
    // A copy of the squad's first travel record, or the default record.
    WorldMapSquad GetSquad(int16_t squadId) const;
    int32_t GetTravelCount() const { return m_aTravels.Count(); }
    // A travel of the squad from the start point's position towards the destination point
    // (notice 7); a start past the list is reported ("TArray Index out of range").
    void StartTravel(uint32_t start, int16_t squadId, int32_t destination);
    // Moves the squad's first travel one step; true when it arrived (notice 8, record gone).
    bool UpdateTravel(int16_t squadId);
    // Dungeon -1 sets every player dungeon's hidden flag, 0 to 4 that dungeon's; any other
    // dungeon or a point past the list changes nothing.
    void SetPointVisible(int32_t dungeon, uint32_t point, bool visible);
    // Shows the map's octree instead of the dungeons, or hides it again.
    void ToggleShown();
    bool IsShown() const { return m_bShown; }
    // The id of a dungeon's own point; -1 for an index outside 0 to 4.
    int32_t GetDungeonPoint(int32_t dungeon) const;
    // Releases the scene and empties both lists.
    void Clear();

    const CDataSheet_WorldMap* GetSheet() const { return m_pSheet; }
    int32_t GetOctreeIndex() const { return m_iOctreeIndex; }
    const Gfx::CObject* GetMapObject() const { return m_pMapObject.get(); }
    const Gfx::CLight* GetLight() const { return m_pLight.get(); }
    const Gfx::CCloudLayer* GetCloudBorder() const { return m_pCloudBorder.get(); }
    const CLevelNodeGroup* GetBaseGroup() const { return m_pBaseGroup.get(); }
    const CLevelNodeGroup* GetExtraGroup() const { return m_pExtraGroup.get(); }
    const IWorldMapSurface* GetSurface() const { return m_pSurface.get(); }
    // Replaces the surface Init built (tests give surfaces that miss chosen cells).
    void SetSurface(std::unique_ptr<IWorldMapSurface> surface) { m_pSurface = std::move(surface); }

    // The saved record: the sheet's name in 32 bytes, the points (count, then an array of
    // 48-byte records), the travels (count, then 20-byte records) and the five dungeon points.
    // Reading refuses more than 25 points or 1024 travels (the run fails and keeps nothing of
    // the map's lists), then looks the sheet up by name and runs Init; an empty name builds no
    // scene.
    void Serialize(ZorRenderer::Serializer s);
    // The world map of the read run's world.
    static CWorldMap* MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t classId);

private:
    struct SPair
    {
        int32_t m_iFirst;
        int32_t m_iSecond;
    };
    using PairList = Common::TArray<SPair>;

    // Takes one pair of the list (drawn unless it holds one; the last moves into its slot).
    static bool TakePair(PairList& list, Common::CRandom& random, SPair& taken);
    static void FillPairs(int32_t raidLevel, PairList& pairs);
    // Adds a point in the cell unless its ray misses the surface; whether it was made.
    bool AddPoint(const SPair& cell, int32_t type, int32_t difficulty, uint8_t raidDungeon, int32_t sheetId,
                  Common::CRandom& random);
    // Shows the map's octree for one rendered frame (only when there is a renderer).
    void RenderOnce();
    void BuildScene(const CDataSheet_WorldMap& sheet);

    CActorSession& m_session;
    std::unique_ptr<Gfx::CObject> m_pMapObject;
    bool m_bShown = false;
    const CDataSheet_WorldMap* m_pSheet = nullptr;
    int32_t m_iOctreeIndex = -1;
    std::unique_ptr<Gfx::CLight> m_pLight;
    std::unique_ptr<Gfx::CCloudLayer> m_pCloudBorder;
    std::unique_ptr<CLevelNodeGroup> m_pBaseGroup;
    std::unique_ptr<CLevelNodeGroup> m_pExtraGroup;
    Common::TArray<WorldMapPoint> m_aPoints;
    Common::TArray<WorldMapSquad> m_aTravels;
    int32_t m_aiDungeonPoints[kDungeonPoints] = {};
    std::unique_ptr<IWorldMapSurface> m_pSurface;
};
} // namespace Gnar
