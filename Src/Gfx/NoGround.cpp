// CNoGround: the floor tiles of a read plain ground.
#include "Src/Gfx/NoGround.h"

#include "Src/Navigation/NavMap.h"

namespace Gnar::Gfx
{
void CNoGround::FinishRead()
{
    FillFloor();
}

void CNoGround::FillFloor()
{
    CNavMap* grid = GetGrid();
    CNavCell* cells = grid ? grid->GetCells() : nullptr;
    if (!cells)
        return;
    for (int32_t i = 0; i < grid->GetCellCount(); ++i)
        cells[i].m_uTileType = kFloorTile;
}
} // namespace Gnar::Gfx
