// CRoomFootprint: building a prefab's footprint, turning offsets onto the grid, the placement
// rules and the preview colours.
#include "Src/Request/Build/RoomFootprint.h"

#include "Common/Assert.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Level/LevelNodeRoom.h"
#include "Src/Navigation/NavMap.h"

namespace Gnar
{
namespace
{
// Nearest first: the cell itself, its four side neighbours, the diagonals, then two steps straight
// out. The search takes the first candidate that fits, so this order is also the order of
// preference.
constexpr int32_t kCandidateOffsets[CRoomFootprint::kCandidates][2] = {
    {0, 0},  {1, 0},   {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {1, -1},
    {-1, 1}, {-1, -1}, {2, 0}, {0, 2},  {-2, 0}, {0, -2}};
} // namespace

// The order and widths of these four calls are the stored layout. Reordering them or adding a
// field makes data written earlier read back wrongly.
void CRoomCell::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeInt(&m_iX);
    s.SerializeInt(&m_iY);
    s.SerializeInt(&m_iGateway);
    s.SerializeByte(&m_uKind);
}

CNavCell* CRoomFootprint::PlacementCandidate(const CNavMap& grid, int32_t x, int32_t y, int i)
{
    if (i < 0 || i >= kCandidates)
        return nullptr;
    // Near an edge, clamping makes several candidates the same cell: at x = 0, candidate 3 asks
    // for column -1 and gets candidate 0 again.
    return grid.GetCellClamped(x + kCandidateOffsets[i][0], y + kCandidateOffsets[i][1]);
}

bool CRoomFootprint::RotateOffset(int32_t angle, int32_t originX, int32_t originY, int32_t dx, int32_t dy,
                                  int32_t& x, int32_t& y)
{
    // With origin (10, 10) and offset (2, 1) the results are (12, 11) at 0, (11, 8) at 90, (8, 9)
    // at 180 and (9, 12) at 270. Angles must already be reduced to 0..270; 360 or -90 falls to the
    // default.
    switch (angle)
    {
    case 0:
        x = originX + dx;
        y = originY + dy;
        return true;
    case 90:
        x = originX + dy;
        y = originY - dx;
        return true;
    case 180:
        x = originX - dx;
        y = originY - dy;
        return true;
    case 270:
        x = originX - dy;
        y = originY + dx;
        return true;
    default:
        Common::ShowAssert("Incorrect Angle");
        return false;
    }
}

bool CRoomFootprint::GatewayPosition(const CLevelNodeRoom& prefab, int gateway, int position, int32_t angle,
                                     int32_t originX, int32_t originY, int32_t& x, int32_t& y)
{
    const auto& gateways = prefab.GetGateways();
    if (gateway < 0 || gateway >= gateways.Count())
        return false;
    const CLevelNodeRoom::Gateway& cells = gateways.GetAt(gateway);
    if (position < 0 || position >= cells.Count())
        return false;
    const CLevelNodeRoom::SGatewayCell& cell = cells.GetAt(position);
    // The half-size shift must match the one in Build, or gateways would drift from the room
    // cells. Width 5 maps columns 0..4 to -2..2; width 4 maps 0..3 to -2..1, so an even size has
    // no exact centre.
    return RotateOffset(angle, originX, originY, cell.m_iX - (prefab.GetWidth() >> 1),
                        cell.m_iY - (prefab.GetHeight() >> 1), x, y);
}

void CRoomFootprint::Build(const CLevelNodeRoom* prefab)
{
    m_aCells.RemoveAll();
    if (!prefab)
        return;
    const int32_t w = prefab->GetWidth();
    const int32_t h = prefab->GetHeight();
    if (const uint8_t* bytes = prefab->GetGroundData())
    {
        for (int32_t i = 0; i < h; ++i)
        {
            for (int32_t j = 0; j < w; ++j)
            {
                const uint8_t v = bytes[i * w + j];
                // Door bytes are skipped because doors are added from the gateway list below,
                // which also knows their gateway number. One set door bit is enough: 0x05 is
                // skipped although it has the wall bit too.
                if (v != 0 && (v & kDoor) == 0)
                    m_aCells.Add({j - (w >> 1), i - (h >> 1), 0, v});
            }
        }
    }
    const auto& gateways = prefab->GetGateways();
    // The descending order shows in CheckCells, which settles on the gateway of the first door
    // cell it finds touching open ground.
    for (int g = gateways.Count() - 1; g >= 0; --g)
    {
        const CLevelNodeRoom::Gateway& cells = gateways.GetAt(g);
        // Gateways may hold further positions, such as the position 7 used for the exit line; just
        // the first three become footprint cells.
        for (int k = 0; k < kDoorCells && k < cells.Count(); ++k)
            m_aCells.Add({cells.GetAt(k).m_iX - (w >> 1), cells.GetAt(k).m_iY - (h >> 1), g + 1, kDoor});
    }
}

bool CRoomFootprint::CheckCells(const CNavMap& grid, int32_t originX, int32_t originY, int32_t angle) const
{
    int counted = 0;
    int32_t countedGateway = -1;
    Common::TArray<CNavCell*> neighbours;
    for (const CRoomCell& cell : m_aCells)
    {
        int32_t x = 0;
        int32_t y = 0;
        // The inside test has to come before the direct array access below, which does no
        // clamping. One cell outside rejects the whole placement.
        if (!RotateOffset(angle, originX, originY, cell.m_iX, cell.m_iY, x, y) || !grid.IsInside(x, y))
            return false;
        const CNavCell& g = grid.GetCells()[x + y * grid.GetWidth()];
        if (g.HasFlags(HallDigMask))
            return false;
        if (g.HasFlags(Wall | TrapWall) && (cell.m_uKind & kAnyWall) == 0)
            return false;
        // Once three door cells are counted the neighbour search stops, but the loop goes on,
        // since the remaining cells must still pass the tests above.
        if (!cell.IsDoor() || counted >= kDoorCells)
            continue;
        neighbours.RemoveAll();
        grid.GetNeighbours4(neighbours, x, y);
        for (const CNavCell* n : neighbours)
        {
            if (!n->HasFlags(HallDigMask))
                continue;
            // The first touching door cell fixes the gateway; touching cells of other gateways
            // then add nothing.
            if (countedGateway < 0)
                countedGateway = cell.m_iGateway;
            if (cell.m_iGateway == countedGateway)
                ++counted;
            // One open neighbour is enough, so a door cell with two of them still counts once.
            break;
        }
    }
    // An empty footprint, or a prefab without gateways, ends with a count of 0 and is refused.
    return counted == kDoorCells;
}

void CRoomFootprint::MarkPreview(CNavMap& grid, int32_t originX, int32_t originY, int32_t angle,
                                 uint16_t flag) const
{
    const uint16_t other = flag == BuildRoomRed ? uint16_t(BuildRoomGreen) : uint16_t(BuildRoomRed);
    for (const CRoomCell& cell : m_aCells)
    {
        int32_t x = 0;
        int32_t y = 0;
        if ((cell.m_uKind & kAnyWall) != 0 ||
            !RotateOffset(angle, originX, originY, cell.m_iX, cell.m_iY, x, y) || !grid.IsInside(x, y))
            continue;
        // Clearing first leaves a cell with one colour when the preview changes from red to green
        // or back.
        grid.ClearCellFlags(other, x, y);
        grid.SetCellFlags(x, y, flag);
    }
}
} // namespace Gnar

