// MaterialTextureVisitor: replaces, in a material, the texture bound to the slot name of the
// visitor's texture.
#pragma once

#include "ZorRenderer/PropertyVisitor.h"

namespace ZorRenderer
{
class Texture;

class MaterialTextureVisitor : public PropertyVisitor
{
public:
    explicit MaterialTextureVisitor(Texture* texture) : m_pTexture(texture) {}

    bool VisitMaterial(Material& material) override;
    bool VisitAbstractMaterial(AbstractMaterial& material) override;

private:
    Texture* m_pTexture;
};
} // namespace ZorRenderer
