// CHallBuildRequest: placement, preview, the band's commit with its split, zoning in segments,
// the instant build and the saved body.
#include "Src/Request/Build/HallBuildRequest.h"

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavZone.h"
#include "Src/Navigation/SerializeCellRef.h"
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

CNavCell* At(const CNavMap& grid, int32_t x, int32_t y)
{
    return grid.IsInside(x, y) ? &grid.GetCells()[x + y * grid.GetWidth()] : nullptr;
}
} // namespace

CHallBuildRequest::~CHallBuildRequest()
{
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
    const CDungeonScenario* scenario = orders ? orders->GetScenario() : nullptr;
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
            const bool ordered =
                GetMarkedCells().Find(n) == -1 && n->HasFlags(BuildRoomValidated | BuildHallValidated);
            if (!n->IsNavigable() && !ordered)
                continue;
            ++counted;
            last = n;
        }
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
        CNavCell* beyond = At(grid, q.m_iX + k * d.x, q.m_iY + k * d.y);
        if (!beyond || beyond == end || !CHallGeometry::IsAhead(*beyond, d, *end))
            return;
        if (beyond->HasFlags(BuildHallValidated | Navigable))
            continue;
        auto rest = std::make_unique<CHallBuildRequest>(GetSession());
        rest->SetStartCell(dungeon, beyond);
        rest->SetEndCell(dungeon, end);
        rest->SetDirection(d.x, d.y);
        rest->SetVestibule(IsVestibule());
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
    SetEndCell(dungeon, end);
    m_iLength = 0;
    const uint16_t marks = uint16_t(BuildHallValidated | (IsVestibule() ? Vestibule : 0));
    CHallGeometry::WalkRows(*grid, *start, Direction(), *end,
                            [&](int32_t x, int32_t y, SDir across, bool atEnd)
                            {
                                CNavCell& q = grid->GetCells()[x + y * grid->GetWidth()];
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
    return true;
}

void CHallBuildRequest::NewZone()
{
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
        if (m_iZonedInZone / 3 <= (3 * m_iLength - m_iDugSinceClose / 3) / 2)
            if (CNavZone* zone = grid->GetZone(m_uZone))
                zone->m_iCentreCell = grid->GetCellIndex(*cell);
        if (m_iZonedInZone >= kSegmentCells && 3 * m_iLength - m_iDugSinceClose >= 13 && !GetTurnFlag())
        {
            const CNavCell* at = flag && previous ? previous : GetCurrentCell();
            if (at)
                CloseSegment(*at);
            NewZone();
        }
        previous = cell;
    }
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
    if (orders && orders->GetCrafter())
        orders->GetCrafter()->OnProgress(GetParentRequestId(), 0, 1);
    return 0.0f;
}

void CHallBuildRequest::ClearBuildMarks()
{
    CNavMap* grid = GetGrid();
    CNavCell* start = GetStartCell();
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
    CBuildRequest::Serialize(s);
    const CNavMap* grid = GetGrid();
    s.SerializeInt16(&m_uZone);
    s.SerializeInt(&m_iZonedInZone);
    SerializeCellRef(grid, s, m_pSegmentStart);
    s.SerializeInt(&m_iLength);
    s.SerializeInt(&m_iDugSinceClose);
    s.SerializeByte(&m_bVestibule);
}
} // namespace Gnar
