// CNavMap: creation, lookups, flags, wall distances, the overlay, zones and range walks,
// lines of attack and the save format.
#include "Src/Navigation/NavMap.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Common/Assert.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Navigation/CellDistance.h"
#include "Src/Navigation/LockstepStep.h"
#include "Src/Navigation/NavZone.h"
#include "Src/Navigation/NavigationWorld.h"
#include "Src/SaveManager/SaveManager.h"

namespace Gnar
{
namespace
{
// Runs a dungeon's grid: cells in one row-major array, so the index x + y * width serves
// throughout, zones owned through plain pointers, and an overlay of one pixel per cell. Setting or
// clearing flags does not refresh the wall distances or the overlay; UpdateWallDistance and
// PaintOverlay have to follow where they matter. Range queries walk from zone to zone and mark
// visited ones with a stamp raised per query. Serialize handles sides, zones and cells in that
// order, and after reading it works out the wall distances again.
constexpr uint8_t kMaxWallDistance = 5;

// Overlay pixels, A8R8G8B8.
constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}
// The only pixel with full alpha; the others carry alpha 0 and differ in colour alone, the hall
// blue being 0x000000C4.
constexpr uint32_t kPixelNoCells = Argb(255, 0, 0, 0);
constexpr uint32_t kPixelRed = Argb(0, 200, 0, 0);
constexpr uint32_t kPixelGreen = Argb(0, 0, 148, 0);
constexpr uint32_t kPixelHall = Argb(0, 0, 0, 196);
constexpr uint32_t kPixelRestriction = Argb(0, 225, 207, 0);

} // namespace

CNavMap::CNavMap() = default;

CNavMap::~CNavMap()
{
    Release();
}

void CNavMap::Create(uint16_t width, uint16_t height)
{
    m_iWidth = width;
    m_iHeight = height;
    // Fresh cells have no flags and zone 0. Assigning the new array frees an earlier one, so cell
    // pointers taken before Create are stale after it.
    m_pCells = std::make_unique<CNavCell[]>(size_t(width) * size_t(height));
    for (int32_t y = 0; y < m_iHeight; ++y)
    {
        for (int32_t x = 0; x < m_iWidth; ++x)
        {
            CNavCell& cell = m_pCells[x + y * m_iWidth];
            cell.m_iX = int16_t(x);
            cell.m_iY = int16_t(y);
        }
    }
    // Zones already present are kept, because Serialize reads them before it calls Create.
    // Otherwise zone 0 is made here, since new cells name it.
    if (m_aZones.IsEmpty())
        AddZone();
    // Needs the coordinates and flags in place. With no flag set there is no border, and the cells
    // get distance 5.
    UpdateWallDistance(0, m_iWidth, 0, m_iHeight);
    CreateOverlay();
}

// The zone list holds plain pointers, so each zone is deleted before the list is cleared. The
// sides keep their values; Serialize sets them to 0 itself.
void CNavMap::Release()
{
    m_pCells.reset(); // the cells free their trap lists
    for (CNavZone* zone : m_aZones)
        delete zone;
    m_aZones.Clear();
    m_aDugMarks.Clear();
}

void CNavMap::SetTransform(const Common::Quaternion& orientation, const Common::Vector3& origin)
{
    m_orientation = orientation;
    m_origin = origin;
}

// Callers such as HasLineOfAttack use the null result as their range check, so a bad index also
// raises the assert there.
CNavCell* CNavMap::GetCell(int32_t index) const
{
    if (!m_pCells || index < 0 || index >= m_iWidth * m_iHeight)
    {
        Common::ShowAssert("index out of range");
        return nullptr;
    }
    return &m_pCells[index];
}

CNavCell* CNavMap::GetCellAt(int32_t x, int32_t y) const
{
    if (!IsInside(x, y))
    {
        Common::ShowAssert("index out of range.");
        return nullptr;
    }
    return &m_pCells[x + y * m_iWidth];
}

// Pulls outside coordinates to the nearest edge: on a grid 64 wide, x = 70 becomes 63 and x = -3
// becomes 0. Null means only that there are no cells.
CNavCell* CNavMap::GetCellClamped(int32_t x, int32_t y) const
{
    if (!m_pCells || m_iWidth <= 0 || m_iHeight <= 0)
        return nullptr;
    x = std::clamp(x, 0, m_iWidth - 1);
    y = std::clamp(y, 0, m_iHeight - 1);
    return &m_pCells[x + y * m_iWidth];
}

