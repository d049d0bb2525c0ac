// The base of the build orders: the base forms of its operations, its availability, the
// release of its worker, the dig walk and dig step, and its saved base body.
#include "Src/Request/Build/BuildRequest.h"

#include <algorithm>

#include "Common/Assert.h"
#include "Common/Serialization/ClassFactory.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonAchievements.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/RandomDrop.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/SerializeCellRef.h"
#include "Src/Request/Build/BuildOrderDungeon.h"

namespace Gnar
{
namespace
{
// Stands in for operations a concrete order has to supply. It only reports and comes back, so the
// base methods calling it still return a neutral value themselves, such as null or 0.
void PureVirtual()
{
    Common::ShowAssert("pure virtual");
}

// Cuts a distance down to a unit step for SetDirection: -7 gives -1, 0 stays 0 and 4 gives 1.
int32_t Clamp1(int32_t value)
{
    return std::clamp(value, -1, 1);
}

// Cells whose low flag byte is above this carry a build order (room, door or hall).
constexpr uint16_t kOrderedFlagByte = 31;

// 31 is the largest value five bits can hold, so the test passes as soon as bit 5, 6 or 7 is set:
// 32 passes, 31 does not. The high byte is masked off first and cannot make a cell count.
bool IsOrdered(const CNavCell& cell)
{
    return (cell.m_uFlags & 0xFF) > kOrderedFlagByte;
}

// The cell at (x, y), null with "index out of range." outside the grid.
CNavCell* CellAt(const CNavMap& grid, int32_t x, int32_t y)
{
    if (!grid.IsInside(x, y))
    {
        Common::ShowAssert("index out of range.");
        return nullptr;
    }
    return &grid.GetCells()[x + y * grid.GetWidth()];
}
} // namespace

CActorSession* CBuildRequest::s_pReadingWorld = nullptr;

// The initializer saves the outer world before the body replaces it, and the destructor puts it
// back, so one reading scope may be nested inside another as long as they end in reverse order.
CBuildRequest::CReadingWorld::CReadingWorld(CActorSession* session) : m_pPrevious(s_pReadingWorld)
{
    s_pReadingWorld = session;
}

CBuildRequest::CReadingWorld::~CReadingWorld()
{
    s_pReadingWorld = m_pPrevious;
}

CBuildRequest::CBuildRequest() : m_pSession(s_pReadingWorld) {}

CBuildRequest* CBuildRequest::MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t classId)
{
    // The order belongs to the world being read, or to the reading world set up around the read.
    CActorSession* const owner = CActorSession::GetReadOwner(manager);
    // Has to live before the object is created, because the default constructor copies
    // s_pReadingWorld at that moment. Without an owner from the manager, the world already set
    // stays in force.
    const CReadingWorld reading(owner ? owner : s_pReadingWorld);
    ZorRenderer::BaseObject* const made = ZorRenderer::CreateObjectByTypeId(classId, -1);
    CBuildRequest* const order = dynamic_cast<CBuildRequest*>(made);
    if (!order)
        delete made; // another family's class id: the run fails on the null
    return order;
}

CBuildRequest::~CBuildRequest() = default;

uint32_t CBuildRequest::GetClassId() const
{
    Common::ShowAssert("You forgot to specify CLASS_ID for your virtual class");
    return 0;
}

CNavCell* CBuildRequest::FindPlacement(int8_t, CNavCell*)
{
    PureVirtual();
    return nullptr;
}

void CBuildRequest::MarkPreview(int8_t, CNavCell*, uint32_t)
{
    PureVirtual();
}

bool CBuildRequest::CommitTo(int8_t, CNavCell*)
{
    PureVirtual();
    return true;
}

void CBuildRequest::RegisterWorker(uint16_t)
{
    PureVirtual();
}

void CBuildRequest::ClearBuildMarks()
{
    PureVirtual();
}

void CBuildRequest::ClearAllMarks() {}

int32_t CBuildRequest::GetRoomType() const
{
    PureVirtual();
    return 0;
}

