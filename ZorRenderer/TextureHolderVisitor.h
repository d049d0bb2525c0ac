// TextureHolderVisitor: has a texture holder hold another texture (both flags off) on the
// render thread.
#pragma once

#include "ZorRenderer/PropertyVisitor.h"

namespace ZorRenderer
{
class Texture;

class TextureHolderVisitor : public PropertyVisitor
{
public:
    explicit TextureHolderVisitor(Texture* texture) : m_pTexture(texture) {}

    bool VisitTextureHolder(TextureHolder& holder) override;

protected:
    Texture* m_pTexture;
};
} // namespace ZorRenderer