CNavCell* CNavMap::PositionToCell(const Common::FixedVector3& position) const
{
    if (!m_pCells)
        return nullptr;
    const Common::Vector3 world = position.ToVector3();
    // Undoes the grid's transform in reverse order, the origin first and then the rotation, so
    // that the axes line up with columns and rows.
    const Common::Vector3 local = m_orientation.Inverse().RotateVector(world.Minus(m_origin));
    // The shift rounds down, so a point just left of the grid lands in column -1 and is rejected.
    // A division would round it to 0 and take it for the first column.
    const int64_t column = Common::FixedVector3::FromWorld(local.x) >> 26;
    const int64_t row = Common::FixedVector3::FromWorld(local.y) >> 26;
    if (column < 0 || row < 0 || column >= m_iWidth || row >= m_iHeight)
        return nullptr;
    return &m_pCells[column + row * m_iWidth];
}

Common::FixedVector3 CNavMap::CellToPosition(int32_t x, int32_t y) const
{
    return Common::CellCentreToPosition(x, y, m_orientation, m_origin);
}

// Appends to the list without clearing it and leaves out the centre. The square is clipped at the
// edges: radius 1 at (0,0) gives (0,1), (1,0) and (1,1), column by column.
void CNavMap::GetCellsInSquare(int32_t radius, Common::TArray<CNavCell*>& list, int32_t x, int32_t y) const
{
    if (!m_pCells)
        return;
    const int32_t i0 = std::max(x - radius, 0);
    const int32_t i1 = std::min(x + radius, m_iWidth - 1);
    const int32_t j0 = std::max(y - radius, 0);
    const int32_t j1 = std::min(y + radius, m_iHeight - 1);
    for (int32_t i = i0; i <= i1; ++i)
        for (int32_t j = j0; j <= j1; ++j)
            if (i != x || j != y)
                list.Add(&m_pCells[i + j * m_iWidth]);
}

// Appends left, right, upper and lower neighbour in this fixed order, skipping places outside the
// grid; an edge cell yields three, a corner two.
void CNavMap::GetNeighbours4(Common::TArray<CNavCell*>& list, int32_t x, int32_t y) const
{
    static constexpr int32_t kOffsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& offset : kOffsets)
        if (IsInside(x + offset[0], y + offset[1]))
            list.Add(&m_pCells[(x + offset[0]) + (y + offset[1]) * m_iWidth]);
}

