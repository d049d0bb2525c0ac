// Cell references and cell lists inside other saved objects: cells are saved by column and
// row of the grid they belong to, and read back as that grid's cells.
#pragma once

#include "Common/Utils/Array.h"

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CNavCell;
class CNavMap;

// uint8 null flag (1: no cell), then int16 x and int16 y when it is 0. Reading a null flag
// leaves cell as it was; a cell outside the grid (or no grid) fails the read.
void SerializeCellRef(const CNavMap* grid, ZorRenderer::Serializer& s, CNavCell*& cell);
// uint32 count, then int16 x and int16 y per cell; reading appends to list.
void SerializeCellRefArray(const CNavMap* grid, ZorRenderer::Serializer& s, Common::TArray<CNavCell*>& list);
} // namespace Gnar
