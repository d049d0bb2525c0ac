// ChangeShader: the switch.
#include "ZorRenderer/ChangeShader.h"

#include "ZorRenderer/DrawGeometry.h"

namespace ZorRenderer
{
bool ChangeShader::Apply(Property*, PropertyBufferBlock*, DrawGeometry*, const RenderDrawItem* items)
{
    if (!m_pPending || !items || !items->owner)
        return true;
    Property& property = items->owner->m_property;
    // Taken only while still null, so later switches keep the shader found first.
    if (!m_pFirst)
        m_pFirst = property.GetShader();
    property.SetShader(m_pPending);
    m_pApplied = m_pPending;
    // Clearing it makes further calls return early until the owner sets another shader.
    m_pPending = nullptr;
    return true;
}
} // namespace ZorRenderer