// The cell behind the current one decides the turn. With direction (1, 0), end (10, 8) and current
// (11, 5), the cell behind is (10, 5): it shares the end's column, so the walk steps back to it,
// turns to (0, 1) and moves on to (10, 6).
bool CBuildRequest::AdvanceOverDug(const CNavMap& grid, int32_t& result)
{
    CNavCell* behind = CellAt(grid, m_pCurrentCell->m_iX - m_iDx, m_pCurrentCell->m_iY - m_iDy);
    if (!behind)
        return false;
    const bool alongX = m_iDx != 0;
    const bool level = alongX ? behind->m_iX == m_pEndCell->m_iX : behind->m_iY == m_pEndCell->m_iY;
    if (level)
        m_pCurrentCell = behind;
    if (level && behind != m_pEndCell)
        m_uTurn = 1;
    if (m_uTurn)
    {
        // m_uTurn is lowered only after this call, so an AssignZone override can still tell that a
        // leg has ended.
        AssignZone(m_aDigPath, false);
        m_uZoneFlag = 1;
        m_uTurn = 0;
        if (alongX)
            SetDirection(0, Clamp1(m_pEndCell->m_iY - behind->m_iY));
        else
            SetDirection(Clamp1(m_pEndCell->m_iX - behind->m_iX), 0);
    }
    if (m_pCurrentCell == m_pEndCell)
    {
        result = 1;
        return false;
    }
    CNavCell* next = CellAt(grid, m_pCurrentCell->m_iX + m_iDx, m_pCurrentCell->m_iY + m_iDy);
    if (!next)
        return false;
    m_pCurrentCell = next;
    return true;
}

void CBuildRequest::AddOrderedRow(const CNavMap& grid, int32_t x, int32_t y)
{
    // dx and dy are swapped in the offsets so the row lies across the dig: direction (1, 0) at (5,
    // 7) gives (5, 6), (5, 7) and (5, 8). Cells off the grid are reported by CellAt and skipped.
    for (int32_t j = -1; j <= 1; ++j)
    {
        CNavCell* cell = CellAt(grid, x + j * m_iDy, y + j * m_iDx);
        if (cell && IsOrdered(*cell))
            m_aDigPath.Add(cell);
    }
}

int32_t CBuildRequest::GetNextCellsToDig(uint16_t, CellList& cells)
{
    if (m_pCurrentCell && m_pCurrentCell == m_pEndCell)
    {
        m_bDone = 1;
        return 1;
    }
    m_aDigPath.RemoveAll();
    const CNavMap* grid = GetGrid();
    // Without a path or a direction there is nothing to walk.
    if (!grid || !m_pCurrentCell || !m_pEndCell || (m_iDx == 0 && m_iDy == 0))
        return 0;
    int32_t result = 0;
    for (int32_t steps = 0; m_pCurrentCell->IsNavigable(); ++steps)
    {
        // A walk with one bend cannot need more steps than width plus height, so this limit ends a
        // walk that has missed the end cell instead of letting it run on.
        if (steps > grid->GetWidth() + grid->GetHeight() || !AdvanceOverDug(*grid, result))
            return result;
    }
    CNavCell* stand = CellAt(*grid, m_pCurrentCell->m_iX - m_iDx, m_pCurrentCell->m_iY - m_iDy);
    if (stand)
        cells.Add(stand);
    cells.Add(m_pCurrentCell);
    for (int32_t i = 0; i <= 1; ++i)
    {
        const int32_t x = m_pCurrentCell->m_iX + i * m_iDx;
        const int32_t y = m_pCurrentCell->m_iY + i * m_iDy;
        AddOrderedRow(*grid, x, y);
        if (x == m_pEndCell->m_iX && y == m_pEndCell->m_iY)
            break;
    }
    // Two rows ahead the leg may break into open ground: then it digs that row as well.
    const int32_t x2 = m_pCurrentCell->m_iX + 2 * m_iDx;
    const int32_t y2 = m_pCurrentCell->m_iY + 2 * m_iDy;
    // Looking ahead may leave the grid in normal use, so these two lookups test the bounds quietly
    // instead of going through CellAt, which would report it.
    const CNavCell* two = grid->IsInside(x2, y2) ? &grid->GetCells()[x2 + y2 * grid->GetWidth()] : nullptr;
    const int32_t x3 = x2 + m_iDx;
    const int32_t y3 = y2 + m_iDy;
    const CNavCell* three = grid->IsInside(x3, y3) ? &grid->GetCells()[x3 + y3 * grid->GetWidth()] : nullptr;
    // With current (5, 5) and direction (1, 0), row x = 7 is added when (7, 5) is ordered and
    // undug and (8, 5) is open. Otherwise the rows already collected are enough.
    if (!two || !IsOrdered(*two) || two->IsNavigable() || !three || !three->IsNavigable())
        return 0;
    AddOrderedRow(*grid, x2, y2);
    return 0;
}

