// BoundingBox growth and assignment by state.
#include "Common/Math/BoundingBox.h"

#include <algorithm>

namespace Common
{
void BoundingBox::AddPoint(const Vector3& p)
{
    if (m_iState == Unbounded)
        return;
    if (m_iState == Empty)
    {
        m_vMin = p;
        m_vMax = p;
        m_iState = Finite;
        return;
    }
    // Each axis grows alone: (0, 0, 0) to (1, 1, 1) with the point (2, -1, 0.5) becomes (0, -1, 0)
    // to (2, 1, 1).
    m_vMin = Vector3(std::min(m_vMin.x, p.x), std::min(m_vMin.y, p.y), std::min(m_vMin.z, p.z));
    m_vMax = Vector3(std::max(m_vMax.x, p.x), std::max(m_vMax.y, p.y), std::max(m_vMax.z, p.z));
}

void BoundingBox::Assign(const BoundingBox& other)
{
    m_iState = other.m_iState;
    // The old corners stay, but AddPoint does not read them in either of these states.
    if (other.m_iState != Finite)
        return;
    m_vMin = other.m_vMin;
    m_vMax = other.m_vMax;
}
} // namespace Common
