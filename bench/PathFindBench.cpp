// links: Src
// Path search costs: the fringe search of the path finder beside a plain binary-heap A* of
// our own, on the same 64 x 64 and 512 x 512 obstacle grids, with the same step costs (1 and
// 1.4142), wall weight, diagonal rule and weighted estimate (world distance x 1.8).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "Src/Navigation/FringeSearch.h"
#include "Src/Navigation/NavMap.h"

namespace
{
// Runs the same 16 queries per grid through two path searches. SObstacleGrid builds the map and
// picks the queries, and Grid keeps one instance per size, so Fringe and HeapAStar see identical
// work. CHeapSearch is the comparison search: Find takes cells from a heap, Open records costs and
// parents, and PathLength walks the parents back from the goal. Both benchmarks create their
// search object once, outside the timed loop, and add up path cells so the results stay in use.
constexpr float kWeight = 1.8f;
constexpr float kWallWeight = 1.0f;
constexpr int kQueries = 16;

struct SQuery
{
    // Cell indices are x + y * width.
    int32_t start;
    int32_t goal;
};

// A grid of floor with scattered rock (a quarter of the cells, in short bars) and queries
// between floor cells far apart.
struct SObstacleGrid
{
    Gnar::CNavMap grid;
    std::vector<SQuery> queries;

    explicit SObstacleGrid(int side)
    {
        grid.Create(uint16_t(side), uint16_t(side));
        // Seeding with the side gives the same grid and queries in each run.
        std::mt19937 random{uint32_t(side)};
        for (int32_t i = 0; i < grid.GetCellCount(); ++i)
            grid.GetCell(i)->m_uFlags = Gnar::Navigable;
        // For a side of 64 this makes 256 bars of 4 cells, 1024 of 4096; bars that overlap leave
        // fewer rock cells.
        for (int bar = 0; bar < side * side / 16; ++bar)
        {
            const int x = int(random() % uint32_t(side)), y = int(random() % uint32_t(side));
            const bool across = random() % 2 == 0;
            for (int k = 0; k < 4; ++k)
                if (Gnar::CNavCell* cell = grid.GetCellClamped(across ? x + k : x, across ? y : y + k))
                    cell->m_uFlags = 0;
        }
        // Wall distances come from the finished obstacles, so this has to follow the placing of
        // the rock.
        grid.UpdateWallDistance(0, side, 0, side);
        while (int(queries.size()) < kQueries)
        {
            const int32_t a = int32_t(random() % uint32_t(grid.GetCellCount()));
            const int32_t b = int32_t(random() % uint32_t(grid.GetCellCount()));
            const Gnar::CNavCell& ca = *grid.GetCell(a);
            const Gnar::CNavCell& cb = *grid.GetCell(b);
            // Pairs are redrawn until both cells are floor and more than half a side apart,
            // counted as steps in x plus y. Whether a path joins them is not tested.
            if (ca.IsNavigable() && cb.IsNavigable() &&
                std::abs(ca.m_iX - cb.m_iX) + std::abs(ca.m_iY - cb.m_iY) > side / 2)
                queries.push_back({a, b});
        }
    }
};

SObstacleGrid& Grid(int side)
{
    // Both grids are built on the first call, whichever size is asked for, and that happens before
    // the caller's timed loop. A side other than 64 gets the large one.
    static SObstacleGrid s_small(64);
    static SObstacleGrid s_large(512);
    return side == 64 ? s_small : s_large;
}

// A* over the same cells with a binary heap of (total, cell) and per-cell costs told fresh by
// a stamp, as the fringe search keeps its own.
class CHeapSearch
{
public:
    // Stamps start at 0 and Find raises m_search before using it, so no cell looks visited at
    // first. The grid is held by reference and has to outlive the search.
    explicit CHeapSearch(const Gnar::CNavMap& grid)
        : m_grid(grid), m_cost(size_t(grid.GetCellCount())), m_stamp(size_t(grid.GetCellCount()), 0),
          m_closed(size_t(grid.GetCellCount()), 0)
    {
    }