void CNavMap::GetAvailableCellsDiag(int32_t x, int32_t y, Common::TArray<CNavCell*>& list) const
{
    const CNavCell* cell = GetCellAt(x, y);
    if (!cell || !cell->IsNavigable())
        return;
    // A cell next to a wall is replaced by a walkable neighbour at distance 2 or more, and the
    // diagonals are taken around that one. With no such neighbour the list gains nothing.
    if (cell->m_uWallDistance < 2)
    {
        Common::TArray<CNavCell*> around;
        GetCellsInSquare(1, around, x, y);
        const CNavCell* roomier = nullptr;
        // There is no break, so the last match wins: the one with the highest x, then the highest
        // y. Changing the order of GetCellsInSquare would change the choice.
        for (const CNavCell* candidate : around)
            if (candidate->IsNavigable() && candidate->m_uWallDistance >= 2)
                roomier = candidate;
        if (!roomier)
            return;
        cell = roomier;
    }
    static constexpr int32_t kDiagonals[4][2] = {{1, -1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (const auto& offset : kDiagonals)
    {
        const int32_t cx = cell->m_iX + offset[0];
        const int32_t cy = cell->m_iY + offset[1];
        if (cx <= 0 || cy <= 0 || cx >= m_iWidth || cy >= m_iHeight)
            continue;
        CNavCell& diagonal = m_pCells[cx + cy * m_iWidth];
        if (diagonal.IsNavigable())
            list.Add(&diagonal);
    }
}

void CNavMap::SetCellFlags(int32_t x, int32_t y, uint16_t bits)
{
    // Calls made while a save loads are ignored, so the flags read from it stand.
    if (!IsInside(x, y) || CSaveManager::IsLoadingNow())
        return;
    CNavCell& cell = m_pCells[x + y * m_iWidth];
    cell.m_uFlags = uint16_t(cell.m_uFlags | bits);
    // GetOverlayColour shows the red and green room marks only while this step is the current one.
    cell.m_iMarkStep = GetLockstepStep();
}

void CNavMap::ClearCellFlags(uint16_t bits, int32_t x, int32_t y)
{
    if (!IsInside(x, y) || CSaveManager::IsLoadingNow())
        return;
    CNavCell& cell = m_pCells[x + y * m_iWidth];
    cell.m_uFlags = uint16_t(cell.m_uFlags & ~bits);
}

void CNavMap::MarkDigged(int32_t x, int32_t y)
{
    if (!IsInside(x, y))
        return;
    const int32_t index = x + y * m_iWidth;
    CNavCell& cell = m_pCells[index];
    cell.m_uFlags = uint16_t(cell.m_uFlags | Digged);
    // A cell has at most one mark, and digging it again adds a full period to what is left. With
    // half a period remaining it ends up with one and a half. SerializeDugMarks relies on this
    // when it bounds the count by the number of cells.
    for (SDugMark& mark : m_aDugMarks)
    {
        if (mark.m_iCell == index)
        {
            mark.m_fTimeLeft += kDugMarkTime;
            return;
        }
    }
    m_aDugMarks.Add(SDugMark{index, kDugMarkTime});
}

void CNavMap::SerializeDugMarks(ZorRenderer::Serializer& s)
{
    int32_t count = m_aDugMarks.Count();
    s.SerializeInteger(&count);
    if (!s.IsReading())
    {
        for (SDugMark& mark : m_aDugMarks)
        {
            s.SerializeInteger(&mark.m_iCell);
            s.SerializeFloat(&mark.m_fTimeLeft);
        }
        return;
    }
    if (s.HasFailed())
        return;
    // One mark is saved as a cell index and a float, 8 bytes together. The count is tested before
    // the old marks are dropped and before any memory is taken for new ones.
    if (count < 0 || count > GetCellCount() || !s.GetManager().CheckCount(count, 8, sizeof(SDugMark)))
    {
        s.Fail("a dug mark count beyond the grid's cells");
        return;
    }
    m_aDugMarks.Clear();
    for (int32_t i = 0; i < count && !s.HasFailed(); ++i)
    {
        SDugMark mark;
        s.SerializeInteger(&mark.m_iCell);
        s.SerializeFloat(&mark.m_fTimeLeft);
        if (s.HasFailed())
            break;
        // The negated comparison also catches NaN. Infinity passes it and needs its own test, as
        // such a mark would never run out.
        if (mark.m_iCell < 0 || mark.m_iCell >= GetCellCount() || !(mark.m_fTimeLeft > 0.0f) ||
            !std::isfinite(mark.m_fTimeLeft))
        {
            s.Fail("a dug mark off the grid or out of its time");
            break;
        }
        m_aDugMarks.Add(mark);
    }
    // Reading is all or nothing: marks added before the failure go too.
    if (s.HasFailed())
        m_aDugMarks.Clear();
}

void CNavMap::UpdateDiggedMarks(float frameMs)
{
    // The time is taken off in a pass of its own, so that marks moved by the removal below are not
    // charged twice or missed.
    for (SDugMark& mark : m_aDugMarks)
        mark.m_fTimeLeft -= frameMs;
    bool removed = false;
    for (int32_t i = 0; i < m_aDugMarks.Count();)
    {
        if (m_aDugMarks[i].m_fTimeLeft > 0.0f)
        {
            ++i;
            continue;
        }
        const int32_t index = m_aDugMarks[i].m_iCell;
        // Turns the index back into column and row: on a grid 64 wide, 130 is column 2 of row 2.
        // The test keeps a width of 0 out of the division.
        if (m_iWidth > 0)
            ClearCellFlags(Digged, index % m_iWidth, index / m_iWidth);
        m_aDugMarks.RemoveSwap(i); // the last mark moves here and is examined next
        removed = true;
    }
    // Paints once for the whole batch, however many marks ran out.
    if (removed)
        PaintOverlay();
}

// Gives only 1 or 5, from flags and tile type alone, so the order in which cells are visited does
// not matter. Both sides of a border between open and closed get 1. Places outside the grid are
// skipped, so the grid's edge is no border by itself.
uint8_t CNavMap::FirstWallDistance(int32_t x, int32_t y) const
{
    const CNavCell& cell = m_pCells[x + y * m_iWidth];
    const bool open = cell.IsOpen();
    // A closed wall cell of this tile type counts as a border whatever its neighbours are, as long
    // as one lies inside the grid.
    const bool borderWall = !open && cell.m_uTileType == CNavCell::kWallTileType && cell.HasFlags(Wall);
    for (int32_t ny = y - 1; ny <= y + 1; ++ny)
    {
        for (int32_t nx = x - 1; nx <= x + 1; ++nx)
        {
            if ((nx == x && ny == y) || !IsInside(nx, ny))
                continue;
            if (borderWall || IsOpenAt(nx, ny) != open)
                return 1;
        }
    }
    return kMaxWallDistance;
}

// One more than the lowest neighbour, diagonals included, but never above the cell's own value or
// 5. A cell at 5 beside one at 1 becomes 2.
uint8_t CNavMap::RelaxedWallDistance(int32_t x, int32_t y) const
{
    int32_t distance = m_pCells[x + y * m_iWidth].m_uWallDistance;
    for (int32_t ny = y - 1; ny <= y + 1; ++ny)
    {
        for (int32_t nx = x - 1; nx <= x + 1; ++nx)
        {
            if ((nx == x && ny == y) || !IsInside(nx, ny))
                continue;
            distance = std::min(distance, m_pCells[nx + ny * m_iWidth].m_uWallDistance + 1);
        }
    }
    return uint8_t(std::min(distance, int32_t(kMaxWallDistance)));
}

void CNavMap::UpdateWallDistance(int32_t x0, int32_t x1, int32_t y0, int32_t y1)
{
    if (!m_pCells)
        return;
    // x1 and y1 are exclusive. Cells just outside the rectangle are read as neighbours but keep
    // their values, so a caller that changed flags has to pass a margin around them.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, m_iWidth);
    y1 = std::min(y1, m_iHeight);
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            m_pCells[x + y * m_iWidth].m_uWallDistance = FirstWallDistance(x, y);
    // Values change in place: a cell profits from a neighbour updated earlier in the pass.
    for (uint8_t level = 1; level <= 3; ++level)
    {
        for (int32_t y = y0; y < y1; ++y)
        {
            for (int32_t x = x0; x < x1; ++x)
            {
                CNavCell& cell = m_pCells[x + y * m_iWidth];
                if (cell.m_uWallDistance > level)
                    cell.m_uWallDistance = RelaxedWallDistance(x, y);
            }
        }
    }
}

// Marks a band three cells wide along a column, or along the row of a when the columns differ.
// From (2,5) to (6,5) it covers columns 2 to 6 and rows 4 to 6, 15 cells.
void CNavMap::SetBuildRestrictionLine(int32_t a, int32_t b)
{
    if (!GetCell(a) || !GetCell(b))
        return;
    const int32_t ax = a % m_iWidth, ay = a / m_iWidth;
    const int32_t bx = b % m_iWidth, by = b / m_iWidth;
    auto mark = [this](int32_t x, int32_t y)
    {
        // The band may stick out over the grid's edge, where it is cut off. The flag is set
        // directly, so the mark step stays as it was.
        if (IsInside(x, y))
            m_pCells[x + y * m_iWidth].m_uFlags |= BuildRestriction;
    };
    if (ax == bx)
    {
        for (int32_t y = std::min(ay, by); y <= std::max(ay, by); ++y)
            for (int32_t dx = -1; dx <= 1; ++dx)
                mark(ax + dx, y);
        return;
    }
    for (int32_t x = std::min(ax, bx); x <= std::max(ax, bx); ++x)
        for (int32_t dy = -1; dy <= 1; ++dy)
            mark(x, ay + dy);
}

void CNavMap::ResetOverlay(uint32_t pixel)
{
    for (uint32_t& value : m_aOverlay)
        value = pixel;
    // Each rewrite of the pixels, here and in PaintOverlay, raises the revision, which lets a
    // reader notice the change without comparing pixels.
    ++m_uOverlayRevision;
}

void CNavMap::CreateOverlay()
{
    m_aOverlay.Clear();
    const int32_t count = m_iWidth * m_iHeight;
    // One pixel per cell in the cells' own order, which PaintOverlay relies on when it uses one
    // index for both.
    m_aOverlay.Reserve(count);
    for (int32_t i = 0; i < count; ++i)
        m_aOverlay.Add(0u);
    ClearOverlay();
}

void CNavMap::ClearOverlay()
{
    ResetOverlay(0u);
    m_bOverlayShown = false;
}

uint32_t CNavMap::GetOverlayColour(const CNavCell& cell, int32_t currentStep) const
{
    // Room marks fade by themselves: once the step counter moves on, the next paint no longer
    // shows them, though the flags stay set. Hall and restriction colours do not depend on the
    // step.
    const bool fresh = cell.m_iMarkStep == currentStep;
    if (cell.HasFlags(BuildRoomRed) && fresh)
        return kPixelRed;
    if (cell.HasFlags(BuildRoomGreen) && fresh)
        return kPixelGreen;
    // The order of the tests decides between flags: red hides green, and both hide the hall. A
    // vestibule cell returns 0 here and so never gets the restriction colour.
    if (cell.HasFlags(BuildHallValidated) && !cell.IsNavigable())
        return cell.HasFlags(Vestibule) ? 0u : kPixelHall;
    if (cell.HasFlags(BuildRestriction) && !cell.IsNavigable())
        return kPixelRestriction;
    return 0u;
}

void CNavMap::PaintOverlay()
{
    // A hidden overlay is not brought up to date, so it has to be painted again after it is shown.
    if (!m_bOverlayShown)
        return;
    if (!m_pCells)
    {
        ResetOverlay(kPixelNoCells);
        return;
    }
    const int32_t step = GetLockstepStep();
    const int32_t count = std::min(m_aOverlay.Count(), m_iWidth * m_iHeight);
    for (int32_t i = 0; i < count; ++i)
        m_aOverlay[i] = GetOverlayColour(m_pCells[i], step);
    ++m_uOverlayRevision;
}

// The index is the zone's place in the list. Cells and neighbour lists name zones by it, so zones
// must not be reordered or taken out singly.
int16_t CNavMap::AddZone()
{
    const int16_t index = int16_t(m_aZones.Count());
    m_aZones.Add(new CNavZone(index));
    return index;
}

CNavZone* CNavMap::GetZone(int32_t index) const
{
    return m_aZones[index];
}

void CNavMap::SetCellZone(CNavCell& cell, int16_t zone)
{
    cell.m_iZone = zone;
    CNavZone* own = GetZone(zone);
    if (!own)
        return;
    const int32_t x = cell.m_iX, y = cell.m_iY;
    // The left and upper neighbours only count from column and row 2 on.
    const bool taken[4] = {x > 1, y > 1, x + 1 < m_iWidth, y + 1 < m_iHeight};
    const int32_t offsets[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    for (int i = 0; i < 4; ++i)
    {
        if (!taken[i] || !IsInside(x + offsets[i][0], y + offsets[i][1]))
            continue;
        const int16_t other = m_pCells[(x + offsets[i][0]) + (y + offsets[i][1]) * m_iWidth].m_iZone;
        // Zone 0 stands for no zone, so cells carrying it link nothing. For other pairs the link
        // is entered on both sides, which lets a range walk cross the border either way.
        if (other == 0 || other == zone)
            continue;
        CNavZone* neighbour = GetZone(other);
        if (!neighbour)
            continue;
        own->AddNeighbour(other);
        neighbour->AddNeighbour(zone);
    }
}

void CNavMap::CollectInZoneRange(const CNavCell& origin, CNavZone& zone, float range, float centreDistance,
                                 Common::TArray<CActorCharacter*>& list, bool openOnly)
{
    // Depth first, as a recursion would walk it, on a stack of its own: a zone is entered
    // through the first path that reaches it.
    struct SFrame
    {
        CNavZone* zone;
        int32_t next;
        bool spreads;
    };
    std::vector<SFrame> stack;
    auto enter = [&](CNavZone& entered, float distance)
    {
        // Characters are gathered on entry even when the zone does not spread. With range 500, a
        // zone whose centre is 600 away is still searched, but its neighbours are not followed
        // from it.
        entered.CollectCharacters(origin, range, list);
        entered.m_iVisitStamp = m_iVisitStamp;
        stack.push_back(SFrame{&entered, 0, distance < range});
    };
    enter(zone, centreDistance);
    while (!stack.empty())
    {
        SFrame& frame = stack.back();
        if (!frame.spreads || frame.next >= frame.zone->m_aNeighbours.Count())
        {
            stack.pop_back();
            continue;
        }
        // The position moves on before enter runs, because push_back may move the stack's memory
        // and leave frame dangling.
        CNavZone* next = GetZone(frame.zone->m_aNeighbours[frame.next++]);
        // With openOnly a closed zone stops the walk. The zone the walk starts from is not tested
        // for this.
        if (!next || next->m_iVisitStamp == m_iVisitStamp || (openOnly && !next->m_bOpen))
            continue;
        next->m_iVisitStamp = m_iVisitStamp;
        const int32_t centre = next->m_iCentreCell;
        // A zone without a valid centre cell counts as exactly range away, so it is searched but
        // does not spread.
        const float distance =
            GetCell(centre) ? GetCellDistance(origin.m_iX, origin.m_iY, centre % m_iWidth, centre / m_iWidth)
                            : range;
        enter(*next, distance);
    }
}

void CNavMap::GetCharactersInRangeOf(const CActorCharacter* character, float range,
                                     Common::TArray<CActorCharacter*>& list)
{
    INavigationWorld* world = GetNavigationWorld();
    if (!world || !character)
        return;
    const CNavCell* cell = world->GetCharacterCell(character);
    CNavZone* zone = GetZone(world->GetCharacterZone(character));
    if (!cell || !zone)
        return;
    // A new stamp makes all zones count as unvisited without resetting them. It has to rise once
    // before each walk, or zones from the last query would be skipped.
    ++m_iVisitStamp;
    CollectInZoneRange(*cell, *zone, range, 0.0f, list, true);
}

void CNavMap::GetCharactersInRange(const CNavCell& cell, float range, Common::TArray<CActorCharacter*>& list,
                                   bool openOnly)
{
    // Starts from the cell's own zone, where GetCharactersInRangeOf asks the world for the
    // character's zone.
    CNavZone* zone = GetZone(cell.m_iZone);
    if (!zone)
        return;
    ++m_iVisitStamp;
    CollectInZoneRange(cell, *zone, range, 0.0f, list, openOnly);
}

void CNavMap::GetCharactersAlongSegment(const Common::FixedVector3& p0, const Common::FixedVector3& p1,
                                        float width, int32_t dungeonFilter, int32_t teamFilter,
                                        Common::TArray<CActorCharacter*>& list)
{
    INavigationWorld* world = GetNavigationWorld();
    const CNavCell* start = PositionToCell(p0);
    if (!world || !start)
        return;
    const Common::Vector3 from = p0.ToVector3();
    const Common::Vector3 d = p1.ToVector3().Minus(from);
    const float length = d.Length();
    Common::TArray<CActorCharacter*> candidates;
    // Gathers candidates around the start only, so the radius has to cover the segment: length
    // 1000 and width 200 give 1300. Closed zones are included.
    GetCharactersInRange(*start, std::max(length, width) * 1.3f, candidates, false);
    const float lengthSquared = length * length;
    // Leaves before the division below when both ends coincide.
    if (!(lengthSquared > 0.0f))
        return;
    const float halfWidth = width / 2.0f;
    for (CActorCharacter* character : candidates)
    {
        if (dungeonFilter != -1 && world->GetCharacterDungeon(character) != dungeonFilter)
            continue;
        // Drops members of the team that owns the given dungeon; -1 turns the test off, as it does
        // for the dungeon filter.
        if (teamFilter != -1 && world->GetCharacterTeam(character) == world->GetDungeonTeam(teamFilter))
            continue;
        const Common::Vector3 c = world->GetCharacterPosition(character).ToVector3();
        // The place of the character's foot point along the segment, seen from above: 0 at the
        // start, 1 at the end. Those before or beyond the ends are left out, so the band has no
        // round caps.
        const float t = ((c.y - from.y) * d.y + (c.x - from.x) * d.x) / lengthSquared;
        if (!(t >= 0.0f && t <= 1.0f))
            continue;
        // Height counts in full. With width 200, a character 80 aside at z 50 is kept, as 6400 +
        // 2500 is within 10000; at z 70 the sum is 11300 and it is dropped.
        const Common::Vector3 offset(c.x - (from.x + d.x * t), c.y - (from.y + d.y * t), c.z - 0.0f);
        if (halfWidth * halfWidth >= offset.LengthSquared())
            list.Add(character);
    }
}

bool CNavMap::HasLineOfAttack(int32_t a, const CNavMap& grid, int32_t b)
{
    if (!grid.GetCell(a) || !grid.GetCell(b))
        return false;
    const int32_t width = grid.m_iWidth;
    const Common::FixedVector3 pa = grid.CellToPosition(a % width, a / width);
    const Common::FixedVector3 pb = grid.CellToPosition(b % width, b / width);
    const Common::Vector3 d = pb.Subtract(pa).ToVector3();
    const float t = d.Length();
    // Cells at most 100 units apart see each other without any probe.
    if (t - 100.0f <= 0.0f)
        return true;
    const Common::Vector3 u(d.x / t, d.y / t, d.z / t);
    float w = 0.0f;
    for (;;)
    {
        // Probes every 100 units from the centre of a and stops once at most 100 are left. For a
        // distance of 300 it looks at 100 and 200, so b itself may be closed.
        w = std::min(w + 100.0f, t);
        const CNavCell* probe = grid.PositionToCell(Common::AddOffsetToPosition(pa, u.Scale(w)));
        if (!probe || !probe->IsOpen())
            return false;
        if (!(w < t - 100.0f))
            return true;
    }
}

bool CNavMap::CheckReadZones(ZorRenderer::Serializer& s) const
{
    const int32_t count = m_aZones.Count();
    // Allows zone 0 and one zone for each cell. The sides must be set before this runs, and
    // Serialize does so.
    if (count > m_iWidth * m_iHeight + 1)
    {
        s.Fail("more zones than cells");
        return false;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        const CNavZone* zone = m_aZones[i];
        // A zone has to sit at the index it carries, since neighbours and cells find it by that
        // number.
        if (!zone || zone->m_iIndex != i)
        {
            s.Fail("a zone out of its place");
            return false;
        }
        for (const int16_t neighbour : zone->m_aNeighbours)
        {
            if (neighbour < 0 || neighbour >= count)
            {
                s.Fail("a zone neighbour outside the zone list");
                return false;
            }
        }
    }
    return true;
}

// Sets the sides to 0 along with freeing the cells, so that no lookup can index an array that is
// gone.
void CNavMap::UndoRead(void* grid)
{
    CNavMap& map = *static_cast<CNavMap*>(grid);
    map.m_pCells.reset();
    map.m_iWidth = 0;
    map.m_iHeight = 0;
    map.m_aOverlay.Clear();
    map.m_aDugMarks.Clear();
}

void CNavMap::Serialize(ZorRenderer::Serializer s)
{
    const bool reading = s.IsReading();
    if (reading)
    {
        // Reading starts from an empty grid, so a failure further on leaves no mix of old and new
        // cells.
        Release();
        m_iWidth = 0;
        m_iHeight = 0;
    }
    int32_t width = m_iWidth;
    int32_t height = m_iHeight;
    s.SerializeInteger(&width);
    s.SerializeInteger(&height);
    if (reading && !s.HasFailed() && (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide))
        s.Fail("a grid side outside 1..1024");
    if (s.HasFailed())
        return;
    s.SerializeOwnedArray(m_aZones);
    if (reading)
    {
        // A cell takes 5 bytes in the save: 2 for the flags, 1 for the tile type and 2 for the
        // zone. The check comes before the cell array is allocated.
        if (s.HasFailed() || !s.GetManager().CheckCount(int64_t(width) * height, 5, sizeof(CNavCell)))
            return;
        // CheckReadZones needs the sides, while the cells do not exist yet; on failure they go
        // back to 0 to match the missing array.
        m_iWidth = width;
        m_iHeight = height;
        if (!CheckReadZones(s))
        {
            m_iWidth = 0;
            m_iHeight = 0;
            return;
        }
        Create(uint16_t(width), uint16_t(height));
        // From here on a failure has a full grid to take down, so the undo is registered before
        // the first cell is read.
        s.AddUndo(this, &UndoRead);
    }
    const int32_t count = GetCellCount();
    for (int32_t i = 0; i < count && !s.HasFailed(); ++i)
        m_pCells[i].Serialize(s);
    if (!reading || s.HasFailed())
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        // CNavCell::Serialize has turned -1 into 0 already, so any other negative zone is bad
        // data. GetZone indexes the list directly and depends on this check.
        if (m_pCells[i].m_iZone < 0 || m_pCells[i].m_iZone >= m_aZones.Count())
        {
            s.Fail("a cell names a zone outside the zone list");
            return;
        }
    }
    // The wall distances are not saved: they follow from the flags just read.
    UpdateWallDistance(0, m_iWidth, 0, m_iHeight);
}
} // namespace Gnar
