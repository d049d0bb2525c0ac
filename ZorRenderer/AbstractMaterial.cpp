// AbstractMaterial: declarations, textures and the stored declarations.
#include "ZorRenderer/AbstractMaterial.h"

#include "Common/Assert.h"
#include "Common/Serialization/SerializationManager.h"
#include "ZorRenderer/PropertyVisitor.h"
#include "ZorRenderer/Texture.h"

namespace ZorRenderer
{
// Keeps a material's input element declarations and its textures, and gives default behaviour for
// applying and visiting. Declare and Serialize fill the declaration list, which DeclareConstants
// later hands to a caller building a larger list. Null element arrays and null textures are
// ignored.
void AbstractMaterial::Declare(const InputElementDesc* elements, uint32_t count)
{
    for (uint32_t i = 0; elements && i < count; ++i)
        m_declarations.Add(elements[i]);
}

void AbstractMaterial::AddTexture(Texture* texture)
{
    if (texture)
        m_textures.Add(texture);
}

bool AbstractMaterial::ReplaceTexture(Texture* texture)
{
    // Touch runs only after a texture was really replaced; a failed match leaves the material as
    // it was.
    if (!ReplaceTextureOfName(m_textures, texture))
        return false;
    Touch();
    return true;
}

bool AbstractMaterial::Apply(Property*, PropertyBufferBlock*, DrawGeometry*, const RenderDrawItem*)
{
    return true;
}

Texture* AbstractMaterial::GetTexture(uint32_t index) const
{
    // The unsigned comparison comes before the cast to int, so a bad index asserts and gives null.
    if (index >= uint32_t(m_textures.Count()))
    {
        Common::ShowAssert("TArray Index out of range");
        return nullptr;
    }
    return m_textures[int(index)];
}

void AbstractMaterial::DeclareConstants(std::vector<InputElementDesc>& elements)
{
    // Appends at the end, so elements already collected by the caller stay in front.
    elements.insert(elements.end(), m_declarations.begin(), m_declarations.end());
}

void AbstractMaterial::Serialize(Serializer serializer)
{
    serializer.SerializeArray(m_declarations);
}

bool AbstractMaterial::Accept(PropertyVisitor& visitor)
{
    return visitor.VisitAbstractMaterial(*this);
}
} // namespace ZorRenderer
