// CHallBuildRequest: placement, preview, the band's commit with its split, zoning in segments,
// the instant build and the saved body.
#include "Src/Request/Build/HallBuildRequest.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Navigation/CellDistance.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavZone.h"
#include "Src/Navigation/SerializeCellRef.h"
#include "Src/Navigation/ZonePath.h"
#include "Src/Request/Build/BuildOrderDungeon.h"
#include "Src/Request/Build/RoomFootprint.h"

namespace Gnar
{
namespace
{
using SDir = CHallGeometry::SDir;

SDir AlongOf(SDir across)
{
    return {across.y, across.x};
}

// Gives null off the grid without a report, since callers probe cells past the band's edges and
// ahead of its end; the result has to be tested before use.
CNavCell* At(const CNavMap& grid, int32_t x, int32_t y)
{
    return grid.IsInside(x, y) ? &grid.GetCells()[x + y * grid.GetWidth()] : nullptr;
}
} // namespace

CHallBuildRequest::~CHallBuildRequest()
{
    // An order deleted before it is done takes its flags off the grid here, so the session and
    // grid must still exist at that point. In a destructor the call runs this class's own version.
    ClearBuildMarks();
}

CNavCell* CHallBuildRequest::Snapped(const CNavMap& grid, CNavCell* cell) const
{
    if (!cell || !GetStartCell())
        return cell;
    return const_cast<CNavCell*>(CHallGeometry::Snap(grid, *GetStartCell(), Direction(), *cell));
}

bool CHallBuildRequest::CheckHallStart(int8_t dungeon, const CNavCell* cell) const
{
    const CActorDungeon* owner = GetSession() ? GetSession()->GetDungeon(dungeon) : nullptr;
    const CNavMap* grid = owner ? owner->GetGrid() : nullptr;
    return grid && cell && CHallGeometry::CheckStart(*grid, *cell);
}

bool CHallBuildRequest::CheckHallEnd(int8_t dungeon, const CNavCell* cell) const
{
    const CActorDungeon* owner = GetSession() ? GetSession()->GetDungeon(dungeon) : nullptr;
    const CNavMap* grid = owner ? owner->GetGrid() : nullptr;
    if (!grid || !cell)
        return false;
    IBuildOrderDungeon* orders = FindBuildOrderDungeon(GetSession(), dungeon);
    const CDungeonScenario* scenario = orders ? orders->GetOrderScenario() : nullptr;
    // A scenario restriction replaces the geometry tests altogether: only its two cells are
    // accepted, and a start chosen earlier must be one of them as well.
    if (scenario && scenario->GetRestrictedAngle() != CDungeonScenario::kNone)
    {
        const auto restricted = [scenario](int32_t index)
        { return index == scenario->GetRestrictedCell() || index == scenario->GetRestrictedAngle(); };
        if (!restricted(grid->GetCellIndex(*cell)))
            return false;
        return !GetStartCell() || restricted(grid->GetCellIndex(*GetStartCell()));
    }
    const CNavCell* start = GetStartCell();
    if (!start)
        return CHallGeometry::CheckStart(*grid, *cell);
    if (dungeon != GetDungeon() || cell == start)
        return false;
    const CNavCell* end = CHallGeometry::Snap(*grid, *start, Direction(), *cell);
    return end && CHallGeometry::CheckEnd(*grid, *start, Direction(), *end);
}

CNavCell* CHallBuildRequest::FindPlacement(int8_t dungeon, CNavCell* cell)
{
    const CActorDungeon* owner = GetSession() && cell ? GetSession()->GetDungeon(dungeon) : nullptr;
    const CNavMap* grid = owner ? owner->GetGrid() : nullptr;
    if (!grid)
        return nullptr;
    for (int i = 0; i < CRoomFootprint::kCandidates; ++i)
    {
        CNavCell* candidate = CRoomFootprint::PlacementCandidate(*grid, cell->m_iX, cell->m_iY, i);
        if (CheckHallEnd(dungeon, candidate))
            return candidate;
    }
    return nullptr;
}

void CHallBuildRequest::MarkSurroundings(CNavMap& grid, const CNavCell& cell, uint16_t flag,
                                         uint16_t other) const
{
    Common::TArray<CNavCell*> neighbours;
    grid.GetNeighbours4(neighbours, cell);
    SDir away{0, 0};
    SDir across{0, 1};
    // The first neighbour that is open or already ordered gives the outward direction. For cell
    // (5, 5) with (4, 5) open, away is (1, 0) and the loops below colour columns 5 and 6 in rows 4
    // to 6. With no such neighbour away stays (0, 0), and both passes colour the same three cells.
    for (const CNavCell* n : neighbours)
    {
        if (!n->HasFlags(Navigable | BuildRoomDoor | BuildHallValidated))
            continue;
        away = {cell.m_iX - n->m_iX, cell.m_iY - n->m_iY};
        across = away.Across();
        break;
    }
    for (int k = 0; k <= 1; ++k)
    {
        for (int j = -1; j <= 1; ++j)
        {
            const int32_t x = cell.m_iX + k * away.x + j * across.x;
            const int32_t y = cell.m_iY + k * away.y + j * across.y;
            grid.ClearCellFlags(other, x, y);
            grid.SetCellFlags(x, y, flag);
        }
    }
}

void CHallBuildRequest::MarkPreview(int8_t dungeon, CNavCell* cell, uint32_t flag)
{
    CActorDungeon* owner = GetSession() && cell ? GetSession()->GetDungeon(dungeon) : nullptr;
    CNavMap* grid = owner ? owner->GetGrid() : nullptr;
    if (!grid)
        return;
    const uint16_t colour = uint16_t(flag);
    const uint16_t other = colour == BuildRoomRed ? uint16_t(BuildRoomGreen) : uint16_t(BuildRoomRed);
    CNavCell* start = GetStartCell();
    if (!start || cell == start)
        return MarkSurroundings(*grid, *cell, colour, other);
    CNavCell* end = Snapped(*grid, cell);
    if (!end || !CHallGeometry::IsAhead(*start, Direction(), *end))
        return MarkSurroundings(*grid, *start, colour, other);
    CHallGeometry::WalkRows(*grid, *start, Direction(), *end,
                            [&grid, colour, other](int32_t x, int32_t y, SDir across, bool)
                            {
                                for (int j = -1; j <= 1; ++j)
                                {
                                    grid->ClearCellFlags(other, x + j * across.x, y + j * across.y);
                                    grid->SetCellFlags(x + j * across.x, y + j * across.y, colour);
                                }
                                return true;
                            });
}

int32_t CHallBuildRequest::SetStartCell(int8_t dungeon, CNavCell* cell)
{
    bool result = true;
    const CActorDungeon* owner = GetSession() ? GetSession()->GetDungeon(dungeon) : nullptr;
    const CNavMap* grid = owner ? owner->GetGrid() : nullptr;
    if (!cell || (owner && cell->m_iZone >= 0 && owner->GetRoom(uint16_t(cell->m_iZone))))
        SetDirection(0, 0);
    else if (grid)
    {
        Common::TArray<CNavCell*> neighbours;
        grid->GetNeighbours4(neighbours, *cell);
        int counted = 0;
        const CNavCell* last = nullptr;
        for (CNavCell* n : neighbours)
        {
            // Cells this order has marked itself do not count. ReleaseWorker calls this again on a
            // committed hall, whose own band would otherwise look like a foreign neighbour.
            const bool ordered =
                GetMarkedCells().Find(n) == -1 && n->HasFlags(BuildRoomValidated | BuildHallValidated);
            if (!n->IsNavigable() && !ordered)
                continue;
            ++counted;
            last = n;
        }
        // Two or more counted neighbours make the answer 0, but the fields are still set. The
        // direction leads away from the last one counted: cell (5, 5) with (5, 4) open gives (0,
        // 1). With none counted the old direction stays.
        result = counted <= 1;
        if (last)
            SetDirection(cell->m_iX - last->m_iX, cell->m_iY - last->m_iY);
    }
    SetDungeon(dungeon);
    SetStartCellField(cell);
    return result ? 1 : 0;
}

int32_t CHallBuildRequest::SetEndCell(int8_t dungeon, CNavCell* cell)
{
    if (dungeon != GetDungeon())
        Common::ShowAssert("Cannot start Hall in one dungeon and end in another.");
    SetEndCellField(cell);
    return 1;
}

void CHallBuildRequest::Split(int8_t dungeon, CNavMap& grid, const CNavCell& q, SDir d, CNavCell* end)
{
    SetEndCellField(At(grid, q.m_iX - d.x, q.m_iY - d.y));
    for (int32_t k = 1; k <= kSplitLookAhead; ++k)
    {
        // Looks past the obstacle for the first cell that still needs digging. With d (1, 0) and q
        // at (6, 5), an undug (7, 5) is found at k = 1 and the second hall starts there. Reaching
        // the end or the look-ahead limit first makes no second hall.
        CNavCell* beyond = At(grid, q.m_iX + k * d.x, q.m_iY + k * d.y);
        if (!beyond || beyond == end || !CHallGeometry::IsAhead(*beyond, d, *end))
            return;
        if (beyond->HasFlags(BuildHallValidated | Navigable))
            continue;
        auto rest = std::make_unique<CHallBuildRequest>(GetSession());
        // The order matters: SetStartCell stores the dungeon that SetEndCell compares with, and it
        // works out a direction of its own, which SetDirection then replaces with that of the
        // band.
        rest->SetStartCell(dungeon, beyond);
        rest->SetEndCell(dungeon, end);
        rest->SetDirection(d.x, d.y);
        rest->SetVestibule(IsVestibule());
        // The second hall may split again at a further obstacle. If there is no order dungeon to
        // take it, it is deleted on return and its destructor clears its marks.
        rest->CommitTo(dungeon, end);
        if (IBuildOrderDungeon* orders = GetOrderDungeon())
            orders->AddRequest(std::move(rest));
        return;
    }
}

bool CHallBuildRequest::CommitTo(int8_t dungeon, CNavCell* end)
{
    CNavMap* grid = GetGrid();
    CNavCell* start = GetStartCell();
    if (!grid || !start || !end)
        return true;
    end = Snapped(*grid, end);
    // Orders come from outside: a direction that is no unit step or an end behind the start
    // orders nothing. An end on the start is a hall of one row: a vestibule whose gateway opens
    // on open ground right away still has its door row dug, and takes its id.
    if (!end || !CHallGeometry::IsAheadOrAt(*start, Direction(), *end))
        return true;
    SetEndCell(dungeon, end);
    m_iLength = 0;
    const uint16_t marks = uint16_t(BuildHallValidated | (IsVestibule() ? Vestibule : 0));
    CHallGeometry::WalkRows(*grid, *start, Direction(), *end,
                            [&](int32_t x, int32_t y, SDir across, bool atEnd)
                            {
                                CNavCell& q = grid->GetCells()[x + y * grid->GetWidth()];
                                // Only the centre cell causes a split, and the end row is exempt,
                                // so a hall may finish on open or ordered ground. After Split this
                                // hall has no further rows, hence the false.
                                if (!atEnd && q.HasFlags(BuildHallValidated | Navigable))
                                {
                                    Split(dungeon, *grid, q, AlongOf(across), end);
                                    return false;
                                }
                                for (int j = -1; j <= 1; ++j)
                                {
                                    CNavCell* cell = At(*grid, x + j * across.x, y + j * across.y);
                                    if (!cell || cell->HasFlags(BuildHallValidated | Navigable))
                                        continue;
                                    grid->SetCellFlags(cell->m_iX, cell->m_iY, marks);
                                    GetMarkedCells().Add(cell);
                                }
                                return true;
                            });
    SetCurrentCell(start);
    NewZone();
    if (IBuildOrderDungeon* orders = GetOrderDungeon())
        SetRequestId(orders->TakeRequestId());
    // Both ends are looked at outwards: along the last leg at the end, against the first leg at
    // the start. The end is read again because Split may have moved it.
    if (GetEndCell())
        AdjustJunction(*grid, *GetEndCell(), LegDirection(true));
    AdjustJunction(*grid, *start, LegDirection(false).Reversed());
    return true;
}

void CHallBuildRequest::NewZone()
{
    // A caller that closes a segment does so before this, because CloseSegment writes to the zone
    // m_uZone names. m_iDugSinceClose is left alone here; only CloseSegment sets it back to 0.
    if (CNavMap* grid = GetGrid())
        m_uZone = uint16_t(grid->AddZone());
    m_iZonedInZone = 0;
}

void CHallBuildRequest::CloseSegment(const CNavCell& cell)
{
    CNavMap* grid = GetGrid();
    if (!grid)
        return;
    const SDir d = Direction();
    const CNavCell* s = m_pSegmentStart;
    const bool extent = s && ((d.x != 0 && s->m_iX != cell.m_iX) || (d.y != 0 && s->m_iY != cell.m_iY));
    // A band is three cells wide, so dug cells / 3 are rows and / 6 is half of them. After 18
    // cells ending at (20, 5) with direction (1, 0) the centre is (17, 5). A segment without
    // extent along the direction uses the cell itself.
    const int32_t offset = extent ? m_iDugSinceClose / 6 : 0;
    const int32_t cx = cell.m_iX - offset * d.x;
    const int32_t cy = cell.m_iY - offset * d.y;
    m_pSegmentStart = const_cast<CNavCell*>(&cell);
    m_iDugSinceClose = 0;
    if (!grid->IsInside(cx, cy))
    {
        Common::ShowAssert("index out of range.");
        return;
    }
    const int32_t centre = cx + cy * grid->GetWidth();
    if (CNavZone* zone = grid->GetZone(m_uZone))
        zone->m_iCentreCell = centre;
    if (IBuildOrderDungeon* orders = GetOrderDungeon())
        orders->PlaceHallLights(centre, IsVestibule(), d.x, d.y);
}

void CHallBuildRequest::AssignZone(const CellList& cells, bool flag)
{
    CNavMap* grid = GetGrid();
    if (!grid)
        return;
    const CNavCell* previous = nullptr;
    for (CNavCell* cell : cells)
    {
        grid->SetCellZone(*cell, int16_t(m_uZone));
        ++m_iZonedInZone;
        ++m_iDugSinceClose;
        // The centre moves along with the cells until about half the leg is dug. With m_iLength 4
        // and both counters starting at 0, cell 14 gives 4 <= (12 - 4) / 2 and still moves it;
        // cell 15 gives 5 <= 3 and does not.
        if (m_iZonedInZone / 3 <= (3 * m_iLength - m_iDugSinceClose / 3) / 2)
            if (CNavZone* zone = grid->GetZone(m_uZone))
                zone->m_iCentreCell = grid->GetCellIndex(*cell);
        // A full zone is closed only while the count leaves at least 13 cells, so no short
        // remainder gets a zone of its own. With m_iLength 10, 17 cells since the last close still
        // allow it (30 - 17 = 13), 18 do not. A turn is handled after the loop.
        if (m_iZonedInZone >= kSegmentCells && 3 * m_iLength - m_iDugSinceClose >= 13 && !GetTurnFlag())
        {
            // BuildInstantly passes true because it does not move the current cell; its segments
            // end at the cell before this one. The dig step ends them at the current cell.
            const CNavCell* at = flag && previous ? previous : GetCurrentCell();
            if (at)
                CloseSegment(*at);
            NewZone();
        }
        previous = cell;
    }
    // A leg that ends in a turn is closed even if short, provided something was dug since the last
    // close. GetNextCellsToDig relies on this and passes an empty path just for it.
    if (GetTurnFlag() && m_iDugSinceClose != 0 && GetCurrentCell())
    {
        CloseSegment(*GetCurrentCell());
        NewZone();
    }
}

void CHallBuildRequest::UpdateGround(const Gfx::CGround::SBuildRecord& record, const IndexList& cells,
                                     IndexList& changed)
{
    if (record.m_pGround)
        record.m_pGround->UpdateRegion(record, changed, cells, GetDirectionX(), GetDirectionY(), 0);
}

float CHallBuildRequest::UpdateBuildTime()
{
    if (GetParentRequestId() == 0)
        return 0.0f;
    IBuildOrderDungeon* orders = GetOrderDungeon();
    if (orders && orders->GetOrderCrafter())
        orders->GetOrderCrafter()->SendCraftTimer(GetParentRequestId(), 0, true);
    return 0.0f;
}

void CHallBuildRequest::ClearBuildMarks()
{
    CNavMap* grid = GetGrid();
    CNavCell* start = GetStartCell();
    // A finished hall returns early, which keeps the destructor from walking the band of a hall
    // already dug. One without both ends has no band to walk.
    if (!grid || !start || !GetEndCell() || IsDone())
        return;
    CNavCell* end = Snapped(*grid, GetEndCell());
    if (end)
        CHallGeometry::WalkRows(*grid, *start, Direction(), *end,
                                [&grid](int32_t x, int32_t y, SDir across, bool)
                                {
                                    for (int j = -1; j <= 1; ++j)
                                        grid->ClearCellFlags(BuildHallValidated, x + j * across.x,
                                                             y + j * across.y);
                                    return true;
                                });
    m_iLength = 0;
}

void CHallBuildRequest::BuildInstantly()
{
    LogMessage(LOG_POS, "Instant");
    CNavMap* grid = GetGrid();
    CActorDungeon* owner = GetSession() ? GetSession()->GetDungeon(GetDungeon()) : nullptr;
    CNavCell* start = GetStartCell();
    CNavCell* end = GetEndCell();
    if (!grid || !owner || !start || !end)
        return;
    CellList collected;
    IndexList before;
    IndexList after;
    bool turned = false;
    SDir last = Direction();
    CHallGeometry::WalkRows(*grid, *start, Direction(), *end,
                            [&](int32_t x, int32_t y, SDir across, bool)
                            {
                                const SDir along = AlongOf(across);
                                if (!turned && !(along == last))
                                {
                                    // At the bend the first leg is zoned before SetDirection,
                                    // because CloseSegment counts its centre back along the
                                    // direction in force. The raised turn flag makes AssignZone
                                    // close the segment, and turned lets this happen once.
                                    SetTurnFlag(0);
                                    AssignZone(collected, false);
                                    SetTurnFlag(1);
                                    AssignZone(collected, false);
                                    SetTurnFlag(0);
                                    collected.RemoveAll();
                                    SetDirection(along.x, along.y);
                                    SetZoneFlag(1);
                                    turned = true;
                                }
                                for (int j = -1; j <= 1; ++j)
                                {
                                    CNavCell* cell = At(*grid, x + j * across.x, y + j * across.y);
                                    if (!cell || !cell->HasFlags(BuildHallValidated) ||
                                        collected.Find(cell) != -1)
                                        continue;
                                    grid->ClearCellFlags(BuildHallValidated, cell->m_iX, cell->m_iY);
                                    collected.Add(cell);
                                    (turned ? after : before).Add(grid->GetCellIndex(*cell));
                                }
                                return true;
                            });
    Gfx::CGround::SBuildRecord record;
    record.m_pGround = owner->GetGround();
    record.m_pGrid = grid;
    for (const IndexList* list : {&before, &after})
    {
        IndexList changed;
        if (!list->IsEmpty())
            UpdateGround(record, *list, changed);
    }
    AssignZone(collected, true);
    m_iLength = 0;
    grid->PaintOverlay();
    CloseSegment(*end);
    SetDone(true);
}

void CHallBuildRequest::Serialize(ZorRenderer::Serializer s)
{
    // The base goes first because it reads the dungeon index GetGrid depends on; without it
    // m_pSegmentStart could not be resolved when loading. The calls below are the save layout and
    // keep their order.
    CBuildRequest::Serialize(s);
    const CNavMap* grid = GetGrid();
    s.SerializeInt16(&m_uZone);
    s.SerializeInt(&m_iZonedInZone);
    SerializeCellRef(grid, s, m_pSegmentStart);
    s.SerializeInt(&m_iLength);
    s.SerializeInt(&m_iDugSinceClose);
    s.SerializeByte(&m_bVestibule);
}

namespace
{
// Both cells beside c across the step e are inside the grid and carry one of bits.
bool SidesHave(const CNavMap& grid, const CNavCell& c, SDir e, uint16_t bits)
{
    const SDir p = e.Across();
    const CNavCell* a = At(grid, c.m_iX - p.x, c.m_iY - p.y);
    const CNavCell* b = At(grid, c.m_iX + p.x, c.m_iY + p.y);
    return a && b && a->HasFlags(bits) && b->HasFlags(bits);
}

int32_t DistanceSquared(const CNavCell& a, const CNavCell& b)
{
    const int32_t dx = a.m_iX - b.m_iX;
    const int32_t dy = a.m_iY - b.m_iY;
    return dx * dx + dy * dy;
}
} // namespace

CNavCell* CHallBuildRequest::WorkerCell(uint16_t worker) const
{
    CActorCharacter* character = GetSession() ? GetSession()->GetCharacterById(worker) : nullptr;
    if (!character)
        return nullptr;
    if (CNavCell* cell = GetSession()->GetCharacterCell(character))
        return cell;
    // A worker that has not entered a cell yet stands on the cell under its position.
    const CNavMap* grid = GetSession()->GetDungeonGrid(GetSession()->GetCharacterDungeon(character));
    return grid ? grid->PositionToCell(GetSession()->GetCharacterPosition(character)) : nullptr;
}

bool CHallBuildRequest::Reaches(uint16_t worker, const CNavCell& cell) const
{
    CActorCharacter* character = GetSession() ? GetSession()->GetCharacterById(worker) : nullptr;
    CNavCell* from = WorkerCell(worker);
    // An undug cell cannot be walked to, so callers pass the open cell beside the one to dig. The
    // search goes from zone to zone and may start in another dungeon than the hall's.
    if (!character || !from || !cell.IsNavigable())
        return false;
    return FindZonePathAcrossDungeons(0, GetSession()->GetCharacterDungeon(character), from->m_iZone,
                                      GetDungeon(), cell.m_iZone, nullptr, false);
}

CNavCell* CHallBuildRequest::ReachedNeighbour(uint16_t worker, const CNavCell& cell) const
{
    const CNavMap* grid = GetGrid();
    if (!grid)
        return nullptr;
    Common::TArray<CNavCell*> neighbours;
    grid->GetNeighbours4(neighbours, cell);
    for (CNavCell* n : neighbours)
        if (n->IsNavigable() && Reaches(worker, *n))
            return n;
    return nullptr;
}

bool CHallBuildRequest::IsSideApproach(const CNavCell& p, const CNavCell& k) const
{
    const CNavMap* grid = GetGrid();
    // For p (4, 5) and k (5, 5) the step is (1, 0): (4, 4) and (4, 6) must be open, (5, 4) and (5,
    // 6) must carry HallDigMask bits. That gives three cells' width on both sides, so a band is
    // not entered through its edge.
    const SDir e{CHallGeometry::Sign(k.m_iX - p.m_iX), CHallGeometry::Sign(k.m_iY - p.m_iY)};
    return grid && SidesHave(*grid, p, e, Navigable) && SidesHave(*grid, k, e, HallDigMask);
}

bool CHallBuildRequest::FindFront(uint16_t worker, CNavCell*& front, CNavCell*& stand) const
{
    const CNavMap* grid = GetGrid();
    if (!grid)
        return false;
    Common::TArray<CNavCell*> neighbours;
    for (CNavCell* k : GetMarkedCells())
    {
        neighbours.RemoveAll();
        grid->GetNeighbours4(neighbours, *k);
        CNavCell* p = nullptr;
        // Only the first open neighbour is tried as the place to stand; if it fails, the search
        // goes on with the next marked cell, not the next neighbour.
        for (CNavCell* n : neighbours)
        {
            if (n->IsNavigable())
            {
                p = n;
                break;
            }
        }
        if (p && Reaches(worker, *p) && IsSideApproach(*p, *k))
        {
            front = k;
            stand = p;
            return true;
        }
    }
    return false;
}

bool CHallBuildRequest::IsAvailable(uint16_t worker)
{
    if (IsDone() || GetWorker() != 0 || IsTempUnavailable() || IsWaitingForBomb() || !GetStartCell() ||
        !GetEndCell())
        return false;
    const CNavMap* grid = GetGrid();
    if (!grid)
        return false;
    Common::TArray<CNavCell*> neighbours;
    // Either end will do, but the open neighbour must itself have open cells on both sides, so the
    // worker does not start from a passage one cell wide. If neither end works, FindFront looks
    // for a place along the band, as in a hall half dug.
    for (CNavCell* end : {GetStartCell(), GetEndCell()})
    {
        neighbours.RemoveAll();
        grid->GetNeighbours4(neighbours, *end);
        for (CNavCell* r : neighbours)
        {
            const SDir e{end->m_iX - r->m_iX, end->m_iY - r->m_iY};
            if (r->IsNavigable() && Reaches(worker, *r) && SidesHave(*grid, *r, e, Navigable))
                return true;
        }
    }
    CNavCell* front = nullptr;
    CNavCell* stand = nullptr;
    return FindFront(worker, front, stand);
}

void CHallBuildRequest::RegisterWorker(uint16_t worker)
{
    m_pSegmentStart = GetStartCell();
    CNavCell* start = GetStartCell();
    CNavCell* end = GetEndCell();
    if (!start || !end)
        return;
    CNavCell* nearStart = ReachedNeighbour(worker, *start);
    CNavCell* nearEnd = ReachedNeighbour(worker, *end);
    bool reverse = false;
    if (nearStart && nearEnd)
    {
        const CNavCell* at = WorkerCell(worker);
        reverse = at && GetCellDistance(*at, *end) <= GetCellDistance(*at, *start);
    }
    else if (nearEnd)
        reverse = true;
    if (reverse)
    {
        // Start and end trade places, so the rest of the code can dig from the start. The local
        // names keep the old meaning: end is now the start cell. With end (11, 5) and nearEnd (12,
        // 5) the direction becomes (-1, 0).
        SetStartCellField(end);
        SetEndCellField(start);
        SetCurrentCell(end);
        m_pSegmentStart = end;
        CellList& marked = GetMarkedCells();
        for (int32_t i = 0, j = marked.Count() - 1; i < j; ++i, --j)
            std::swap(marked[i], marked[j]);
        SetDirection(end->m_iX - nearEnd->m_iX, end->m_iY - nearEnd->m_iY);
        return;
    }
    if (nearStart)
        return;
    CNavCell* front = nullptr;
    CNavCell* stand = nullptr;
    if (!FindFront(worker, front, stand))
        return;
    SetDirection(CHallGeometry::Sign(front->m_iX - stand->m_iX),
                 CHallGeometry::Sign(front->m_iY - stand->m_iY));
    m_pSegmentStart = front;
}

// Chooses the front r and the cell q to dig it from, then puts up to three rows on the dig path.
// Unlike the base walk it returns -1 on every path, so completion shows only in IsDone, and no
// cells added means nothing to dig now.
int32_t CHallBuildRequest::GetNextCellsToDig(uint16_t worker, CellList& cells)
{
    CNavMap* grid = GetGrid();
    CNavCell* start = GetStartCell();
    CNavCell* end = GetEndCell();
    if (!grid || !start || !end)
        return -1;
    m_iLength = GetDirectionX() != 0 ? std::abs(end->m_iX - start->m_iX) : std::abs(end->m_iY - start->m_iY);
    CellList& marked = GetMarkedCells();
    // The path of the last step counts as dug by now, so its cells leave the marked list before a
    // new front is sought. Cells that opened without being marked are simply not found.
    for (CNavCell* dug : GetDigPath())
    {
        const int32_t at = marked.Find(dug);
        if (at >= 0)
            marked.RemoveAt(at);
    }
    // Read before the path is emptied: 0 tells the first call, also after ReleaseWorker has
    // cleared the path, from a dig under way.
    const int32_t previous = GetDigPath().Count();
    GetDigPath().RemoveAll();
    bool allOpen = true;
    for (const CNavCell* cell : marked)
        allOpen = allOpen && cell->IsNavigable();
    if (marked.IsEmpty() || allOpen)
    {
        marked.RemoveAll();
        SetDone(true);
        if (GetCurrentCell())
            CloseSegment(*GetCurrentCell());
        return -1;
    }
    // The front r and the cell q the worker digs it from.
    CNavCell* r = nullptr;
    CNavCell* q = nullptr;
    const SDir d = Direction();
    const CNavCell* workerCell = WorkerCell(worker);
    if (previous == 0)
    {
        // The first call digs the start itself when it is still undug and ordered.
        if (!start->IsNavigable() && start->HasFlags(BuildMask))
        {
            r = start;
            q = ReachedNeighbour(worker, *start);
        }
    }
    else if (workerCell)
    {
        // Keeps digging straight on where possible. A worker at (5, 5) with direction (1, 0) and
        // (7, 5) the first marked cell gets r (7, 5) and q (6, 5).
        for (int32_t k = 1; k <= 4 && !r; ++k)
        {
            CNavCell* ahead = At(*grid, workerCell->m_iX + k * d.x, workerCell->m_iY + k * d.y);
            if (ahead && marked.Find(ahead) >= 0)
            {
                r = ahead;
                q = At(*grid, ahead->m_iX - d.x, ahead->m_iY - d.y);
            }
        }
    }
    // Reached with no front straight ahead, or with a front that has no cell to stand on; r is
    // reset so a front without q is not used. The search then takes the first marked cell that can
    // be entered at full width, from its reached neighbour nearest the current cell.
    if (!r || !q)
    {
        r = nullptr;
        Common::TArray<CNavCell*> neighbours;
        const CNavCell* current = GetCurrentCell() ? GetCurrentCell() : start;
        for (CNavCell* candidate : marked)
        {
            neighbours.RemoveAll();
            grid->GetNeighbours4(neighbours, *candidate);
            CNavCell* nearest = nullptr;
            for (CNavCell* n : neighbours)
                if (n->IsNavigable() && Reaches(worker, *n) &&
                    (!nearest || DistanceSquared(*n, *current) <= DistanceSquared(*nearest, *current)))
                    nearest = n;
            if (nearest && IsSideApproach(*nearest, *candidate))
            {
                r = candidate;
                q = nearest;
                break;
            }
        }
        if (!r)
            return -1;
    }
    const SDir turn{CHallGeometry::Sign(r->m_iX - q->m_iX), CHallGeometry::Sign(r->m_iY - q->m_iY)};
    bool changed = false;
    // False only for a right angle: (1, 0) and (0, 1) differ in both parts, while (1, 0) and (-1,
    // 0) share y = 0 and count as one line.
    if (turn.x == d.x || turn.y == d.y)
    {
        const CNavCell* current = GetCurrentCell();
        // A front whose standing cell is three or more cells from the current one (squared
        // distance 9) is a jump to another place, so the segment is closed where the digging
        // stopped.
        if (current && DistanceSquared(*q, *current) >= 9 && previous != 0 && m_iDugSinceClose != 0)
        {
            CloseSegment(*current);
            NewZone();
            m_pSegmentStart = r;
            changed = true;
        }
    }
    else
    {
        SetTurnFlag(1);
        // The path is empty here; the call only serves to close the segment through the raised
        // turn flag. It has to come before SetDirection, since the centre is counted back along
        // the old leg.
        AssignZone(GetDigPath(), false);
        SetTurnFlag(0);
        m_pSegmentStart = r;
        changed = true;
    }
    if (changed)
        SetZoneFlag(1);
    SetDirection(turn.x, turn.y);
    cells.Add(q);
    cells.Add(r);
    const SDir across = turn.Across();
    const auto takeRow = [&](int32_t k, bool buildMarkOnly)
    {
        // Only cells still marked join the path, so cells given to another hall are left out. A
        // marked centre cell becomes current, which moves the current cell on to the furthest row
        // taken.
        for (int32_t j = -1; j <= 1; ++j)
        {
            CNavCell* cell =
                At(*grid, r->m_iX + k * turn.x + j * across.x, r->m_iY + k * turn.y + j * across.y);
            if (!cell || marked.Find(cell) < 0 || (buildMarkOnly && !cell->HasFlags(BuildMask)))
                continue;
            GetDigPath().Add(cell);
            if (j == 0)
                SetCurrentCell(cell);
        }
    };
    takeRow(0, false);
    takeRow(1, false);
    // With r (5, 5) and turn (1, 0), columns 5 and 6 are dug; if (8, 5) is open, column 7 goes
    // too, instead of remaining as a wall one cell thick.
    const CNavCell* third = At(*grid, r->m_iX + 3 * turn.x, r->m_iY + 3 * turn.y);
    if (third && third->IsNavigable())
        takeRow(2, true);
    return -1;
}

void CHallBuildRequest::ReleaseWorker()
{
    if (m_iDugSinceClose != 0 && !IsDone() && !IsVestibule() && GetCurrentCell())
    {
        CloseSegment(*GetCurrentCell());
        NewZone();
    }
    CellList& marked = GetMarkedCells();
    // Only path cells that are really open leave the marked list; the others stay ordered for the
    // next worker. This has to run before the base version, which may empty the path.
    for (CNavCell* dug : GetDigPath())
    {
        const int32_t at = dug->IsNavigable() ? marked.Find(dug) : -1;
        if (at >= 0)
            marked.RemoveAt(at);
    }
    CBuildRequest::ReleaseWorker();
}

namespace
{
// How a hall lies against a junction cell x with outward direction d.
struct SJunctionSide
{
    CHallBuildRequest* m_pHall = nullptr;
    int m_iPosition = 2; // 0 its start near x, 1 its end near x, 2 neither
    // True when the leg of the hall near x runs on the same axis as d; stays false for position 2.
    bool m_bAxis = false;
    // True when a turned hall's leg near x spans at most three cells, or for position 2 when
    // either leg does.
    bool m_bShortLeg = false;
};

bool Near(const CNavCell& a, const CNavCell& x)
{
    return std::abs(a.m_iX - x.m_iX) <= 2 && std::abs(a.m_iY - x.m_iY) <= 2;
}

SJunctionSide Classify(CHallBuildRequest& hall, const CNavCell& x, SDir d)
{
    SJunctionSide side;
    side.m_pHall = &hall;
    const CNavCell* start = hall.GetStartCell();
    const CNavCell* end = hall.GetEndCell();
    if (!start || !end)
        return side;
    const int32_t ex = end->m_iX - start->m_iX;
    const int32_t ey = end->m_iY - start->m_iY;
    const bool turned = ex != 0 && ey != 0;
    const int32_t hx = hall.GetDirectionX();
    const int32_t hy = hall.GetDirectionY();
    side.m_iPosition = Near(*start, x) ? 0 : (Near(*end, x) ? 1 : 2);
    const bool along = (d.x != 0 && hx != 0) || (d.y != 0 && hy != 0);
    const bool across = (d.x != 0 && hy != 0) || (d.y != 0 && hx != 0);
    if (side.m_iPosition == 0 || (side.m_iPosition == 1 && !turned))
        side.m_bAxis = along;
    else if (side.m_iPosition == 1)
        side.m_bAxis = across;
    if (!turned)
        return side;
    const bool shortX = std::abs(ex) <= 3;
    const bool shortY = std::abs(ey) <= 3;
    // The stored direction is that of the first leg. For start (2, 5), end (4, 12) and direction
    // (1, 0), the x leg spans 2: short near the start, not near the end, where the y leg spans 7.
    if (side.m_iPosition == 0)
        side.m_bShortLeg = (shortX && hx != 0) || (shortY && hy != 0);
    else if (side.m_iPosition == 1)
        side.m_bShortLeg = (shortX && hy != 0) || (shortY && hx != 0);
    else
        side.m_bShortLeg = shortX || shortY;
    return side;
}

// Which of the two halls receives the rows (first) and which gives them (second).
std::pair<const SJunctionSide*, const SJunctionSide*>
ChooseReceiver(const SJunctionSide& f, const SJunctionSide& g, const CNavCell& x)
{
    // The rules below are tried in turn and the first that applies decides. A hall with a short
    // leg on the axis of d receives rows; if both are such, g does.
    const auto both = [](const SJunctionSide& h) { return h.m_bShortLeg && h.m_bAxis; };
    if (both(f))
        return both(g) ? std::pair{&g, &f} : std::pair{&f, &g};
    if (both(g))
        return {&g, &f};
    if (f.m_bShortLeg && g.m_bShortLeg)
    {
        const CNavCell& fs = *f.m_pHall->GetStartCell();
        const CNavCell& fe = *f.m_pHall->GetEndCell();
        const bool giveF = fe.m_iX != x.m_iX && fe.m_iY != x.m_iY && fs.m_iX != x.m_iX && fs.m_iY == x.m_iY;
        return giveF ? std::pair{&g, &f} : std::pair{&f, &g};
    }
    if (f.m_bAxis)
        return {&g, &f};
    if (g.m_bAxis)
        return f.m_iPosition == 2 ? std::pair{&g, &f} : std::pair{&f, &g};
    if (f.m_iPosition == 2)
        return {&g, &f};
    if (g.m_iPosition == 2)
        return {&f, &g};
    return g.m_bShortLeg && !f.m_bShortLeg ? std::pair{&g, &f} : std::pair{&f, &g};
}

SDir SignOf(const CNavCell& from, const CNavCell& to)
{
    return {CHallGeometry::Sign(to.m_iX - from.m_iX), CHallGeometry::Sign(to.m_iY - from.m_iY)};
}
} // namespace

SDir CHallBuildRequest::LegDirection(bool lastLeg) const
{
    if (!GetStartCell() || !GetEndCell())
        return Direction();
    // For start (2, 5), end (12, 9) and stored direction (1, 0) the signs are (1, 1): the first
    // leg keeps (1, 0), the last (0, 1). A hall of one cell has no sign to use and returns the
    // stored direction.
    SDir d = SignOf(*GetStartCell(), *GetEndCell());
    // A turned hall: the first leg runs along the stored direction's axis, the last across it.
    if (d.x != 0 && d.y != 0)
        ((GetDirectionX() != 0) == lastLeg ? d.x : d.y) = 0;
    return d.x == 0 && d.y == 0 ? Direction() : d;
}

void CHallBuildRequest::AdjustJunction(CNavMap& grid, const CNavCell& x, SDir d)
{
    IBuildOrderDungeon* orders = GetOrderDungeon();
    if (!orders || !d.IsUnit())
        return;
    const SDir p = d.Across();
    CNavCell* row[3] = {At(grid, x.m_iX + d.x - p.x, x.m_iY + d.y - p.y),
                        At(grid, x.m_iX + d.x, x.m_iY + d.y),
                        At(grid, x.m_iX + d.x + p.x, x.m_iY + d.y + p.y)};
    for (const CNavCell* cell : row)
        if (!cell || !cell->HasFlags(BuildHallValidated))
            return;
    // The first order of the list holding each cell.
    CHallBuildRequest* owners[3] = {};
    for (CBuildRequest* request : orders->GetRequests())
    {
        auto* hall = dynamic_cast<CHallBuildRequest*>(request);
        for (int i = 0; i < 3 && hall; ++i)
            if (!owners[i] && hall->GetMarkedCells().Find(row[i]) >= 0)
                owners[i] = hall;
        if (owners[0] && owners[1] && owners[2])
            break;
    }
    CHallBuildRequest* a = owners[0];
    CHallBuildRequest* b = owners[1];
    CHallBuildRequest* c = owners[2];
    // Nothing is moved while a worker is on one of the halls, because the digging relies on their
    // marked cells and ends. One owner for the whole row needs no change.
    if (!a || !b || !c || a->GetWorker() || b->GetWorker() || c->GetWorker() || (a == b && b == c))
        return;
    // The hall to pair with a is c, or b when a holds both outer cells. As the row has at least
    // two owners, a and g are different halls.
    CHallBuildRequest* g = c != a ? c : b;
    const SJunctionSide fSide = Classify(*a, x, d);
    const SJunctionSide gSide = Classify(*g, x, d);
    const auto [receiver, giver] = ChooseReceiver(fSide, gSide, x);
    CHallBuildRequest& r = *receiver->m_pHall;
    CHallBuildRequest& s = *giver->m_pHall;
    // The rows counted from q along u with sense m; heldOnly: only the rows the giver holds
    // (where the counting could reach past the giver's band).
    const CNavCell* q = nullptr;
    SDir u{0, 0};
    int32_t m = 1;
    int32_t n = 1;
    bool heldOnly = false;
    // A leg whose end is not yet level with x needs one row more: a receiver ending at (7, 5) with
    // x at (8, 5) takes 2 rows, one ending at (8, 5) takes 1, and both then end at (9, 5).
    const auto rowsToward = [&x](SDir along, const CNavCell& cell, bool giverAxis)
    {
        if (giverAxis)
            return 3;
        return ((along.x != 0 && cell.m_iX != x.m_iX) || (along.y != 0 && cell.m_iY != x.m_iY)) ? 2 : 1;
    };
    if (receiver->m_iPosition == 1)
    {
        q = r.GetEndCell();
        if (!receiver->m_bAxis)
        {
            u = r.LegDirection(true);
            n = rowsToward(u, *q, giver->m_bAxis);
            if (CNavCell* moved = At(grid, q->m_iX + n * u.x, q->m_iY + n * u.y))
                r.SetEndCell(r.GetDungeon(), moved);
        }
        else
        {
            u = SignOf(*r.GetStartCell(), *r.GetEndCell());
            if (u.x != 0 && u.y != 0)
            {
                // A turned receiver: count along its last leg, and only rows the giver holds.
                u = r.LegDirection(true);
                heldOnly = true;
            }
        }
    }
    else
    {
        // The start grows backwards: m = -1 counts the rows against the first leg.
        // SetStartCellField is used because SetStartCell would also work out a new direction.
        q = r.GetStartCell();
        m = -1;
        u = r.LegDirection(false);
        n = rowsToward(u, *q, giver->m_bAxis);
        if (CNavCell* moved = At(grid, q->m_iX - n * u.x, q->m_iY - n * u.y))
            r.SetStartCellField(moved);
    }
    if (giver->m_iPosition == 0)
    {
        const SDir v = s.LegDirection(false);
        const CNavCell* start = s.GetStartCell();
        if (receiver->m_bAxis)
        {
            // With the receiver on the axis, the counting begins anew from the cell before the
            // giver's start, so k = 1 is the giver's own first row.
            q = At(grid, start->m_iX - v.x, start->m_iY - v.y);
            u = v;
            m = 1;
            if ((v.x != 0 && start->m_iX == x.m_iX) || (v.y != 0 && start->m_iY == x.m_iY))
                n = 2;
        }
        // The giver's start steps over the rows it loses: along its own leg if that lies on the
        // axis, otherwise the way the rows are counted.
        const SDir step = giver->m_bAxis ? v : SDir{m * u.x, m * u.y};
        if (CNavCell* moved = At(grid, start->m_iX + n * step.x, start->m_iY + n * step.y))
            s.SetStartCellField(moved);
    }
    else if (giver->m_iPosition == 1)
    {
        const SDir v = s.LegDirection(true);
        const CNavCell* end = s.GetEndCell();
        if (!receiver->m_bAxis)
        {
            const SDir step = giver->m_bAxis ? v.Reversed() : SDir{m * u.x, m * u.y};
            if (CNavCell* moved = At(grid, end->m_iX + n * step.x, end->m_iY + n * step.y))
                s.SetEndCell(s.GetDungeon(), moved);
        }
        else
        {
            // Rows from the giver's end back along its band: only those it holds, and its end
            // moves back by the rows taken, so every band cell keeps one owner.
            q = At(grid, end->m_iX + v.x, end->m_iY + v.y);
            u = v.Reversed();
            m = 1;
            heldOnly = true;
        }
    }
    if (!q)
        return;
    int32_t taken = 0;
    const SDir across{u.y, u.x};
    for (int32_t k = 1; k <= n; ++k)
    {
        bool rowTaken = false;
        for (int32_t j = -1; j <= 1; ++j)
        {
            CNavCell* cell =
                At(grid, q->m_iX + k * m * u.x + j * across.x, q->m_iY + k * m * u.y + j * across.y);
            const int32_t held = cell ? s.GetMarkedCells().Find(cell) : -1;
            // Under heldOnly the counting may run past the giver's band, so a miss is silent.
            // Otherwise it is reported, and the cell still joins the receiver if it is on the
            // grid.
            if (held < 0 && heldOnly)
                continue;
            if (held < 0)
            {
                Common::ShowAssert("Looking for cell which isn't in array for hall dig bordels!");
                if (cell)
                    r.GetMarkedCells().Add(cell);
                continue;
            }
            r.GetMarkedCells().Add(cell);
            s.GetMarkedCells().RemoveAt(held);
            rowTaken = true;
        }
        taken += rowTaken ? 1 : 0;
    }
    if (heldOnly && giver->m_iPosition == 1 && receiver->m_bAxis && taken > 0)
    {
        // The end moves back by the rows really taken: from (10, 5) with v (1, 0) and taken 2 it
        // goes to (8, 5).
        const SDir v = s.LegDirection(true);
        const CNavCell* end = s.GetEndCell();
        if (CNavCell* moved = At(grid, end->m_iX - taken * v.x, end->m_iY - taken * v.y))
            s.SetEndCell(s.GetDungeon(), moved);
    }
    // A giver left without cells has nothing to dig and leaves the list. This comes last because s
    // may not outlive the call.
    if (s.GetMarkedCells().IsEmpty())
        orders->RemoveRequest(s.GetRequestId());
}
} // namespace Gnar
