// TextureHolderUpdateVisitor: the swap and the readiness to check again.
#include "ZorRenderer/TextureHolderUpdateVisitor.h"

#include "ZorRenderer/Property.h"

namespace ZorRenderer
{
bool TextureHolderUpdateVisitor::VisitTextureHolder(TextureHolder& holder)
{
    TextureHolderVisitor::VisitTextureHolder(holder);
    if (m_pProperty)
        m_pProperty->ClearReady();
    return true;
}
} // namespace ZorRenderer
