// TextureHolderVisitor: the texture swap.
#include "ZorRenderer/TextureHolderVisitor.h"

#include "ZorRenderer/TextureHolder.h"

namespace ZorRenderer
{
bool TextureHolderVisitor::VisitTextureHolder(TextureHolder& holder)
{
    holder.SetTexture(m_pTexture, false, false);
    holder.Touch();
    return true;
}
} // namespace ZorRenderer
