// CWorldMap: the world map of a running game. This small form keeps its description and one
// point per raid of the description and of the scenario, each with the dungeon index of the
// raid zone running there; its travel, model and menus come with the world map itself.
#pragma once

#include <cstdint>

#include "Common/Utils/Array.h"

namespace ZorRenderer
{
class Serializer;
class SerializationManager;
} // namespace ZorRenderer

namespace Gnar
{
class CActorSession;
class CDataSheet_Raid;
class CDataSheet_WorldMap;

class CWorldMap
{
public:
    struct SPoint
    {
        const CDataSheet_Raid* m_pRaid = nullptr;
        // The raid zone running at the point, -1 for none.
        int32_t m_iDungeon = -1;
    };

    explicit CWorldMap(CActorSession& session);
    virtual ~CWorldMap();
    CWorldMap(const CWorldMap&) = delete;
    CWorldMap& operator=(const CWorldMap&) = delete;

    void Init(const CDataSheet_WorldMap* description);
    // Makes the points of a new game (a restored game already holds them).
    void GeneratePoints();
    // The point of an index; null for an index it does not hold.
    SPoint* GetPoint(int32_t index);
    int32_t GetPointCount() const { return m_aPoints.Count(); }
    const CDataSheet_WorldMap* GetDescription() const { return m_pDescription; }
    // The saved body: the description's sheet id, then the count of points and per point the
    // raid's sheet id and the dungeon index.
    void Serialize(ZorRenderer::Serializer s);
    // The world map of the read run's world.
    static CWorldMap* MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t classId);

private:
    CActorSession& m_session;
    const CDataSheet_WorldMap* m_pDescription = nullptr;
    Common::TArray<SPoint> m_aPoints;
};
} // namespace Gnar
