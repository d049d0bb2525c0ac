// GetCellDistance: cell to cell in world units.
#include "Src/Navigation/CellDistance.h"

#include <cmath>

#include "Src/Navigation/NavCell.h"

namespace Gnar
{
// Measures between cells by scaling grid coordinates to world units; the cell overload only passes
// its coordinates on.
float GetCellDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // The product by 100 is still an integer. Cells (0,0) and (3,4) give 300 and 400, so 500.
    const float dx = static_cast<float>(x2 * 100) - static_cast<float>(x1 * 100);
    const float dy = static_cast<float>(y2 * 100) - static_cast<float>(y1 * 100);
    return std::sqrt(dx * dx + dy * dy);
}

float GetCellDistance(const CNavCell& a, const CNavCell& b)
{
    return GetCellDistance(a.m_iX, a.m_iY, b.m_iX, b.m_iY);
}
} // namespace Gnar