    // The number of cells on the path, 0 when there is none.
    int32_t Find(int32_t start, int32_t goal)
    {
        // A new number outdates the stamps and closed marks of earlier searches without clearing
        // arrays the size of the grid.
        ++m_search;
        m_heap.clear();
        const int32_t width = m_grid.GetWidth();
        const Gnar::CNavCell* cells = m_grid.GetCells();
        const int32_t gx = goal % width, gy = goal / width;
        // A cell counts as 100 world units: 3 cells across and 4 down give 500, times 1.8 is 900.
        // Steps cost less than 3, so the estimate dominates the order and the path need not be the
        // cheapest.
        auto estimate = [&](int32_t index)
        {
            const float dx = 100.0f * float(index % width - gx);
            const float dy = 100.0f * float(index / width - gy);
            return std::sqrt(dx * dx + dy * dy) * kWeight;
        };
        Open(start, 0.0f, estimate(start), -1);
        while (!m_heap.empty())
        {
            std::pop_heap(m_heap.begin(), m_heap.end(), Later);
            const SEntry entry = m_heap.back();
            m_heap.pop_back();
            const int32_t index = entry.cell;
            // Open never removes an older entry of the same cell, so duplicates come up later and
            // are skipped here.
            if (m_closed[size_t(index)] == m_search)
                continue;
            m_closed[size_t(index)] = m_search;
            if (index == goal)
                return PathLength(goal);
            const int32_t ex = index % width, ey = index / width;
            bool diagonal = false;
            for (int32_t x = ex - 1; x <= ex + 1; ++x)
            {
                for (int32_t y = ey - 1; y <= ey + 1; ++y)
                {
                    // The 3 x 3 walk alternates between corners and the other cells, starting at a
                    // corner. The toggle must precede every continue, or the step costs would
                    // shift.
                    diagonal = !diagonal;
                    if ((x == ex && y == ey) || !m_grid.IsInside(x, y))
                        continue;
                    const int32_t next = x + y * width;
                    // The goal is accepted even when it is not navigable.
                    if (!cells[next].IsNavigable() && next != goal)
                        continue;
                    // A diagonal step needs both cells beside it to be open, so paths don't cut
                    // corners.
                    if (x != ex && y != ey &&
                        (!cells[ex + y * width].IsNavigable() || !cells[x + ey * width].IsNavigable()))
                        continue;
                    // Distance 1 adds 1, while 0 and anything from 2 up add nothing. A straight
                    // step to a cell at distance 1 costs 2, a diagonal one 2.8284. This fits
                    // kWallWeight only while that is 1.
                    const float wall =
                        cells[next].m_uWallDistance < 2 ? float(cells[next].m_uWallDistance) : 0.0f;
                    const float cost = m_cost[size_t(index)] + (wall + 1.0f) * (diagonal ? 1.4142f : 1.0f);
                    // A cost from an earlier search is ignored, and an equal one doesn't reopen
                    // the cell.
                    if (m_stamp[size_t(next)] == m_search && !(cost < m_cost[size_t(next)]))
                        continue;
                    Open(next, cost, estimate(next), index);
                }
            }
        }
        return 0;
    }

private:
    struct SEntry
    {
        float total;
        int32_t cell;
    };
    // The standard heap functions keep the greatest element in front, so the reversed comparison
    // brings up the lowest total.
    static bool Later(const SEntry& a, const SEntry& b) { return a.total > b.total; }

    void Open(int32_t cell, float cost, float estimate, int32_t parent)
    {
        m_stamp[size_t(cell)] = m_search;
        m_cost[size_t(cell)] = cost;
        // Allocates on the first call only; afterwards the size already matches.
        m_parent.resize(m_cost.size());
        m_parent[size_t(cell)] = parent;
        m_heap.push_back({cost + estimate, cell});
        std::push_heap(m_heap.begin(), m_heap.end(), Later);
    }

    int32_t PathLength(int32_t goal) const
    {
        int32_t length = 0;
        // The start has parent -1 and is counted too, so a path from a cell to itself has length
        // 1.
        for (int32_t cell = goal; cell != -1; cell = m_parent[size_t(cell)])
            ++length;
        return length;
    }

    const Gnar::CNavMap& m_grid;
    std::vector<float> m_cost;
    std::vector<uint32_t> m_stamp;
    std::vector<uint32_t> m_closed;
    std::vector<int32_t> m_parent;
    std::vector<SEntry> m_heap;
    uint32_t m_search = 0;
};

void Fringe(benchmark::State& state)
{
    SObstacleGrid& obstacles = Grid(int(state.range(0)));
    Gnar::CFringeSearch search;
    search.SetHeuristicWeight(kWeight);
    Common::TArray<Gnar::CNavCell*> path;
    int64_t cells = 0;
    for (auto _ : state)
    {
        for (const SQuery& query : obstacles.queries)
        {
            int16_t budget = 32767;
            Gnar::EPathFindState result =
                search.StartOnGrid(obstacles.grid, kWallWeight, query.start, query.goal, path, budget);
            // A search that runs out of budget returns Searching, so the budget is refilled to the
            // int16_t maximum and the search continued until it settles.
            while (result == Gnar::EPathFindState::Searching)
            {
                budget = 32767;
                result = search.ContinueOnGrid(obstacles.grid, budget, path);
            }
            cells += path.Count();
        }
    }
    benchmark::DoNotOptimize(cells);
    state.SetItemsProcessed(int64_t(state.iterations()) * kQueries);
}

void HeapAStar(benchmark::State& state)
{
    SObstacleGrid& obstacles = Grid(int(state.range(0)));
    CHeapSearch search(obstacles.grid);
    int64_t cells = 0;
    for (auto _ : state)
        for (const SQuery& query : obstacles.queries)
            cells += search.Find(query.start, query.goal);
    benchmark::DoNotOptimize(cells);
    // Items are whole queries, 16 per iteration, not cells.
    state.SetItemsProcessed(int64_t(state.iterations()) * kQueries);
}
} // namespace

BENCHMARK(Fringe)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(HeapAStar)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
