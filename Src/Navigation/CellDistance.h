// GetCellDistance: the distance of two cells in world units, from their grid coordinates alone
// (the grids they lie in may differ). Every rule that measures cell to cell uses it, so every
// peer rounds alike: each coordinate times 100 and each difference is a float, then the float
// square root.
#pragma once

#include <cstdint>

namespace Gnar
{
class CNavCell;

float GetCellDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
float GetCellDistance(const CNavCell& a, const CNavCell& b);
} // namespace Gnar