void CBuildRequest::UpdateGround(const Gfx::CGround::SBuildRecord&, const IndexList&, IndexList&)
{
    PureVirtual();
}

bool CBuildRequest::IsAvailable(uint16_t)
{
    return static_cast<const CBuildRequest*>(this)->IsAvailable();
}

void CBuildRequest::AssignZone(const CellList&, bool)
{
    PureVirtual();
}

void CBuildRequest::ShowGhost(bool) {}

void CBuildRequest::ReleaseWorker()
{
    // Cleared ahead of the early return, so a finished order or one waiting for a bomb loses its
    // worker too but keeps its path and flags.
    m_uWorker = 0;
    if (m_bDone || m_bWaitBomb)
        return;
    m_bTempUnavailable = 0;
    if (m_pSession)
    {
        CActorPlayerDungeon* dungeon = m_pSession->GetPlayerDungeon(m_iDungeon);
        if (dungeon && dungeon->GetCrafter())
            dungeon->GetCrafter()->SendCraftTimer(m_iRequestId, 0, false);
    }
    m_aDigPath.Clear();
    // A virtual call: the base does nothing here, while a hall works its direction out again from
    // the cells around its start.
    SetStartCell(m_iDungeon, m_pStartCell);
}

int32_t CBuildRequest::SetStartCell(int8_t, CNavCell*)
{
    return 0;
}

int32_t CBuildRequest::SetEndCell(int8_t, CNavCell*)
{
    return 0;
}

void CBuildRequest::Serialize(ZorRenderer::Serializer s)
{
    // The sequence of calls is the save layout, the same for reading and writing; moving one makes
    // existing saves unreadable.
    s.SerializeByte(&m_bDone);
    s.SerializeByte(&m_iDungeon);
    // The cells are those of the order's dungeon, known once its index is read.
    const CNavMap* grid = GetGrid();
    SerializeCellRefArray(grid, s, m_aDigPath);
    SerializeCellRefArray(grid, s, m_aMarkedCells);
    s.SerializeInt(&m_iDx);
    s.SerializeInt(&m_iDy);
    SerializeCellRef(grid, s, m_pCurrentCell);
    SerializeCellRef(grid, s, m_pStartCell);
    SerializeCellRef(grid, s, m_pEndCell);
    s.SerializeByte(&m_uTurn);
    s.SerializeByte(&m_bTempUnavailable);
    s.SerializeByte(&m_bWaitBomb);
    s.SerializeByte(&m_uZoneFlag);
    s.SerializeInt(&m_iRequestId);
    s.SerializeInt(&m_iParentRequestId);
    // The serializer takes a signed short, so the id travels through a copy with the same bits:
    // 40000 goes out as -25536 and comes back as 40000.
    int16_t worker = static_cast<int16_t>(m_uWorker);
    s.SerializeShort(&worker);
    m_uWorker = static_cast<uint16_t>(worker);
}

float CBuildRequest::UpdateBuildTime()
{
    PureVirtual();
    return 0.0f;
}

