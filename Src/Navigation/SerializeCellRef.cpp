// Cell references and cell lists in saves.
#include "Src/Navigation/SerializeCellRef.h"

#include "Common/Serialization/Serializer.h"
#include "Src/Navigation/NavMap.h"

namespace Gnar
{
namespace
{
// Writes or reads int16 x, int16 y; reading gives the grid's cell, null (and a failed run)
// when it lies outside.
CNavCell* TransferCoordinates(const CNavMap* grid, ZorRenderer::Serializer& s, CNavCell* cell)
{
    int16_t x = cell ? cell->m_iX : 0;
    int16_t y = cell ? cell->m_iY : 0;
    s.SerializeInt16(&x);
    s.SerializeInt16(&y);
    if (!s.IsReading() || s.HasFailed())
        return cell;
    if (!grid || !grid->IsInside(x, y))
    {
        s.Fail("a cell reference outside the grid");
        return nullptr;
    }
    return grid->GetCellAt(x, y);
}
} // namespace

void SerializeCellRef(const CNavMap* grid, ZorRenderer::Serializer& s, CNavCell*& cell)
{
    uint8_t none = cell ? 0 : 1;
    s.SerializeByte(&none);
    if (s.HasFailed() || none != 0)
        return;
    CNavCell* read = TransferCoordinates(grid, s, cell);
    if (s.IsReading() && read)
        cell = read;
}

void SerializeCellRefArray(const CNavMap* grid, ZorRenderer::Serializer& s, Common::TArray<CNavCell*>& list)
{
    uint32_t count = s.IsReading() ? 0 : uint32_t(list.Count());
    s.SerializeUInt(&count);
    if (s.HasFailed())
        return;
    if (!s.IsReading())
    {
        for (CNavCell* cell : list)
            TransferCoordinates(grid, s, cell);
        return;
    }
    if (!s.GetManager().CheckCount(int64_t(count), 4, sizeof(CNavCell*)))
        return;
    for (uint32_t i = 0; i < count && !s.HasFailed(); ++i)
        if (CNavCell* cell = TransferCoordinates(grid, s, nullptr))
            list.Add(cell);
}
} // namespace Gnar
