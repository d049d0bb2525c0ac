// CHallGeometry: where a hall, a corridor three cells wide, may start and end on a dungeon's
// grid, the snap of an end onto the start's line, and the walk over the rows across a hall's
// path (straight, or with one turn where the path meets the end's column or row). Open means
// Navigable or ordered (HallDigMask); rock means neither. Every walk is bounded by the grid's
// width plus height, and cells outside the grid fail the checks.
#pragma once

#include <cstdint>
#include <functional>

namespace Gnar
{
class CNavCell;
class CNavMap;

class CHallGeometry
{
public:
    // A step on the grid: each component -1, 0 or 1.
    struct SDir
    {
        int32_t x = 0;
        int32_t y = 0;
        bool operator==(const SDir&) const = default;
        bool IsUnit() const { return (x == 0) != (y == 0) && x >= -1 && x <= 1 && y >= -1 && y <= 1; }
        // The perpendicular (dy, dx) that a row across the path runs along.
        SDir Across() const { return {y, x}; }
        SDir Reversed() const { return {-x, -y}; }
    };
    // Called with the centre of each row, the row's direction across and whether it is the
    // end's row; false stops the walk.
    using RowVisitor = std::function<bool(int32_t x, int32_t y, SDir across, bool atEnd)>;

    static int32_t Sign(int32_t value) { return value > 0 ? 1 : (value < 0 ? -1 : 0); }
    static bool IsOpen(const CNavCell& cell);

    // S may start a hall: not a wall, exactly one open 4-neighbour O whose row across the
    // line O -> S is alike and has no wall on S's side, and eleven rock cells across S.
    static bool CheckStart(const CNavMap& grid, const CNavCell& start);
    // With a direction along x, an end one row off the start's row moves onto it (along y
    // likewise by one column); the cell it names.
    static const CNavCell* Snap(const CNavMap& grid, const CNavCell& start, SDir direction,
                                const CNavCell& end);
    // Whether end lies ahead of start along the direction's axis.
    static bool IsAhead(const CNavCell& start, SDir direction, const CNavCell& end);
    // A unit direction and end ahead of start or the start itself (a hall of one row).
    static bool IsAheadOrAt(const CNavCell& start, SDir direction, const CNavCell& end);
    // The rules for a hall from start along direction to end (after the snap): end ahead and
    // not the start, a turn only after a straight run of 5, clear sides along the path, the
    // corner and the ground ahead of the end.
    static bool CheckEnd(const CNavMap& grid, const CNavCell& start, SDir direction, const CNavCell& end);

    // Visits the rows across the path from start to end: every cell from the start to the end
    // along the direction, turning towards the end where the path meets the end's column
    // (or row), with the row one cell back along the new direction so the corner is covered.
    // False when the direction is no unit step or the end is neither ahead nor the start; a
    // walk the visitor stops is true.
    static bool WalkRows(const CNavMap& grid, const CNavCell& start, SDir direction, const CNavCell& end,
                         const RowVisitor& visit);
    // The path's direction at the end cell after the turn (the direction itself when straight).
    static SDir DirectionAtEnd(const CNavCell& start, SDir direction, const CNavCell& end);
};
} // namespace Gnar
