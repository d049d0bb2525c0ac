// Material: textures, named values, its copy commands and its stored form.
#include "ZorRenderer/Material.h"

#include <cstring>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/Serialization/SerializationManager.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/InputLayoutTree.h"
#include "ZorRenderer/LinkShape.h"
#include "ZorRenderer/PropertyVisitor.h"
#include "ZorRenderer/Texture.h"
#include "ZorRenderer/TextureDesc.h"

namespace ZorRenderer
{
// Shader constants live in one block of bytes described by a layout, next to a list of textures.
// Apply does not copy values itself: it registers a command for each constant, and CopyConstant
// later moves the bytes from the block as it is then. A changed value therefore only needs Touch,
// while a changed layout needs ResetCommands because the registered offsets and names no longer
// match. Serialize stores the block first and then the texture descriptors.
void Material::CreateStreamBuffer(const InputElementDesc* elements, uint32_t count)
{
    InputLayout* layout =
        InputLayoutTree::GetInstance().CreateLayout(elements, count, InputLayout::kStrideUnknown, true);
    // Without a layout the material keeps its former block and commands.
    if (!layout)
        return;
    const uint32_t size = layout->GetSize();
    // An empty layout still gets one byte, since SetLayoutAndData reports null data. The trailing
    // parentheses zero the array.
    m_block.SetLayoutAndData(layout, std::unique_ptr<unsigned char[]>(new unsigned char[size ? size : 1]()));
    ResetCommands();
}

void Material::AddTexture(Texture* texture)
{
    if (!texture)
    {
        ENGINE_ASSERT(false, "Null Texture : Material::AddTexture ");
        return;
    }
    m_textures.Add(texture);
}

bool Material::ReplaceTexture(Texture* texture)
{
    if (!ReplaceTextureOfName(m_textures, texture))
        return false;
    Touch();
    return true;
}

// Touches the material only when the stored bytes change. GetValue returns 0 for an unknown name,
// which ends the call, and the comparison is bitwise, so 0.0 and -0.0 count as different.
void Material::SetVec4(const char* name, const float* xyzw, uint32_t index)
{
    if (!m_block.GetLayout() || !xyzw)
        return;
    float current[4] = {};
    if (m_block.GetValue(name, current, 1, index) == 0 || std::memcmp(current, xyzw, sizeof(current)) == 0)
        return;
    m_block.SetValue(name, xyzw, 1, index);
    Touch();
}

void Material::SetVec2(const char* name, float x, float y, uint32_t index)
{
    if (!m_block.GetLayout())
        return;
    const float value[2] = {x, y};
    float current[2] = {};
    if (m_block.GetValue(name, current, 1, index) == 0 || std::memcmp(current, value, sizeof(value)) == 0)
        return;
    m_block.SetValue(name, value, 1, index);
    Touch();
}

// The result is true only when there is nothing to copy. A constant that is passed over for its
// size is logged and the others are still registered.
bool Material::Apply(Property*, PropertyBufferBlock* block, DrawGeometry*, const RenderDrawItem*)
{
    if (!block)
    {
        ENGINE_ASSERT(false, "Buffer NULL in Material Property Modifier : ");
        return false;
    }
    const uint32_t count = m_block.GetElementCount();
    if (count == 0)
        return true;
    InputLayout* layout = m_block.GetLayout();
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t offset = 0;
        uint32_t size = 0;
        layout->GetOffsetAndSize(i, false, offset, size);
        // Offset and size share one 32-bit user value, 16 bits each, so neither may exceed 65535.
        if (offset > 0xFFFF || size > 0xFFFF)
        {
            LogMessage(LOG_POS, "Material constant \"%s\" lies beyond 64 KB and is not copied",
                       layout->GetElement(i).name);
            continue;
        }
        // The zeroed array keeps its last byte, so the name stays terminated and at most 31
        // characters are passed.
        char name[32] = {};
        std::memcpy(name, layout->GetElement(i).name, sizeof(name) - 1);
        // A constant at offset 16 with 12 bytes is packed as 0x0010000C; CopyConstant splits it
        // back into 16 and 12.
        CreateCommandLayout<Material>(block->layout, &Material::CopyConstant, 0, name, size,
                                      offset << 16 | size);
    }
    return false;
}

void Material::CopyConstant(unsigned char* destination, uint32_t size, PropertyApplyContext&,
                            uint32_t userValue)
{
    const uint32_t offset = userValue >> 16;
    uint32_t bytes = userValue & 0xFFFF;
    // The destination may be smaller than the constant; the copy is then cut to fit it.
    if (bytes > size)
        bytes = size;
    // A range that ends past the block's data is not copied at all, and the destination keeps what
    // it held.
    if (uint64_t(offset) + bytes > m_block.GetDataSize())
        return;
    std::memcpy(destination, m_block.GetData() + offset, bytes);
}

Texture* Material::GetTexture(uint32_t index) const
{
    return index < uint32_t(m_textures.Count()) ? m_textures[int(index)] : nullptr;
}

// Relies on the list holding no null entry, which AddTexture refuses.
bool Material::IsReady() const
{
    for (const Texture* texture : m_textures)
        if (!texture->IsReady())
            return false;
    return true;
}

void Material::DeclareConstants(std::vector<InputElementDesc>& elements)
{
    const InputLayout* layout = m_block.GetLayout();
    if (!layout)
        return;
    elements.reserve(elements.size() + layout->GetElementCount());
    for (uint32_t i = 0; i < layout->GetElementCount(); ++i)
        elements.push_back(layout->GetElement(i));
}

void Material::AddConstant(const InputElementDesc& desc)
{
    m_block.AddConstant(desc);
    // The commands registered so far miss the new constant.
    ResetCommands();
}

bool Material::Accept(PropertyVisitor& visitor)
{
    return visitor.VisitMaterial(*this);
}

// Writing and reading must keep the same order: block, count, descriptors. The count starts at 0
// when reading, and a failure up to there leaves the texture list as it was.
void Material::Serialize(Serializer serializer)
{
    SerializationManager& manager = serializer.GetManager();
    const bool reading = serializer.IsReading();
    m_block.Serialize(Serializer(manager));
    uint32_t count = reading ? 0 : uint32_t(m_textures.Count());
    serializer.SerializeUInt(&count);
    if (serializer.HasFailed())
        return;
    if (!reading)
    {
        for (Texture* texture : m_textures)
            texture->m_desc.Serialize(Serializer(manager));
        return;
    }
    // A large count is only reported here; reading goes on unless CheckCount refuses it.
    if (count >= kManyTextures)
        ENGINE_ASSERT(false, "Large number of textures!");
    // A descriptor takes at least its two lengths and its flag.
    if (!manager.CheckCount(int64_t(count), 9, sizeof(Texture*)))
        return;
    // A skipping run leaves the present textures in place, yet the loop below still reads every
    // descriptor so that the stream moves past them.
    if (!serializer.IsSkipping())
        m_textures.Clear();
    Bucket* bucket = manager.GetBucket();
    for (uint32_t i = 0; i < count && !serializer.HasFailed(); ++i)
    {
        TextureDesc desc;
        desc.Serialize(Serializer(manager));
        // A shape's material is never drawn: it takes no textures.
        if (serializer.HasFailed() || serializer.IsSkipping() || LinkShape::ForRun(manager))
            continue;
        // Without a bucket there is no texture to look up, so AddTexture reports a null for each
        // descriptor and appends nothing.
        AddTexture(bucket ? bucket->GetTexture(desc) : nullptr);
    }
}
} // namespace ZorRenderer