namespace Gnar
{
namespace
{
using SExitLine = CRoomFootprint::SExitLine;

// The line lies one cell past p7, across the direction from p1 to p7, centred on p7. For p1 (10,
// 5) and p7 (12, 5) it covers (13, 3) to (13, 7) with values 0, 7, 7, 7, 3. It runs towards
// growing coordinates on every side, so the values are listed in that order. If both coordinates
// differ, x decides.
bool ExitLineOf(int32_t p1x, int32_t p1y, int32_t p7x, int32_t p7y, SExitLine& line)
{
    if (p7x > p1x)
        line = {p7x + 1, p7y - 2, 0, 1, {0, 7, 7, 7, 3}};
    else if (p7x < p1x)
        line = {p7x - 1, p7y - 2, 0, 1, {1, 5, 5, 5, 2}};
    else if (p7y > p1y)
        line = {p7x - 2, p7y + 1, 1, 0, {0, 4, 4, 4, 1}};
    else if (p7y < p1y)
        line = {p7x - 2, p7y - 1, 1, 0, {3, 6, 6, 6, 2}};
    else
        return false;
    return true;
}

// The value v of an exit cell in the ExitRoomCellValue bits.
uint16_t ExitBits(uint32_t value)
{
    // The largest value, 7, becomes 0x3800 and still fits 16 bits. Value 0 adds no bits, so the
    // enable flag is what shows such a cell as marked.
    return uint16_t(ExitRoomCellEnable | (value << 11));
}

CNavCell* CellInside(const CNavMap& grid, int32_t x, int32_t y)
{
    if (!grid.IsInside(x, y))
    {
        Common::ShowAssert("index out of range.");
        return nullptr;
    }
    return &grid.GetCells()[x + y * grid.GetWidth()];
}
} // namespace

// The exit line of gateway g of a placed prefab; false when the gateway has no such line.
bool CRoomFootprint::GatewayExitLine(const CLevelNodeRoom& prefab, int gateway, int32_t angle,
                                     int32_t originX, int32_t originY, SExitLine& line)
{
    int32_t p1x = 0, p1y = 0, p7x = 0, p7y = 0;
    // The short circuit matters: ExitLineOf runs after both positions have been filled in. A
    // gateway with fewer than eight positions fails at the second call.
    return GatewayPosition(prefab, gateway, 1, angle, originX, originY, p1x, p1y) &&
           GatewayPosition(prefab, gateway, 7, angle, originX, originY, p7x, p7y) &&
           ExitLineOf(p1x, p1y, p7x, p7y, line);
}

bool CRoomFootprint::GatewaysOnGrid(const CNavMap& grid, const CLevelNodeRoom& prefab, int32_t originX,
                                    int32_t originY, int32_t angle)
{
    const auto& gateways = prefab.GetGateways();
    for (int g = 0; g < gateways.Count(); ++g)
    {
        for (int k = 0; k < gateways.GetAt(g).Count(); ++k)
        {
            int32_t x = 0;
            int32_t y = 0;
            if (!GatewayPosition(prefab, g, k, angle, originX, originY, x, y) || !grid.IsInside(x, y))
                return false;
        }
        SExitLine line;
        // A gateway without an exit line is no failure here, as MarkExits skips it in the same
        // way.
        if (!GatewayExitLine(prefab, g, angle, originX, originY, line))
            continue;
        for (int i = 0; i < SExitLine::kCells; ++i)
            if (!grid.IsInside(line.m_iX + i * line.m_iDx, line.m_iY + i * line.m_iDy))
                return false;
    }
    return true;
}

void CRoomFootprint::MarkCells(CNavMap& grid, int32_t originX, int32_t originY, int32_t angle,
                               Common::TArray<CNavCell*>* roomCells, Common::TArray<CNavCell*>* lacking) const
{
    for (const CRoomCell& cell : m_aCells)
    {
        int32_t x = 0;
        int32_t y = 0;
        // A bad angle fails alike for every cell, so leaving at the first one loses nothing.
        if (!RotateOffset(angle, originX, originY, cell.m_iX, cell.m_iY, x, y))
            return;
        // Cells beyond the edge are pulled onto it rather than skipped as in MarkPreview, so an
        // unchecked placement would put marks on border cells.
        CNavCell* g = grid.GetCellClamped(x, y);
        if (!g)
            return;
        if (lacking && g->m_uTileType == 255 && (cell.m_uKind & (kDoor | kUnvalidated)) == 0)
            lacking->Add(g);
        // Wall bits win over the later branches: kind 0x14 sets Wall and is not listed, despite
        // its 0x10 bit.
        if ((cell.m_uKind & kAnyWall) != 0)
        {
            if (roomCells && (cell.m_uKind & kListedWall) != 0)
                roomCells->Add(g);
            grid.SetCellFlags(g->m_iX, g->m_iY, Wall);
        }
        else if ((cell.m_uKind & kUnvalidated) != 0)
        {
            if (roomCells)
                roomCells->Add(g);
        }
        else if (!cell.IsDoor() && !g->IsNavigable())
        {
            grid.SetCellFlags(g->m_iX, g->m_iY, BuildRoomValidated);
            if (roomCells)
                roomCells->Add(g);
        }
    }
}

void CRoomFootprint::MarkExits(CNavMap& grid, const CLevelNodeRoom& prefab, int32_t originX, int32_t originY,
                               int32_t angle, Common::TArray<CExitCell>& exits,
                               Common::TArray<CNavCell*>& roomCells)
{
    const auto& gateways = prefab.GetGateways();
    for (int g = 0; g < gateways.Count(); ++g)
    {
        for (int k = 0; k < gateways.GetAt(g).Count(); ++k)
        {
            int32_t x = 0;
            int32_t y = 0;
            if (!GatewayPosition(prefab, g, k, angle, originX, originY, x, y))
                continue;
            const CNavCell* cell = CellInside(grid, x, y);
            const int32_t listed = cell ? roomCells.Find(const_cast<CNavCell*>(cell)) : -1;
            // RemoveSwap does not keep the order of the list, so nothing may rely on roomCells
            // staying in footprint order after this.
            if (listed >= 0)
                roomCells.RemoveSwap(listed);
        }
        SExitLine line;
        if (!GatewayExitLine(prefab, g, angle, originX, originY, line))
            continue;
        for (int i = 0; i < SExitLine::kCells; ++i)
        {
            CNavCell* cell = CellInside(grid, line.m_iX + i * line.m_iDx, line.m_iY + i * line.m_iDy);
            // Ground that is already open needs no digging, so it gets no marks and joins neither
            // list.
            if (!cell || cell->IsNavigable())
                continue;
            const uint16_t bits = ExitBits(line.m_auValues[i]);
            grid.SetCellFlags(cell->m_iX, cell->m_iY, bits);
            exits.Add({cell, bits});
            roomCells.Add(cell);
        }
    }
}

bool CRoomFootprint::FindVestibule(const CNavMap& grid, const CLevelNodeRoom& prefab, int gateway,
                                   int32_t originX, int32_t originY, int32_t angle, CNavCell*& start,
                                   CNavCell*& end, int32_t& dx, int32_t& dy)
{
    int32_t x = 0;
    int32_t y = 0;
    if (!GatewayPosition(prefab, gateway, 1, angle, originX, originY, x, y))
        return false;
    CNavCell* middle = CellInside(grid, x, y);
    if (!middle || middle->IsNavigable())
        return false;
    Common::TArray<CNavCell*> neighbours;
    grid.GetNeighbours4(neighbours, *middle);
    const CNavCell* open = nullptr;
    for (const CNavCell* n : neighbours)
    {
        if (n->HasFlags(HallDigMask))
        {
            open = n;
            break;
        }
    }
    if (!open)
        return false;
    // A unit step pointing from the open neighbour through the door. With the middle at (10, 5)
    // and open ground at (9, 5) it is (1, 0); if (14, 5) is the next open cell, the hall runs from
    // (10, 5) to (13, 5). These outputs are written even when the walk below fails.
    dx = middle->m_iX - open->m_iX;
    dy = middle->m_iY - open->m_iY;
    CNavCell* f = middle;
    for (int32_t steps = 0; !f->HasFlags(HallDigMask); ++steps)
    {
        CNavCell* next = grid.GetCellClamped(f->m_iX + dx, f->m_iY + dy);
        // Clamping returns the same cell at the grid's edge, which is how the walk notices it has
        // run out of rock. The step limit bounds the loop as well.
        if (next == f || steps > grid.GetWidth() + grid.GetHeight())
            return false;
        f = next;
    }
    // The loop never ran: the middle cell is not navigable but is already ordered, so no further
    // hall is wanted.
    if (f == middle)
        return false;
    start = middle;
    // One step back from the open cell. When the cell right behind the door is open, end equals
    // start and the hall is one cell long.
    end = grid.GetCellClamped(f->m_iX - dx, f->m_iY - dy);
    return true;
}
} // namespace Gnar
