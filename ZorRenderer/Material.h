// Material: a property modifier holding a block of named shader constants (its parameter
// block, Material::StreamBuffer) and the textures it binds. The game graphics and the GUI
// fill it; engine files store it; material packs gather it; visitors change it on the render
// thread. The textures belong to their bucket.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Common/Serialization/ClassFactory.h"
#include "Common/Utils/Array.h"
#include "ZorRenderer/PropertyModifier.h"

namespace ZorRenderer
{
class Texture;

class Material : public PropertyModifier
{
public:
    VORLUND_OBJECT_CLASS_ID("ZorRenderer::Material")

    // One material (count -1) or count of them, in 16-byte aligned storage.
    static BaseObject* Create(int32_t count) { return CreateObjects<Material>(count); }

    // A texture count from this on is reported ("Large number of textures!") when read.
    static constexpr uint32_t kManyTextures = 2000;

    // The parameter block: the bytes of the constants and the layout naming them; offsets
    // follow the element order.
    class StreamBuffer
    {
    public:
        StreamBuffer() = default;
        StreamBuffer(const StreamBuffer&) = delete;
        StreamBuffer& operator=(const StreamBuffer&) = delete;
        ~StreamBuffer();

        // Byte offset and whole size of the named constant; 0 and 0 when unknown ("No Layout!  "
        // without a layout).
        void GetOffsetAndSize(const char* name, uint32_t& offset, uint32_t& size) const;
        // Copies count items of the named constant from item index on, from source; only the
        // items inside the constant are copied. Returns the constant's item size (0 when
        // unknown, "No Layout!  " without a layout).
        uint32_t SetValue(const char* name, const void* source, uint32_t count, uint32_t index);
        // The reverse copy, into destination.
        uint32_t GetValue(const char* name, void* destination, uint32_t count, uint32_t index) const;
        // Element i with the address and whole size of its bytes; false, all null, for an
        // index past the elements ("Out of Bounds.  ") or without a layout ("Null Layout.  ").
        bool GetElement(uint32_t i, const InputElementDesc*& desc, unsigned char*& bytes, uint32_t& size);
        // Takes a private layout and its data block (the layout's byte size); the old ones go.
        // Null ones are reported ("Null Layout!  ", "Null Data!  ") and leave the block empty.
        bool SetLayoutAndData(InputLayout* layout, std::unique_ptr<unsigned char[]> data);
        // Appends the element to a new private layout; the values keep their offsets.
        void AddConstant(const InputElementDesc& desc);
        // The layout as a reference whose elements follow at once, the data size, the data
        // (value by value when the run swaps bytes or only counts). Reading refuses a data
        // size other than the layout's byte size.
        void Serialize(Serializer serializer);

        InputLayout* GetLayout() const { return m_pLayout; }
        unsigned char* GetData() const { return m_pData.get(); }
        uint32_t GetDataSize() const { return m_dataSize; }
        uint32_t GetElementCount() const { return m_pLayout ? m_pLayout->GetElementCount() : 0; }

    private:
        void Empty();

        std::unique_ptr<unsigned char[]> m_pData;
        uint32_t m_dataSize = 0;
        InputLayout* m_pLayout = nullptr;
        // A layout made for the block (else a shared one read from a file).
        bool m_ownsLayout = false;
    };

    Material() = default;

    // A private layout of the elements, zeroed data of its size.
    void CreateStreamBuffer(const InputElementDesc* elements, uint32_t count);
    // Appends the texture; a null one is reported ("Null Texture : Material::AddTexture ") and
    // not appended.
    void AddTexture(Texture* texture);
    // Puts the texture in the place of the first of the same slot name and touches the
    // material; false when none has that name.
    bool ReplaceTexture(Texture* texture);
    // Writes four (two) floats into item index of the named constant, touching the material
    // when the value differed; nothing without a parameter layout.
    void SetVec4(const char* name, const float* xyzw, uint32_t index = 0);
    void SetVec2(const char* name, float x, float y, uint32_t index = 0);
    StreamBuffer& GetStreamBuffer() { return m_block; }
    const StreamBuffer& GetStreamBuffer() const { return m_block; }

    // Registers one copy command per constant for the block's layout; true (nothing to run)
    // only for a material without constants ("Buffer NULL in Material Property Modifier : "
    // without a block).
    bool Apply(Property* property, PropertyBufferBlock* block, DrawGeometry* drawGeometry,
               const RenderDrawItem* items) override;
    uint32_t GetTextureCount() const override { return uint32_t(m_textures.Count()); }
    // Null for an index past the textures.
    Texture* GetTexture(uint32_t index) const override;
    // Every texture ready (true for none).
    bool IsReady() const override;
    // Every element of the block's layout, in order.
    void DeclareConstants(std::vector<InputElementDesc>& elements) override;
    // The block, the texture count, then each texture's descriptor; reading gets each texture
    // from the reading bucket and refuses a count the stream cannot hold.
    void Serialize(Serializer serializer) override;
    bool Accept(PropertyVisitor& visitor) override;
    virtual void AddConstant(const InputElementDesc& desc);

private:
    // The command routine: (user value & 0xFFFF) bytes of the block from (user value >> 16).
    void CopyConstant(unsigned char* destination, uint32_t size, PropertyApplyContext& context,
                      uint32_t userValue);

    StreamBuffer m_block;
    Common::TArray<Texture*> m_textures;
};
} // namespace ZorRenderer
