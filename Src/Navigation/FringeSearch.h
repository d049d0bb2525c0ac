// CFringeSearch: the fringe search over one dungeon's cells that the path finder runs for
// the head of its queue, a budget of expansions at a time. Its per-cell data live in the
// cells, told fresh from stale by the search stamp; its three lists keep their memory.
// Costs count cells (1 straight, 1.4142 diagonal) while the estimate is in world units times
// the heuristic weight, so the search is close to greedy: paths are not the shortest.
#pragma once

#include <cstdint>

#include "Common/Utils/Array.h"
#include "Src/Navigation/FringeLists.h"
#include "Src/Navigation/PathFindRequest.h"

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CNavCell;
class CNavMap;

class CFringeSearch
{
public:
    static constexpr float kDiagonalCost = 1.4142f;

    CFringeSearch();
    CFringeSearch(const CFringeSearch&) = delete;
    CFringeSearch& operator=(const CFringeSearch&) = delete;

    void SetHeuristicWeight(float weight) { m_fHeuristicWeight = weight; }
    float GetHeuristicWeight() const { return m_fHeuristicWeight; }

    // Starts a search from cell start to cell goal of dungeon's grid and runs it within the
    // budget (decreased by one per expansion). Failed at once for a cell outside the grid or
    // a goal that neither it nor an edge neighbour can be walked on.
    EPathFindState Start(float wallWeight, int32_t dungeon, int32_t start, int32_t goal,
                         Common::TArray<CNavCell*>& path, int16_t& budget);
    // Goes on with the search; Success fills path from the goal back to the start.
    EPathFindState Continue(int16_t& budget, Common::TArray<CNavCell*>& path, int32_t dungeon);

    // The same on a given grid (the service finds the grid by the dungeon index).
    EPathFindState StartOnGrid(CNavMap& grid, float wallWeight, int32_t start, int32_t goal,
                               Common::TArray<CNavCell*>& path, int16_t& budget);
    EPathFindState ContinueOnGrid(CNavMap& grid, int16_t& budget, Common::TArray<CNavCell*>& path);

    // int8 dungeon, the three lists as cells of that grid, uint32 stamp, float weight, start
    // and goal cells, float next threshold, float threshold, uint32 cursor, int16 reserved,
    // float wall weight. Reading starts from an empty search; a failed read leaves it empty.
    void Serialize(ZorRenderer::Serializer s);

    // Forgets the search in progress (the lists keep their memory).
    void Reset();

    uint32_t GetSearchStamp() const { return m_uSearchStamp; }
    const CNavCell* GetGoalCell() const { return m_pGoal; }
    int32_t GetDungeon() const { return m_iDungeon; }

private:
    float Distance(const CNavCell& a, const CNavCell& b) const;
    bool MayStep(const CNavMap& grid, const CNavCell& from, const CNavCell& to) const;
    // Visits the eight neighbours of e.
    void Expand(CNavMap& grid, CNavCell& e);
    // The walkable cell next to an unwalkable goal reached from parent.
    CNavCell* AdjustedGoal(CNavMap& grid, CNavCell& goal, CNavCell& parent);
    EPathFindState BuildPath(CNavMap& grid, Common::TArray<CNavCell*>& path);
    static void UndoRead(void* search);

    uint32_t m_uSearchStamp = 0;
    float m_fHeuristicWeight = 1.1f;
    CNavCell* m_pStart = nullptr;
    CNavCell* m_pGoal = nullptr;
    Common::TArray<CNavCell*> m_aNow;
    Common::TArray<CNavCell*> m_aLater;
    Common::TArray<CNavCell*> m_aOverflow;
    float m_fNextThreshold = kNoFringeThreshold;
    float m_fThreshold = 0.0f;
    uint32_t m_uCursor = 0;
    int16_t m_iReserved = 0;
    float m_fWallWeight = 0.0f;
    int8_t m_iDungeon = 1;
};
} // namespace Gnar
