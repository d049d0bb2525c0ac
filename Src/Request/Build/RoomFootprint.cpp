// CRoomFootprint: building a prefab's footprint, turning offsets onto the grid, the placement
// rules and the preview colours.
#include "Src/Request/Build/RoomFootprint.h"

#include "Common/Assert.h"
#include "Src/Level/LevelNodeRoom.h"
#include "Src/Navigation/NavMap.h"

namespace Gnar
{
namespace
{
constexpr int32_t kCandidateOffsets[CRoomFootprint::kCandidates][2] = {
    {0, 0},  {1, 0},   {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {1, -1},
    {-1, 1}, {-1, -1}, {2, 0}, {0, 2},  {-2, 0}, {0, -2}};
} // namespace

CNavCell* CRoomFootprint::PlacementCandidate(const CNavMap& grid, int32_t x, int32_t y, int i)
{
    if (i < 0 || i >= kCandidates)
        return nullptr;
    return grid.GetCellClamped(x + kCandidateOffsets[i][0], y + kCandidateOffsets[i][1]);
}

bool CRoomFootprint::RotateOffset(int32_t angle, int32_t originX, int32_t originY, int32_t dx, int32_t dy,
                                  int32_t& x, int32_t& y)
{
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
                if (v != 0 && (v & kDoor) == 0)
                    m_aCells.Add({j - (w >> 1), i - (h >> 1), 0, v});
            }
        }
    }
    const auto& gateways = prefab->GetGateways();
    for (int g = gateways.Count() - 1; g >= 0; --g)
    {
        const CLevelNodeRoom::Gateway& cells = gateways.GetAt(g);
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
        if (!RotateOffset(angle, originX, originY, cell.m_iX, cell.m_iY, x, y) || !grid.IsInside(x, y))
            return false;
        const CNavCell& g = grid.GetCells()[x + y * grid.GetWidth()];
        if (g.HasFlags(HallDigMask))
            return false;
        if (g.HasFlags(Wall | TrapWall) && (cell.m_uKind & kAnyWall) == 0)
            return false;
        if (!cell.IsDoor() || counted >= kDoorCells)
            continue;
        neighbours.RemoveAll();
        grid.GetNeighbours4(neighbours, x, y);
        for (const CNavCell* n : neighbours)
        {
            if (!n->HasFlags(HallDigMask))
                continue;
            if (countedGateway < 0)
                countedGateway = cell.m_iGateway;
            if (cell.m_iGateway == countedGateway)
                ++counted;
            break;
        }
    }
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
        grid.ClearCellFlags(other, x, y);
        grid.SetCellFlags(x, y, flag);
    }
}
} // namespace Gnar
