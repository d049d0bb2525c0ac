// AbstractMaterial: a material without a parameter block: it declares constants (which other
// modifiers or the shader fill) and binds textures.
#pragma once

#include <cstdint>
#include <vector>

#include "Common/Utils/Array.h"
#include "ZorRenderer/PropertyModifier.h"

namespace ZorRenderer
{
class Texture;

class AbstractMaterial : public PropertyModifier
{
public:
    VORLUND_OBJECT_CLASS_ID("ZorRenderer::AbstractMaterial")

    // Appends the declarations.
    void Declare(const InputElementDesc* elements, uint32_t count);
    // Appends the texture; null is ignored.
    void AddTexture(Texture* texture);
    // Puts the texture in the place of the first of the same slot name and touches the
    // material; false when none has that name.
    bool ReplaceTexture(Texture* texture);
    const Common::TArray<InputElementDesc>& GetDeclarations() const { return m_declarations; }

    // Writes nothing: true.
    bool Apply(Property* property, PropertyBufferBlock* block, DrawGeometry* drawGeometry,
               const RenderDrawItem* items) override;
    uint32_t GetTextureCount() const override { return uint32_t(m_textures.Count()); }
    // An index past the textures reports "TArray Index out of range" and gives null.
    Texture* GetTexture(uint32_t index) const override;
    void DeclareConstants(std::vector<InputElementDesc>& elements) override;
    // The declarations: int32 count, then an array of their records.
    void Serialize(Serializer serializer) override;
    bool Accept(PropertyVisitor& visitor) override;

private:
    Common::TArray<InputElementDesc> m_declarations;
    Common::TArray<Texture*> m_textures;
};
} // namespace ZorRenderer
