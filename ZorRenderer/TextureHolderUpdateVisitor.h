// TextureHolderUpdateVisitor: a TextureHolderVisitor that also has the holder's property ask
// again whether its modifiers are ready.
#pragma once

#include "ZorRenderer/TextureHolderVisitor.h"

namespace ZorRenderer
{
class Property;

class TextureHolderUpdateVisitor : public TextureHolderVisitor
{
public:
    TextureHolderUpdateVisitor(Texture* texture, Property* property)
        : TextureHolderVisitor(texture), m_pProperty(property)
    {
    }

    bool VisitTextureHolder(TextureHolder& holder) override;

private:
    Property* m_pProperty;
};
} // namespace ZorRenderer
