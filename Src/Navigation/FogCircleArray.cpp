// CFogCircleArray: reserve and append.
#include "Src/Navigation/FogCircleArray.h"

#include <algorithm>

namespace Gnar
{
// Grows by moving the circles to a new block, which makes earlier Data pointers and Append
// references stale.
void CFogCircleArray::Reallocate(int32_t capacity)
{
    auto circles = std::make_unique<SFogCircle[]>(size_t(capacity));
    std::copy_n(m_pCircles.get(), std::min(capacity, m_iCount), circles.get());
    m_pCircles = std::move(circles);
    m_iCapacity = capacity;
}

void CFogCircleArray::Reserve(int32_t n)
{
    if (m_iCapacity >= n)
        return;
    Reallocate(n);
}

SFogCircle& CFogCircleArray::Append()
{
    if (m_iCount + 1 > m_iCapacity)
        Reallocate(m_iCapacity == 0 ? 16 : m_iCapacity * 2);
    // After Reset the slot still holds an old circle, so the caller has to set all its fields.
    return m_pCircles[m_iCount++];
}
} // namespace Gnar