CLuaParamsInts CBuildRequest::Dig(uint16_t)
{
    CLuaParamsInts drop;
    CActorDungeon* dungeon = m_pSession ? m_pSession->GetDungeon(m_iDungeon) : nullptr;
    CNavMap* grid = dungeon ? dungeon->GetGrid() : nullptr;
    if (m_aDigPath.IsEmpty() || !grid)
        return drop;
    Gfx::CGround::SBuildRecord& record = m_pSession->GetDigQuery();
    record.m_pGround = dungeon->GetGround();
    record.m_pGrid = grid;
    IBuildOrderDungeon* orders = GetOrderDungeon();
    IndexList dug;
    Common::TArray<CNavCell*> neighbours;
    for (CNavCell* cell : m_aDigPath)
    {
        dug.Add(grid->GetCellIndex(*cell));
        // Hall props are removed at both ends of the order and at the first cell handled while
        // m_uZoneFlag is raised, which lowers the flag again.
        if (cell == m_pStartCell || cell == m_pEndCell || m_uZoneFlag)
        {
            m_uZoneFlag = 0;
            if (orders)
                orders->RemoveHallPropsAt(grid->GetCellIndex(*cell));
        }
        // Decorations beside the cell stand on its second open neighbour.
        neighbours.RemoveAll();
        grid->GetNeighbours4(neighbours, *cell);
        int open = 0;
        for (CNavCell* n : neighbours)
        {
            if (!n->IsNavigable() || ++open != 2)
                continue;
            if (orders)
                orders->RemoveHallPropsAt(grid->GetCellIndex(*n));
            break;
        }
    }
    const CNavCell& first = *m_aDigPath[0];
    // The window is cut off at the grid's edges: a first cell at (3, 10) gives x from 0 to 9 and y
    // from 4 to 16 on a larger grid.
    const int32_t x0 = std::max(0, first.m_iX - kDigRegion);
    const int32_t y0 = std::max(0, first.m_iY - kDigRegion);
    const int32_t x1 = std::min(grid->GetWidth(), first.m_iX + kDigRegion);
    const int32_t y1 = std::min(grid->GetHeight(), first.m_iY + kDigRegion);
    IndexList opened;
    UpdateGround(record, dug, opened);
    grid->UpdateWallDistance(x0, x1, y0, y1);
    grid->PaintOverlay();
    // Integer division turns cells into rows of three: 6 cells count 2, and 7 still count 2.
    RecordGameEvent(*m_pSession, AchievementRoom, EAchType::Dig, m_iDungeon, dug.Count() / 3, 0, 0);
    UpdateBuildTime();
    // Only a hall's dig finds loot; an empty list or a total weight of 0 draws nothing.
    const SDropTable& drops = m_pSession->GetDropTable();
    if (GetRoomType() == 0 && !drops.m_aDig.IsEmpty())
        drop = RollRandomDrop(drops.m_aDig, drops, m_pSession->GetRandom());
    CellList openedCells;
    for (const int32_t index : opened)
    {
        CNavCell* cell = grid->GetCell(index);
        if (!cell)
            continue;
        openedCells.Add(cell);
        // Cells the ground opened beyond the planned ones join the path once, so the next
        // GetNextCellsToDig of a hall also takes them off its marked cells.
        if (m_aDigPath.Find(cell) == -1)
            m_aDigPath.Add(cell);
    }
    AssignZone(openedCells, false);
    return drop;
}

int32_t CBuildRequest::GetStartCellIndex() const
{
    const CNavMap* grid = GetGrid();
    return grid && m_pStartCell ? grid->GetCellIndex(*m_pStartCell) : 0;
}

int32_t CBuildRequest::GetEndCellIndex() const
{
    const CNavMap* grid = GetGrid();
    return grid && m_pEndCell ? grid->GetCellIndex(*m_pEndCell) : 0;
}

CNavMap* CBuildRequest::GetGrid() const
{
    CActorDungeon* dungeon = m_pSession ? m_pSession->GetDungeon(m_iDungeon) : nullptr;
    return dungeon ? dungeon->GetGrid() : nullptr;
}

IBuildOrderDungeon* CBuildRequest::GetOrderDungeon() const
{
    return FindBuildOrderDungeon(m_pSession, m_iDungeon);
}
} // namespace Gnar
