// CLadderSearch: the rooms drawn, the candidate zones and the scan of the walls.
#include "Src/Actors/Dungeon/LadderSearch.h"

#include <algorithm>

#include "Common/Random.h"
#include "Src/Navigation/NavCell.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavZone.h"
#include "Src/Navigation/ZonePath.h"

namespace Gnar
{
namespace
{
// Looks for a ladder's wall cell by random draws. Find draws a room, collects zones two steps away
// from it and tries them in random order, scanning the cells around each centre until TrySide
// stores a fit. m_place is both the result and the stop signal, with cell 0 meaning none, so an
// object serves one search. The number and order of the draws are part of the result: one draw
// more or less changes what the shared generator gives afterwards.
constexpr int32_t kAnchorRadius = 4;
constexpr uint8_t kWallDistance = 2;
// A wall cell a ladder cannot take.
constexpr uint16_t kBlocking = Navigable | BuildRoomValidated | BuildRoomDoor | BuildHallValidated | TrapWall;
// Pins the combined mask, so a changed flag value fails to compile instead of moving ladders.
static_assert(kBlocking == 16609, "the cells a ladder does not take");
} // namespace

// One side of an open cell: the wall cell two cells away along (dx, dy), whose two neighbours
// across must be free too, and the ladder's angle there.
struct CLadderSearch::SSide
{
    int32_t dx;
    int32_t dy;
    int32_t angle;
};

namespace
{
constexpr int kSideCount = 4;
} // namespace

CLadderSearch::CLadderSearch(CNavMap& grid, int8_t dungeon, Common::CRandom& random,
                             const Common::TArray<SRoom>& rooms)
    : m_grid(grid), m_iDungeon(dungeon), m_random(random), m_rooms(rooms)
{
}

CLadderSearch::SPlace CLadderSearch::Find(int32_t entranceZone)
{
    m_copy = m_rooms;
    // Rooms rejected in one attempt stay out of m_copy for the next, while a room that was
    // returned stays in and can be drawn again.
    for (int32_t attempt = 0; attempt < kAttempts && m_place.cell == 0; ++attempt)
    {
        const int32_t zone = PickRoomZone(entranceZone);
        if (zone < 0)
            continue;
        Common::TArray<int16_t> candidates;
        CollectCandidates(zone, candidates);
        TryCandidates(candidates);
    }
    // A fit on cell 0 leaves its angle in m_place, so a fresh SPlace is returned to give (0, -1).
    return m_place.cell != 0 ? m_place : SPlace{};
}

// Asks the full list, not the shrinking copy, so a room ruled out as a start still counts as a
// room here.
bool CLadderSearch::IsRoom(int32_t zone) const
{
    return std::any_of(m_rooms.begin(), m_rooms.end(),
                       [zone](const SRoom& room) { return room.zone == zone; });
}

int32_t CLadderSearch::PickRoomZone(int32_t entranceZone)
{
    while (!m_copy.IsEmpty())
    {
        const int32_t at = int32_t(m_random.Rand32Range(uint32_t(m_copy.Count() - 1), 0));
        const SRoom room = m_copy[at];
        // The type tests come first, so the path search runs only for rooms that could be
        // returned.
        if (room.type != kTreasure && room.type != kEntrance && room.type != kGateway &&
            FindZonePath(0, m_iDungeon, room.cellZone, entranceZone, nullptr, true))
            return room.zone;
        m_copy.RemoveAt(at);
    }
    return -1;
}

void CLadderSearch::CollectCandidates(int32_t roomZone, Common::TArray<int16_t>& candidates) const
{
    const CNavZone* room = m_grid.GetZones()[roomZone];
    if (!room)
        return;
    for (const int16_t next : room->m_aNeighbours)
    {
        const CNavZone* near = m_grid.GetZones()[next];
        if (!near)
            continue;
        bool free = true;
        for (const int16_t beyond : near->m_aNeighbours)
        {
            if (beyond == roomZone)
                continue;
            if (IsRoom(beyond))
                break;
            const CNavZone* far = m_grid.GetZones()[beyond];
            // The starting room counts here too, so a zone that borders it directly is no
            // candidate. A zone reached through two neighbours is added twice and is then likelier
            // to be drawn.
            if (far && std::any_of(far->m_aNeighbours.begin(), far->m_aNeighbours.end(),
                                   [this](int16_t zone) { return IsRoom(zone); }))
                free = false;
            else if (free)
                candidates.Add(beyond);
        }
    }
}

void CLadderSearch::TryCandidates(Common::TArray<int16_t>& candidates)
{
    while (!candidates.IsEmpty())
    {
        // A single candidate is taken without a draw; drawing anyway would pick the same zone but
        // advance the generator.
        const int32_t at =
            candidates.Count() == 1 ? 0 : int32_t(m_random.Rand32() % uint32_t(candidates.Count()));
        const CNavZone* zone = m_grid.GetZones()[candidates[at]];
        candidates.RemoveSwap(at);
        const CNavCell* anchor = zone ? m_grid.GetCell(zone->m_iCentreCell) : nullptr;
        if (!anchor)
            continue;
        Common::TArray<CNavCell*> square;
        m_grid.GetCellsInSquare(kAnchorRadius, square, anchor->m_iX, anchor->m_iY);
        Scan(square);
        // Checked only after the whole square, since Scan goes on past its first fit.
        if (m_place.cell != 0)
            return;
    }
}

void CLadderSearch::Scan(const Common::TArray<CNavCell*>& square)
{
    static constexpr SSide kSides[kSideCount] = {{2, 0, 270}, {-2, 0, 90}, {0, 2, 0}, {0, -2, 180}};
    for (const CNavCell* open : square)
    {
        if (!open->IsNavigable() || open->m_uWallDistance != kWallDistance)
            continue;
        // Once a place is found only the side x + 2 is tried, and a fit there takes the place.
        for (int side = 0; side < kSideCount; ++side)
            if ((side > 0 && m_place.cell != 0) || TrySide(*open, kSides[side]))
                break;
    }
}

CNavCell& CLadderSearch::Clamped(int32_t x, int32_t y) const
{
    // Beyond the edge the border cell is used: with width 100, an open cell at x 99 has its wall
    // at 101, clamped back to 99.
    return *m_grid.GetCellAt(std::clamp(x, 0, m_grid.GetWidth() - 1),
                             std::clamp(y, 0, m_grid.GetHeight() - 1));
}

bool CLadderSearch::TrySide(const CNavCell& open, const SSide& side)
{
    CNavCell& wall = Clamped(open.m_iX + side.dx, open.m_iY + side.dy);
    // Above and below a wall to the side, left and right of one ahead.
    const int32_t ax = side.dx == 0 ? 1 : 0;
    const int32_t ay = side.dx == 0 ? 0 : 1;
    // From an open cell (10, 10) and side (2, 0), the wall is (12, 10) and the two beside it are
    // (12, 11) and (12, 9).
    CNavCell& first = Clamped(wall.m_iX + ax, wall.m_iY + ay);
    CNavCell& second = Clamped(wall.m_iX - ax, wall.m_iY - ay);
    if (wall.HasFlags(kBlocking) || first.HasFlags(kBlocking) || second.HasFlags(kBlocking) ||
        !wall.IsTrapWallTile())
        return false;
    // A later fit in the same square overwrites this place, but the marks of the earlier one
    // remain. TrapWall is part of kBlocking, so wall cells marked here are refused to later fits.
    m_place = {m_grid.GetCellIndex(wall), side.angle};
    for (CNavCell* cell : {&wall, &first, &second})
        cell->m_uFlags = uint16_t(cell->m_uFlags | TrapWall);
    m_grid.SetCellFlags(open.m_iX, open.m_iY, TrapWall);
    // A place on cell 0 counts as none.
    return m_place.cell != 0;
}
} // namespace Gnar
