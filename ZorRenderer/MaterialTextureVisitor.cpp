// MaterialTextureVisitor: the texture swap.
#include "ZorRenderer/MaterialTextureVisitor.h"

#include "ZorRenderer/AbstractMaterial.h"
#include "ZorRenderer/Material.h"

namespace ZorRenderer
{
// Hands over the texture and returns true whatever the replacement did; the result does not tell
// whether a slot matched. VisitAbstractMaterial does the same.
bool MaterialTextureVisitor::VisitMaterial(Material& material)
{
    material.ReplaceTexture(m_pTexture);
    return true;
}

bool MaterialTextureVisitor::VisitAbstractMaterial(AbstractMaterial& material)
{
    material.ReplaceTexture(m_pTexture);
    return true;
}
} // namespace ZorRenderer
