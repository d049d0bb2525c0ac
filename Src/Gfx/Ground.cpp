// CGround: the ground's stored values, its saved payload and the tile changes of digging and
// room building.
#include "Src/Gfx/Ground.h"

#include "Src/Gfx/GroundResetListener.h"

#include "Common/Serialization/Serializer.h"
#include "Src/Level/LevelNodeRoom.h"
#include "Src/Navigation/NavMap.h"

namespace Gnar::Gfx
{
namespace
{
// A side in world units is whole cells and 1..1024 cells long.
bool IsCellSide(uint32_t side)
{
    // A side of 100 is 1 cell and 102400 is 1024 cells; 150 and 102500 fail. 0 passes the
    // remainder test, so the lower bound is what refuses it.
    return side % CGround::kCellSize == 0 && side >= CGround::kCellSize &&
           side / CGround::kCellSize <= CGround::kMaxCells;
}

// The record's grid, or the ground's own when the record names none.
CNavMap* RecordGrid(const CGround::SBuildRecord& record, const CGround& ground)
{
    return record.m_pGrid ? record.m_pGrid : ground.GetGrid();
}

// The cell of a linear index, null outside the grid (no assertion: lists may hold stale cells).
CNavCell* CellOfIndex(const CNavMap& grid, int32_t index)
{
    if (index < 0 || index >= grid.GetCellCount())
        return nullptr;
    return &grid.GetCells()[index];
}
} // namespace

CGround::CGround() = default;

CGround::~CGround()
{
    // The listener refers to this ground and is filed under its address, so it must go before the
    // ground does. Otherwise a reset would read a dead object, and a new ground at the same
    // address would find the old listener.
    CGroundResetListener::Leave(*this);
}

bool CGround::Build(uint32_t width, uint32_t height, int32_t octree)
{
    // Both sides are checked before any member is written, so a refused size leaves the old grid
    // in place.
    if (!IsCellSide(width) || !IsCellSide(height))
        return false;
    m_uWidth = width;
    m_uHeight = height;
    m_iOctree = octree;
    m_pGrid = std::make_unique<CNavMap>();
    m_pGrid->SetTransform(m_rotation, m_translation);
    // The casts lose nothing, as IsCellSide has limited each side to 1024 cells.
    m_pGrid->Create(uint16_t(width / kCellSize), uint16_t(height / kCellSize));
    CGroundResetListener::Join(*this);
    return true;
}

bool CGround::ReadGrid(ZorRenderer::Serializer& s)
{
    if (s.HasFailed())
        return false;
    if (!IsCellSide(m_uWidth) || !IsCellSide(m_uHeight))
    {
        s.Fail("a ground side not of whole cells, 1..1024 a side");
        return false;
    }
    m_pGrid = std::make_unique<CNavMap>();
    m_pGrid->SetTransform(m_rotation, m_translation);
    s.Serialize(*m_pGrid);
    if (s.HasFailed())
        return false;
    // The grid carries its own size in the stream: one 20 cells wide fits only a ground 2000 units
    // wide.
    if (uint32_t(m_pGrid->GetWidth()) * kCellSize != m_uWidth ||
        uint32_t(m_pGrid->GetHeight()) * kCellSize != m_uHeight)
    {
        s.Fail("a ground grid of another size than the ground");
        return false;
    }
    return true;
}

void CGround::UndoRead(void* ground)
{
    // The pointer registered in Serialize is a CGround*, so this cast gets the same one back. The
    // call is virtual and reaches a derived ground's ForgetRead.
    static_cast<CGround*>(ground)->ForgetRead();
}

void CGround::ForgetRead()
{
    m_pGrid.reset();
    m_uWidth = 0;
    m_uHeight = 0;
}

void CGround::Serialize(ZorRenderer::Serializer s)
{
    const bool reading = s.IsReading();
    if (reading)
    {
        m_pGrid.reset();
        // Registered before the grid's own undo, so it runs after it: the grid is freed last.
        s.AddUndo(this, &CGround::UndoRead);
    }
    s.SerializeUInt(&m_uWidth);
    s.SerializeUInt(&m_uHeight);
    if (reading && !ReadGrid(s))
        return;
    if (!reading)
    {
        // A ground without a grid writes an empty one, so the light values that follow keep their
        // position in the payload.
        CNavMap empty;
        s.Serialize(m_pGrid ? *m_pGrid : empty);
    }
    s.SerializeVec4(&m_sunColour.x);
    s.SerializeVec4(&m_directionalColour.x);
    s.SerializeVec3(&m_direction);
    s.SerializeInteger(&m_iLightType);
    for (float& bloom : m_afBloom)
        s.SerializeFloat(&bloom);
    if (!reading || s.HasFailed())
        return;
    // The sun flag is not saved, so a read ground has a sun even when the one written had none.
    m_bSun = true;
    // A read ground is built from its payload: it joins the ring as a built one does.
    CGroundResetListener::Join(*this);
    // The derived kind's last step runs first, and the wall distances are then worked out over the
    // whole grid.
    FinishRead();
    m_pGrid->UpdateWallDistance(0, m_pGrid->GetWidth(), 0, m_pGrid->GetHeight());
}

void CGround::SetSunLight(int32_t type, const Common::Vector3& direction, const Common::Vector3& sunColour,
                          float sunIntensity, const Common::Vector3& directionalColour,
                          float directionalIntensity)
{
    m_iLightType = type;
    m_bSun = true;
    m_sunColour = {sunColour.x, sunColour.y, sunColour.z, sunIntensity};
    m_directionalColour = {directionalColour.x, directionalColour.y, directionalColour.z,
                           directionalIntensity};
    m_direction = direction;
}

void CGround::SetBloomValues(const float (&values)[kBloomValues])
{
    for (int i = 0; i < kBloomValues; ++i)
        m_afBloom[i] = values[i];
}

void CGround::SetTransform(const Common::Quaternion& rotation, const Common::Vector3& translation)
{
    if (rotation == m_rotation && translation.x == m_translation.x && translation.y == m_translation.y &&
        translation.z == m_translation.z)
        return;
    m_rotation = rotation;
    m_translation = translation;
    // With no grid yet the placement is only stored; Build and ReadGrid hand it to the grid they
    // make.
    if (m_pGrid)
        m_pGrid->SetTransform(rotation, translation);
}

void CGround::MarkChunkDirty(const CNavMap& grid, int32_t x, int32_t y)
{
    // Rounded up so that a partial chunk counts: 20 cells give (20 + 15) / 16 = 2 columns.
    const int32_t columns = (grid.GetWidth() + kChunkCells - 1) / kChunkCells;
    const int32_t rows = (grid.GetHeight() + kChunkCells - 1) / kChunkCells;
    // Marks are held for one grid layout at a time; a grid with other chunk counts starts again
    // with all marks cleared.
    if (m_iChunkColumns != columns || m_aDirtyChunks.Count() != columns * rows)
    {
        m_aDirtyChunks.RemoveAll();
        for (int32_t i = 0; i < columns * rows; ++i)
            m_aDirtyChunks.Add(0);
        m_iChunkColumns = columns;
    }
    // In a grid 64 cells wide, with 4 columns, cell (20, 35) lies in chunk (1, 2) and sets mark 1
    // + 2 * 4 = 9. The cell must lie inside the grid.
    m_aDirtyChunks[x / kChunkCells + (y / kChunkCells) * columns] = 1;
}

void CGround::UpdateRegion(const SBuildRecord& record, Common::TArray<int32_t>& changed,
                           const Common::TArray<int32_t>& cells, int32_t /*dx*/, int32_t /*dy*/, int32_t mark)
{
    CNavMap* grid = RecordGrid(record, *this);
    if (!grid)
        return;
    for (const int32_t index : cells)
    {
        CNavCell* cell = CellOfIndex(*grid, index);
        // The search of changed covers entries the caller passed in as well as those added here,
        // so a cell already listed there is neither dug nor marked again.
        if (!cell || cell->HasFlags(Wall) || changed.Find(index) != -1)
            continue;
        cell->m_uTileType = kFloorTile;
        cell->m_uFlags = uint16_t(cell->m_uFlags | Navigable);
        // A room's dig marks the freshly dug floor for a while; the room built next takes such
        // cells as its own.
        if (mark != 0)
            grid->MarkDigged(cell->m_iX, cell->m_iY);
        changed.Add(index);
        MarkChunkDirty(*grid, cell->m_iX, cell->m_iY);
    }
}

void CGround::BuildRoomGround(const SBuildRecord& record, const CLevelNodeRoom* prefab,
                              Common::TArray<int32_t> cells, const Common::Quaternion& /*rotation*/,
                              const Common::Vector3& /*position*/, int32_t /*flag*/, uint16_t /*roomId*/)
{
    CNavMap* grid = RecordGrid(record, *this);
    if (!grid)
        return;
    const uint8_t tile = prefab && prefab->GetGroundData() ? kRoomTile : kFloorTile;
    for (const int32_t index : cells)
    {
        CNavCell* cell = CellOfIndex(*grid, index);
        // Unlike digging, this does not look at Wall and leaves the flags alone; only the tile
        // type changes.
        if (!cell)
            continue;
        cell->m_uTileType = tile;
        MarkChunkDirty(*grid, cell->m_iX, cell->m_iY);
    }
}

int32_t CGround::FlushDirtyChunks()
{
    // Counted before the loop clears the marks, or the result would be 0.
    const int32_t flushed = GetDirtyChunkCount();
    for (uint8_t& mark : m_aDirtyChunks)
        mark = 0;
    return flushed;
}

bool CGround::IsChunkDirty(int32_t chunkX, int32_t chunkY) const
{
    // The column needs its own check: with 4 columns, chunk (5, 0) would give index 5, which
    // belongs to (1, 1). A row too far down is caught by the index test below. Before the first
    // mark there are 0 columns, so the answer is false.
    if (chunkX < 0 || chunkY < 0 || chunkX >= m_iChunkColumns)
        return false;
    const int32_t index = chunkX + chunkY * m_iChunkColumns;
    return index < m_aDirtyChunks.Count() && m_aDirtyChunks[index] != 0;
}

int32_t CGround::GetDirtyChunkCount() const
{
    int32_t count = 0;
    // Marks are only 0 or 1, so their sum is the number of dirty chunks.
    for (const uint8_t mark : m_aDirtyChunks)
        count += mark;
    return count;
}
} // namespace Gnar::Gfx
