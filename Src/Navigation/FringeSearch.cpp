// CFringeSearch: start, the thresholded passes over the now, later and overflow lists, the
// path, and the save body.
#include "Src/Navigation/FringeSearch.h"

#include <algorithm>
#include <cmath>

#include "Common/Assert.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Navigation/FringeLists.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavigationWorld.h"
#include "Src/Navigation/SerializeCellRef.h"

namespace Gnar
{
namespace
{
// Finds a way across one grid without a sorted open list. Cells whose cost plus estimate lies
// within the threshold are expanded from the now list, their improved neighbours go to the later
// list, and dearer cells wait in the overflow list, whose smallest total becomes the next
// threshold. StartOnGrid sets up the start cell and runs straight into ContinueOnGrid, which
// pauses when the budget is spent and resumes at the kept cursor. Costs and parents live in the
// cells, so a second search over the same grid overwrites those of a paused one.
CNavMap* GridOf(int32_t dungeon)
{
    INavigationWorld* world = GetNavigationWorld();
    return world ? world->GetDungeonGrid(dungeon) : nullptr;
}
} // namespace

CFringeSearch::CFringeSearch()
{
    m_aNow.Reserve(512);
    m_aLater.Reserve(512);
    m_aOverflow.Reserve(128);
}

// Leaves the stamp, both weights and the dungeon alone. The stamp must not go back, or old data in
// the cells would pass for that of the next search.
void CFringeSearch::Reset()
{
    m_pStart = nullptr;
    m_pGoal = nullptr;
    m_aNow.RemoveAll();
    m_aLater.RemoveAll();
    m_aOverflow.RemoveAll();
    m_fNextThreshold = kNoFringeThreshold;
    m_fThreshold = 0.0f;
    m_uCursor = 0;
}

float CFringeSearch::Distance(const CNavCell& a, const CNavCell& b) const
{
    const float dx = 100.0f * float(a.m_iX - b.m_iX);
    const float dy = 100.0f * float(a.m_iY - b.m_iY);
    return std::sqrt(dx * dx + dy * dy);
}

EPathFindState CFringeSearch::Start(float wallWeight, int32_t dungeon, int32_t start, int32_t goal,
                                    Common::TArray<CNavCell*>& path, int16_t& budget)
{
    m_iDungeon = int8_t(dungeon);
    CNavMap* grid = GridOf(dungeon);
    if (!grid)
    {
        // Reset leaves no goal, so a later Continue fails even if the grid exists by then.
        m_fWallWeight = wallWeight;
        Reset();
        return EPathFindState::Failed;
    }
    return StartOnGrid(*grid, wallWeight, start, goal, path, budget);
}

EPathFindState CFringeSearch::Continue(int16_t& budget, Common::TArray<CNavCell*>& path, int32_t dungeon)
{
    CNavMap* grid = GridOf(dungeon);
    if (!grid)
        return EPathFindState::Failed;
    return ContinueOnGrid(*grid, budget, path);
}

EPathFindState CFringeSearch::StartOnGrid(CNavMap& grid, float wallWeight, int32_t start, int32_t goal,
                                          Common::TArray<CNavCell*>& path, int16_t& budget)
{
    m_fWallWeight = wallWeight;
    Reset();
    m_pStart = grid.GetCell(start);
    m_pGoal = grid.GetCell(goal);
    if (!m_pStart || !m_pGoal)
        return EPathFindState::Failed;
    // A closed goal is accepted as long as one edge neighbour is walkable; the path then ends
    // beside it. Testing this first avoids flooding the grid for a goal that no step can end next
    // to.
    if (!m_pGoal->IsNavigable())
    {
        Common::TArray<CNavCell*> edges;
        grid.GetNeighbours4(edges, *m_pGoal);
        if (std::none_of(edges.begin(), edges.end(),
                         [](const CNavCell* cell) { return cell->IsNavigable(); }))
            return EPathFindState::Failed;
    }
    // Raising the stamp makes the old data in the cells stale without a pass over the grid.
    ++m_uSearchStamp;
    m_pStart->m_iSearchStamp = int32_t(m_uSearchStamp);
    m_pStart->m_fCost = 0.0f;
    m_pStart->m_fEstimate = Distance(*m_pGoal, *m_pStart) * m_fHeuristicWeight;
    m_pStart->m_iParent = -1;
    m_aNow.Add(m_pStart);
    // The first threshold is the start's own estimate. With weight 1.1 and a goal 10 cells
    // straight ahead it is 1100: a step nearer totals 990 + 1 and is expanded, a step back totals
    // 1210 + 1 and goes to the overflow list.
    m_fThreshold = m_pStart->m_fEstimate;
    m_fNextThreshold = kNoFringeThreshold;
    m_uCursor = 0;
    return ContinueOnGrid(grid, budget, path);
}

bool CFringeSearch::MayStep(const CNavMap& grid, const CNavCell& from, const CNavCell& to) const
{
    // A diagonal step needs both cells beside it walkable, so a path cuts no corner: (3,3) to
    // (4,4) needs (3,4) and (4,3). These lie inside the grid whenever from and to do, which is why
    // the array is read unchecked.
    if (from.m_iX != to.m_iX && from.m_iY != to.m_iY)
    {
        const int32_t width = grid.GetWidth();
        const CNavCell* cells = grid.GetCells();
        if (!cells[from.m_iX + to.m_iY * width].IsNavigable() ||
            !cells[to.m_iX + from.m_iY * width].IsNavigable())
            return false;
    }
    // The goal may be entered though closed; ContinueOnGrid swaps it for a walkable cell
    // afterwards.
    return &to == m_pGoal || to.IsNavigable();
}

void CFringeSearch::Expand(CNavMap& grid, CNavCell& e)
{
    const int32_t width = grid.GetWidth();
    const int32_t index = e.m_iX + e.m_iY * width;
    CNavCell* cells = grid.GetCells();
    bool diagonal = false;
    for (int32_t x = e.m_iX - 1; x <= e.m_iX + 1; ++x)
    {
        for (int32_t y = e.m_iY - 1; y <= e.m_iY + 1; ++y)
        {
            diagonal = !diagonal; // before each of the nine places: corners cost the diagonal
            if ((x == e.m_iX && y == e.m_iY) || !grid.IsInside(x, y))
                continue;
            CNavCell& v = cells[x + y * width];
            if (!MayStep(grid, e, v))
                continue;
            const float step = diagonal ? kDiagonalCost : 1.0f;
            float wall = 0.0f;
            // The weight acts as a switch here, its size does not matter. Next to a wall the
            // distance is 1, so a straight step costs 2 instead of 1 and a diagonal one 2.8284.
            if (m_fWallWeight != 0.0f && v.m_uWallDistance < 2)
                wall = float(v.m_uWallDistance);
            const float cost = e.m_fCost + (wall + 1.0f) * step;
            // On the first touch in this search the stale cost is not compared, and the estimate
            // of 0 asks ContinueOnGrid to work it out. A cell touched before is queued again only
            // for a strictly lower cost, so equal ways do not circle.
            if (v.m_iSearchStamp != int32_t(m_uSearchStamp))
            {
                v.m_iSearchStamp = int32_t(m_uSearchStamp);
                v.m_fEstimate = 0.0f;
            }
            else if (!(cost < v.m_fCost))
                continue;
            v.m_fCost = cost;
            v.m_iParent = index;
            m_aLater.Add(&v);
        }
    }
}

// For parent (3,3) and goal (4,4) this tries (4,3), then (3,4), and falls back to the parent when
// both are closed. A parent on the goal's edge is the answer itself.
CNavCell* CFringeSearch::AdjustedGoal(CNavMap& grid, CNavCell& goal, CNavCell& parent)
{
    if (parent.m_iX == goal.m_iX || parent.m_iY == goal.m_iY)
        return &parent;
    CNavCell* side = grid.GetCellAt(goal.m_iX, parent.m_iY);
    if (!side || !side->IsNavigable())
        side = grid.GetCellAt(parent.m_iX, goal.m_iY);
    if (!side || !side->IsNavigable())
        return &parent;
    // The side cell may hold another search's data: it is then reached from the parent, its
    // edge neighbour.
    if (side->m_iSearchStamp != int32_t(m_uSearchStamp))
    {
        side->m_iSearchStamp = int32_t(m_uSearchStamp);
        side->m_iParent = grid.GetCellIndex(parent);
    }
    return side;
}

EPathFindState CFringeSearch::ContinueOnGrid(CNavMap& grid, int16_t& budget, Common::TArray<CNavCell*>& path)
{
    if (!m_pGoal)
        return EPathFindState::Failed;
    bool found = false;
    for (;;)
    {
        // NextFringe leaves the now list empty only when the later and overflow lists were empty
        // too, so nothing is left to try.
        if (m_aNow.IsEmpty())
            return found ? BuildPath(grid, path) : EPathFindState::Failed;
        while (m_uCursor < uint32_t(m_aNow.Count()))
        {
            CNavCell& e = *m_aNow[int32_t(m_uCursor)];
            // 0 stands for not yet computed. The goal's estimate really is 0 and is just computed
            // again.
            if (e.m_fEstimate == 0.0f)
                e.m_fEstimate = Distance(*m_pGoal, e) * m_fHeuristicWeight;
            const float total = e.m_fEstimate + e.m_fCost;
            if (total > m_fThreshold)
            {
                // The smallest total put off becomes the next threshold, so the next pass over the
                // overflow list has at least one cell to handle.
                m_fNextThreshold = std::min(m_fNextThreshold, total);
                m_aOverflow.Add(&e);
            }
            else if (&e == m_pGoal)
            {
                if (!m_pGoal->IsNavigable())
                {
                    CNavCell* parent = m_pGoal->m_iParent > 0 ? grid.GetCell(m_pGoal->m_iParent) : nullptr;
                    if (!parent)
                        return EPathFindState::Failed;
                    m_pGoal = AdjustedGoal(grid, *m_pGoal, *parent);
                }
                found = true;
                break;
            }
            else
            {
                // Only expansions spend the budget; cells put off to the overflow list are free. A
                // budget of 0 on entry still expands one cell.
                Expand(grid, e);
                // The cursor moves past e before the search pauses: examining e again would
                // add nothing and, with a budget of 1 a step, use up every later step.
                if (--budget <= 0)
                {
                    ++m_uCursor;
                    return EPathFindState::Searching;
                }
            }
            ++m_uCursor;
        }
        m_uCursor = 0;
        NextFringe(m_aNow, m_aLater, m_aOverflow, m_fThreshold, m_fNextThreshold);
        if (found)
            return BuildPath(grid, path);
    }
}

EPathFindState CFringeSearch::BuildPath(CNavMap& grid, Common::TArray<CNavCell*>& path)
{
    path.RemoveAll();
    // A chain longer than the grid can only come from damaged search data.
    const int32_t limit = grid.GetCellCount();
    CNavCell* cell = m_pGoal;
    while (cell && path.Count() <= limit)
    {
        path.Add(cell);
        // Parent -1 marks the start cell, the one proper end of the chain. A start that is also
        // the goal gives a path of that single cell.
        if (cell->m_iParent == -1)
            return EPathFindState::Success;
        cell = grid.GetCell(cell->m_iParent);
    }
    path.RemoveAll();
    return EPathFindState::Failed;
}

void CFringeSearch::UndoRead(void* search)
{
    static_cast<CFringeSearch*>(search)->Reset();
}

void CFringeSearch::Serialize(ZorRenderer::Serializer s)
{
    if (s.IsReading())
    {
        Reset();
        // Registered before the first value is read, so that a later failure also clears half-read
        // lists.
        s.AddUndo(this, &UndoRead);
    }
    // The dungeon comes first because the cell references below need its grid.
    s.SerializeByte(&m_iDungeon);
    if (s.HasFailed())
        return;
    const CNavMap* grid = GridOf(m_iDungeon);
    SerializeCellRefArray(grid, s, m_aNow);
    SerializeCellRefArray(grid, s, m_aLater);
    SerializeCellRefArray(grid, s, m_aOverflow);
    s.SerializeUInt(&m_uSearchStamp);
    s.SerializeFloat(&m_fHeuristicWeight);
    SerializeCellRef(grid, s, m_pStart);
    SerializeCellRef(grid, s, m_pGoal);
    s.SerializeFloat(&m_fNextThreshold);
    s.SerializeFloat(&m_fThreshold);
    s.SerializeUInt(&m_uCursor);
    s.SerializeInt16(&m_iReserved);
    s.SerializeFloat(&m_fWallWeight);
}
} // namespace Gnar
