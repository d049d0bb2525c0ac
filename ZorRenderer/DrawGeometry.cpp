// The draw geometry's range of primitives.
#include "ZorRenderer/DrawGeometry.h"

#include "Common/Assert.h"
#include "ZorRenderer/Geometry.h"

namespace ZorRenderer
{
void DrawGeometry::Init(Geometry* geometry, Shader* shader, uint32_t index, uint32_t count)
{
    m_pGeometry = geometry;
    m_index = index;
    m_count = count;
    if (geometry)
    {
        m_verticesused = geometry->GetVertexCount();
        if (count == 0)
        {
            const uint32_t vertices = m_verticesused;
            if (geometry->IsIndexed())
                m_count = geometry->GetIndexCount() / 3;
            else if (geometry->m_topology == TOPOLOGY_LINELIST)
                m_count = vertices / 2;
            else if (geometry->m_topology == TOPOLOGY_TRIANGLELIST)
                m_count = vertices / 3;
            else if (geometry->m_topology == TOPOLOGY_TRIANGLESTRIP)
                m_count = vertices >= 2 ? vertices - 2 : 0;
            else if (geometry->m_topology == TOPOLOGY_LINESTRIP)
                m_count = vertices >= 1 ? vertices - 1 : 0;
        }
    }
    if (shader)
        m_property.SetShader(shader);
}

float DrawGeometry::GetRadius() const
{
    if (m_radiusOverride != 0.0f)
        return m_radiusOverride;
    if (!m_pGeometry)
    {
        ENGINE_ASSERT(false, "Geometry is null");
        return 0.0f;
    }
    return m_pGeometry->GetBoundingRadius();
}
} // namespace ZorRenderer
