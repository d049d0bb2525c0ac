// TextureHolder: binds one texture to its shader slot and can publish the texture's size
// (slot name + "SIZE": width, height, 1 / width, 1 / height). A streamed holder counts itself
// in the texture's streaming count, which loads and frees the texture's device object.
#pragma once

#include <cstdint>
#include <vector>

#include "ZorRenderer/PropertyModifier.h"

namespace ZorRenderer
{
class Texture;

class TextureHolder : public PropertyModifier
{
public:
    VORLUND_OBJECT_CLASS_ID("ZorRenderer::TextureHolder")

    // Holds the texture with the two flags and touches the modifier.
    void SetTexture(Texture* texture, bool publishSize, bool streamed);
    Texture* GetHeldTexture() const { return m_pTexture; }
    bool PublishesSize() const { return m_publishSize != 0; }
    bool IsStreamed() const { return m_streamed != 0; }

    // With publish-size and a texture: registers the size command for the block's layout
    // ("Set constant set but no buffer to update for TextureHolder : TextureHolder added after
    // Property::Init ?" without a block) and answers false; true (nothing to write) otherwise.
    bool Apply(Property* property, PropertyBufferBlock* block, DrawGeometry* drawGeometry,
               const RenderDrawItem* items) override;
    // The texture, so that holders of one texture give one key.
    uint32_t GetSortKey() const override;
    uint32_t GetTextureCount() const override { return 1; }
    Texture* GetTexture(uint32_t) const override { return m_pTexture; }
    bool IsReady() const override;
    // The property's layout comes from the shader's parameters: no constants of its own.
    void DeclareConstants(std::vector<InputElementDesc>&) override {}
    // The texture's descriptor, the publish-size byte, the streamed byte. Reading gets the
    // texture from the reading bucket; reads and skip-mode walks count streamed holders in
    // the texture's streaming count and queue its streaming updates.
    void Serialize(Serializer serializer) override;
    bool Accept(PropertyVisitor& visitor) override;

private:
    // Width, height and their inverses (0 for a size of 0), at most size bytes.
    void WriteSize(unsigned char* destination, uint32_t size, PropertyApplyContext& context,
                   uint32_t userValue);
    // The streaming count of a read or a skip-mode walk, with the updates it queues.
    void CountRead(SerializationManager& manager, int32_t status);
    void CountSkippedRead(SerializationManager& manager);
    void CountSkippedWrite(SerializationManager& manager);

    Texture* m_pTexture = nullptr;
    uint8_t m_publishSize = 0;
    uint8_t m_streamed = 0;
};
} // namespace ZorRenderer
