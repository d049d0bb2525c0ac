// CHallGeometry: the start and end rules of a hall, its snap and the walk over its rows.
#include "Src/Request/Build/HallGeometry.h"

#include <cstdlib>

#include "Src/Navigation/NavMap.h"

namespace Gnar
{
namespace
{
using SDir = CHallGeometry::SDir;

constexpr int kMaxRun = 3;
constexpr int kStrictRowsAfterTurn = 5;

const CNavCell* CellOrNull(const CNavMap& grid, int32_t x, int32_t y)
{
    return grid.IsInside(x, y) ? &grid.GetCells()[x + y * grid.GetWidth()] : nullptr;
}

bool IsRock(const CNavCell* cell)
{
    return cell && !CHallGeometry::IsOpen(*cell);
}

// Whether the cells c + k.d + j.p for k in [k0, k1] and j in [j0, j1] are inside and rock.
bool IsRockBlock(const CNavMap& grid, int32_t cx, int32_t cy, SDir d, int k0, int k1, int j0, int j1)
{
    const SDir p = d.Across();
    for (int k = k0; k <= k1; ++k)
        for (int j = j0; j <= j1; ++j)
            if (!IsRock(CellOrNull(grid, cx + k * d.x + j * p.x, cy + k * d.y + j * p.y)))
                return false;
    return true;
}

// The cells c + h.p for h from first towards last (not included): 0 when one is outside, when
// an open cell follows a rock cell, or when strict and any is open; 2 when open cells were met
// (all before any rock); else 1.
int SideScan(const CNavMap& grid, int32_t cx, int32_t cy, SDir p, int first, int last, bool strict)
{
    const int step = last > first ? 1 : -1;
    bool rock = false;
    bool open = false;
    for (int h = first; h != last; h += step)
    {
        const CNavCell* cell = CellOrNull(grid, cx + h * p.x, cy + h * p.y);
        if (!cell)
            return 0;
        if (!CHallGeometry::IsOpen(*cell))
        {
            rock = true;
            continue;
        }
        if (rock || strict)
            return 0;
        open = true;
    }
    return open ? 2 : 1;
}

// Runs of consecutive rows along open ground: on side A (-p), on side B (+p), and across.
struct SRuns
{
    int m_iSideA = 0;
    int m_iSideB = 0;
    int m_iAcross = 0;
};

struct SRowScan
{
    int m_iSideA = 0;
    int m_iSideB = 0;
    int m_iAcrossAB = 0;
    int m_iAcrossBA = 0;
};

// The four scans of one row, counted into the runs; false when a scan answers 0.
bool ScanRow(const CNavMap& grid, int32_t cx, int32_t cy, SDir d, bool strict, SRuns& runs, SRowScan& scan)
{
    const SDir p = d.Across();
    scan.m_iSideA = SideScan(grid, cx, cy, p, -2, -5, strict);
    scan.m_iSideB = SideScan(grid, cx, cy, p, 2, 5, strict);
    scan.m_iAcrossAB = SideScan(grid, cx, cy, p, -1, 1, false);
    scan.m_iAcrossBA = SideScan(grid, cx, cy, p, 1, -1, false);
    if (scan.m_iSideA == 0 || scan.m_iSideB == 0 || scan.m_iAcrossAB == 0 || scan.m_iAcrossBA == 0)
        return false;
    runs.m_iSideA = scan.m_iSideA == 2 ? runs.m_iSideA + 1 : 0;
    runs.m_iSideB = scan.m_iSideB == 2 ? runs.m_iSideB + 1 : 0;
    if (scan.m_iAcrossAB == 2 || scan.m_iAcrossBA == 2)
        ++runs.m_iAcross;
    else
        runs.m_iAcross = 0;
    return true;
}

bool RunsWithinBounds(const SRuns& runs)
{
    return runs.m_iSideA <= kMaxRun && runs.m_iSideB <= kMaxRun && runs.m_iAcross <= kMaxRun;
}

// The row across c lies in the grid and holds no wall, trap wall or room order.
bool IsRowClear(const CNavMap& grid, int32_t cx, int32_t cy, SDir p)
{
    for (int j = -1; j <= 1; ++j)
    {
        const CNavCell* cell = CellOrNull(grid, cx + j * p.x, cy + j * p.y);
        if (!cell || cell->HasFlags(Wall | BuildRoomValidated | TrapWall))
            return false;
    }
    return true;
}

bool OnEndLine(int32_t x, int32_t y, SDir d, const CNavCell& end)
{
    return d.x != 0 ? x == end.m_iX : y == end.m_iY;
}

SDir TurnTowards(int32_t x, int32_t y, SDir d, const CNavCell& end)
{
    if (d.x != 0)
        return {0, CHallGeometry::Sign(end.m_iY - y)};
    return {CHallGeometry::Sign(end.m_iX - x), 0};
}

int32_t WalkBound(const CNavMap& grid)
{
    return grid.GetWidth() + grid.GetHeight() + 4;
}

// Step 7 of the end check: the rows from the start to the end, with the corner; the final
// direction is left in d.
bool CheckPathRows(const CNavMap& grid, const CNavCell& start, SDir& d, const CNavCell& end, SRuns& runs)
{
    int32_t cx = start.m_iX;
    int32_t cy = start.m_iY;
    bool turned = false;
    int strictRows = 0;
    SRowScan scan;
    for (int32_t steps = 0; cx != end.m_iX || cy != end.m_iY; ++steps)
    {
        if (steps > WalkBound(grid))
            return false;
        if (!ScanRow(grid, cx, cy, d, strictRows > 0, runs, scan) || !RunsWithinBounds(runs) ||
            !IsRowClear(grid, cx, cy, d.Across()))
            return false;
        if (strictRows > 0)
            --strictRows;
        if (turned || !OnEndLine(cx, cy, d, end))
        {
            const CNavCell* next = grid.GetCellClamped(cx + d.x, cy + d.y);
            cx = next->m_iX;
            cy = next->m_iY;
            continue;
        }
        // The corner: beyond the end's line the ground must be rock, two to five cells out.
        if (!IsRockBlock(grid, cx, cy, d, 2, 5, -1, 1))
            return false;
        d = TurnTowards(cx, cy, d, end);
        cx += d.x;
        cy += d.y;
        turned = true;
        strictRows = kStrictRowsAfterTurn;
    }
    return true;
}

// Step 9: along open ground, the four rows up to the end show three open cells on one side at
// distance 2, or none on either side.
bool CheckEndSides(const CNavMap& grid, const CNavCell& end, SDir d)
{
    const SDir p = d.Across();
    int open[2] = {0, 0};
    for (int k = 0; k <= 3; ++k)
    {
        for (int side = 0; side < 2; ++side)
        {
            const int j = side == 0 ? -2 : 2;
            const CNavCell* cell =
                CellOrNull(grid, end.m_iX - k * d.x + j * p.x, end.m_iY - k * d.y + j * p.y);
            if (!cell)
                return false;
            open[side] += CHallGeometry::IsOpen(*cell) ? 1 : 0;
        }
    }
    return open[0] == 3 || open[1] == 3 || (open[0] == 0 && open[1] == 0);
}

// Step 10: the row across the end, five wide; where it meets open ground the two rows before
// the end meet it alike.
bool CheckEndRow(const CNavMap& grid, const CNavCell& end, SDir d)
{
    constexpr uint16_t kOpenBits = Navigable | TrapWall | BuildHallValidated;
    const SDir p = d.Across();
    int open = 0;
    for (int j = -2; j <= 2; ++j)
    {
        const CNavCell* cell = CellOrNull(grid, end.m_iX + j * p.x, end.m_iY + j * p.y);
        if (!cell)
            return false;
        if (j >= -1 && j <= 1 && cell->HasFlags(Wall | TrapWall | BuildRoomValidated))
            return false;
        open += cell->HasFlags(kOpenBits) ? 1 : 0;
    }
    if (open >= 4)
        return false;
    if (open == 0)
        return true;
    for (int j = -2; j <= 2; ++j)
    {
        const uint16_t bits = CellOrNull(grid, end.m_iX + j * p.x, end.m_iY + j * p.y)->m_uFlags & kOpenBits;
        for (int k = 1; k <= 2; ++k)
        {
            const CNavCell* cell =
                CellOrNull(grid, end.m_iX - k * d.x + j * p.x, end.m_iY - k * d.y + j * p.y);
            if (!cell || (cell->m_uFlags & kOpenBits) != bits)
                return false;
        }
    }
    return true;
}

// Step 11: ahead of the end, open ground may follow the end but no rock may lie between.
bool CheckAhead(const CNavMap& grid, const CNavCell& end, SDir d, const SRuns& runs)
{
    const SDir p = d.Across();
    bool rockMet = false;
    for (int k = 1; k <= 3; ++k)
    {
        for (int j = -1; j <= 1; ++j)
        {
            const CNavCell* cell =
                CellOrNull(grid, end.m_iX + k * d.x + j * p.x, end.m_iY + k * d.y + j * p.y);
            if (!cell)
                return false;
            if (!cell->HasFlags(Navigable | Obstructed | BuildMask))
                rockMet = true;
            else if (rockMet && cell->HasFlags(Navigable | BuildMask))
                return false;
        }
    }
    if (!rockMet)
        return true;
    if (!IsRockBlock(grid, end.m_iX, end.m_iY, d, 4, 4, -1, 1))
        return false;
    if (runs.m_iSideA == kMaxRun || runs.m_iSideB == kMaxRun)
        return true;
    return IsRockBlock(grid, end.m_iX, end.m_iY, d, 1, 4, -5, 0) &&
           IsRockBlock(grid, end.m_iX, end.m_iY, d, 1, 4, 2, 5);
}
} // namespace

bool CHallGeometry::IsOpen(const CNavCell& cell)
{
    return cell.HasFlags(HallDigMask);
}

bool CHallGeometry::CheckStart(const CNavMap& grid, const CNavCell& start)
{
    if (start.HasFlags(Wall | TrapWall))
        return false;
    constexpr uint16_t kNeighbourBits = Navigable | BuildRoomValidated | BuildHallValidated;
    Common::TArray<CNavCell*> neighbours;
    grid.GetNeighbours4(neighbours, start);
    const CNavCell* open = nullptr;
    for (const CNavCell* n : neighbours)
    {
        if (!n->HasFlags(kNeighbourBits))
            continue;
        if (open)
            return false;
        open = n;
    }
    if (!open)
        return false;
    const SDir d{Sign(start.m_iX - open->m_iX), Sign(start.m_iY - open->m_iY)};
    const SDir p = d.Across();
    const bool walkable = open->HasFlags(Navigable | BuildHallValidated);
    const bool room = open->HasFlags(BuildRoomValidated);
    for (int j = -1; j <= 1; ++j)
    {
        const CNavCell* o = CellOrNull(grid, open->m_iX + j * p.x, open->m_iY + j * p.y);
        const CNavCell* s = CellOrNull(grid, start.m_iX + j * p.x, start.m_iY + j * p.y);
        if (!o || !s)
            return false;
        if (walkable && !o->HasFlags(Navigable | BuildHallValidated))
            return false;
        if (o->HasFlags(BuildRoomValidated) != room || s->HasFlags(TrapWall | Wall))
            return false;
    }
    return IsRockBlock(grid, start.m_iX, start.m_iY, d, 0, 0, -5, 5);
}

const CNavCell* CHallGeometry::Snap(const CNavMap& grid, const CNavCell& start, SDir direction,
                                    const CNavCell& end)
{
    if (direction.x != 0 && std::abs(end.m_iY - start.m_iY) == 1)
        return CellOrNull(grid, end.m_iX, start.m_iY);
    if (direction.y != 0 && std::abs(end.m_iX - start.m_iX) == 1)
        return CellOrNull(grid, start.m_iX, end.m_iY);
    return &end;
}

bool CHallGeometry::IsAhead(const CNavCell& start, SDir direction, const CNavCell& end)
{
    if (!direction.IsUnit())
        return false;
    if (direction.x != 0)
        return Sign(end.m_iX - start.m_iX) == direction.x;
    return Sign(end.m_iY - start.m_iY) == direction.y;
}

bool CHallGeometry::CheckEnd(const CNavMap& grid, const CNavCell& start, SDir direction, const CNavCell& end)
{
    if (&end == &start || !IsAhead(start, direction, end))
        return false;
    // A turn needs a straight run of at least 5 cells.
    if (direction.x != 0 && end.m_iY != start.m_iY && std::abs(end.m_iX - start.m_iX) < 5)
        return false;
    if (direction.y != 0 && end.m_iX != start.m_iX && std::abs(end.m_iY - start.m_iY) < 5)
        return false;
    if (!CheckStart(grid, start))
        return false;
    SRuns runs;
    SDir d = direction;
    if (!CheckPathRows(grid, start, d, end, runs))
        return false;
    SRowScan scan;
    if (!ScanRow(grid, end.m_iX, end.m_iY, d, false, runs, scan) || !RunsWithinBounds(runs) ||
        scan.m_iAcrossAB != 1 || scan.m_iAcrossBA != 1)
        return false;
    if ((runs.m_iSideA != 0 || runs.m_iSideB != 0) && !CheckEndSides(grid, end, d))
        return false;
    return CheckEndRow(grid, end, d) && CheckAhead(grid, end, d, runs);
}

bool CHallGeometry::IsAheadOrAt(const CNavCell& start, SDir direction, const CNavCell& end)
{
    return direction.IsUnit() && (&start == &end || IsAhead(start, direction, end));
}

bool CHallGeometry::WalkRows(const CNavMap& grid, const CNavCell& start, SDir direction, const CNavCell& end,
                             const RowVisitor& visit)
{
    if (!IsAheadOrAt(start, direction, end))
        return false;
    SDir d = direction;
    int32_t x = start.m_iX;
    int32_t y = start.m_iY;
    bool turned = false;
    for (int32_t steps = 0; x != end.m_iX || y != end.m_iY; ++steps)
    {
        if (steps > WalkBound(grid) || !grid.IsInside(x, y))
            return false;
        if (!visit(x, y, d.Across(), false))
            return true;
        x += d.x;
        y += d.y;
        if (turned || !OnEndLine(x, y, d, end) || (x == end.m_iX && y == end.m_iY))
            continue;
        d = TurnTowards(x, y, d, end);
        turned = true;
        x -= d.x;
        y -= d.y;
    }
    visit(x, y, d.Across(), true);
    return true;
}

CHallGeometry::SDir CHallGeometry::DirectionAtEnd(const CNavCell& start, SDir direction, const CNavCell& end)
{
    if (direction.x != 0 && end.m_iY != start.m_iY)
        return {0, Sign(end.m_iY - start.m_iY)};
    if (direction.y != 0 && end.m_iX != start.m_iX)
        return {Sign(end.m_iX - start.m_iX), 0};
    return direction;
}
} // namespace Gnar
