// The property: its modifier list, key and versions, buffer layout and application.
#include "ZorRenderer/Property.h"

#include <algorithm>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/InputLayoutMap.h"
#include "ZorRenderer/InputLayoutTree.h"
#include "ZorRenderer/PropertyModifier.h"
#include "ZorRenderer/Shader.h"

namespace ZorRenderer
{
namespace
{
// One CRC-32 step over the four bytes of value, most significant first.
uint32_t CrcStep(uint32_t crc, uint32_t value)
{
    crc = ~crc;
    for (int shift = 24; shift >= 0; shift -= 8)
        crc = Common::Crc32TableEntry(uint8_t((crc ^ (value >> shift)) & 0xFF)) ^ (crc >> 8);
    return ~crc;
}

BufferReference* MakeBuffer(const std::vector<InputElementDesc>& elements, uint32_t rows)
{
    if (elements.empty())
        return nullptr;
    InputLayout* layout =
        InputLayoutTree::GetInstance().GetLayout(elements.data(), uint32_t(elements.size()));
    if (!layout)
        return nullptr;
    BufferReference* buffer =
        CreateConstantBufferReference(layout->GetSize() * std::max<uint32_t>(rows, 1),
                                      BBF_RESOURCE_SYSTEMMEMORY | BBF_RESOURCE_CONSTANTS, layout);
    buffer->AddRef();
    return buffer;
}
} // namespace

Property::PropMod Property::MakeEntry(PropertyModifier* modifier) const
{
    PropMod entry;
    entry.modifier = modifier;
    entry.hasTextures = modifier->GetTextureCount() != 0 ? 1 : 0;
    entry.shaderInput = modifier->IsShaderInput() ? 1 : 0;
    entry.dynamic = modifier->GetVersion(2) != modifier->GetVersion(1) ? 1 : 0;
    return entry;
}

void Property::Invalidate()
{
    m_flags = (m_flags & ~(kRenderableMask | kInstancedMask)) | kRenderableUnknown | kInstancedUnknown;
    SetLastKey(0xFFFFFFFFu, 0xFFFFFFFFu);
}

void Property::AddModifier(PropertyModifier* modifier)
{
    if (!modifier)
        return;
    if (!modifier->IsOrphan())
        modifier->AddRef();
    m_modifiers.push_back(MakeEntry(modifier));
    if (m_modifiers.back().hasTextures)
    {
        m_flags &= ~kAllReady;
        m_flags |= kTextureSetChanged;
    }
    Invalidate();
}

void Property::RemoveModifier(PropertyModifier* modifier)
{
    const auto found = std::find_if(m_modifiers.begin(), m_modifiers.end(),
                                    [modifier](const PropMod& entry) { return entry.modifier == modifier; });
    if (found != m_modifiers.end())
    {
        if (found->hasTextures)
            m_flags |= kTextureSetChanged;
        m_modifiers.erase(found);
        if (!modifier->IsOrphan())
            modifier->Release();
    }
    Invalidate();
}

PropertyModifier* Property::GetModifier(uint32_t index) const
{
    return index < m_modifiers.size() ? m_modifiers[index].modifier : nullptr;
}

PropertyModifier* Property::FindModifier(uint32_t classId, uint32_t nth) const
{
    for (const PropMod& entry : m_modifiers)
        if (entry.modifier->GetClassId() == classId && nth-- == 0)
            return entry.modifier;
    return nullptr;
}

uint32_t Property::SetQuantity(uint32_t quantity)
{
    const uint32_t capacity = m_pBuffers[2] ? m_pBuffers[2]->GetElementCount() : 0;
    if (quantity > capacity)
    {
        ENGINE_ASSERT(false, "Invalid quantity number");
        // More rows than the instance buffer holds would be read past its end.
        m_quantity = capacity;
        return 0;
    }
    m_quantity = quantity;
    return capacity;
}

InputLayout* Property::GetConstantLayout() const
{
    return m_pBuffers[0] ? m_pBuffers[0]->m_pLayout : nullptr;
}

void Property::Init()
{
    std::vector<InputElementDesc> constants;
    std::vector<InputElementDesc> dynamics;
    std::vector<InputElementDesc> instance;
    uint32_t largest = 0;
    for (const PropMod& entry : m_modifiers)
    {
        PropertyModifier* modifier = entry.modifier;
        if (modifier->GetVersion(2) == modifier->GetVersion(1))
            modifier->DeclareBuffers(constants, instance);
        else
            modifier->DeclareBuffers(dynamics, instance);
        largest = std::max(largest, modifier->GetMaxQuantity());
    }
    m_pBuffers[0] = MakeBuffer(constants, 1);
    m_pBuffers[1] = MakeBuffer(dynamics, 1);
    m_pBuffers[2] = MakeBuffer(instance, largest);
    if (!m_pDeviceMap)
        m_pDeviceMap = InputLayoutMap::Create();
    if (largest > 1)
        m_quantity = 0;
}

void Property::Release(Renderer& renderer)
{
    if (m_pDeviceMap)
        renderer.ReleaseParameterBlocks(m_pDeviceMap);
    InputLayoutMap::Release(m_pDeviceMap);
    m_pDeviceMap = nullptr;
    for (BufferReference*& buffer : m_pBuffers)
    {
        if (buffer)
            renderer.ReleaseReference(buffer);
        buffer = nullptr;
    }
    for (const PropMod& entry : m_modifiers)
        if (!entry.modifier->IsOrphan())
            entry.modifier->Release();
    m_modifiers.clear();
}

uint64_t Property::ComputeKey(uint32_t base)
{
    uint32_t sortRegister = 0;
    uint32_t textureRegister = 0;
    for (PropMod& entry : m_modifiers)
    {
        if (entry.sortKey == 0)
            entry.sortKey = entry.modifier->GetSortKey();
        sortRegister = CrcStep(sortRegister, entry.sortKey);
        if (entry.hasTextures == 1)
            textureRegister = CrcStep(textureRegister, entry.sortKey);
    }
    if (m_pShader)
    {
        const uint32_t effect = m_pShader->GetEffectValue();
        sortRegister ^= effect;
        textureRegister ^= int32_t(effect) < 0 ? 0xFFFFFFFFu : 0u;
    }
    return (uint64_t(textureRegister) << 32 | sortRegister) + uint64_t(base);
}

PropertyChanges Property::CheckChanges(int32_t frame, uint32_t base)
{
    PropertyChanges changes;
    changes.key = ComputeKey(base);
    changes.keyChanged = changes.key != GetLastKey();
    for (const PropMod& entry : m_modifiers)
    {
        if (entry.appliedVersion == -1)
        {
            changes.anyChanged = true;
            continue;
        }
        if (entry.modifier->GetVersion(frame) != entry.appliedVersion)
        {
            changes.anyChanged = true;
            changes.appliedChanged = true;
        }
    }
    return changes;
}

void Property::StoreVersions(int32_t frame)
{
    for (PropMod& entry : m_modifiers)
        entry.appliedVersion = entry.modifier->GetVersion(frame);
}

void Property::ResetVersions()
{
    for (PropMod& entry : m_modifiers)
        entry.appliedVersion = -1;
}

bool Property::ApplyModifier(PropertyApplyContext& context, int index, int buffer)
{
    if (!context.blocks[buffer])
        return true;
    const bool cached = index < PropertyApplyContext::kCachedModifiers;
    if (cached && context.cache[index][buffer] == PropertyApplyContext::kDeclined)
        return true;
    if (m_modifiers[size_t(index)].modifier->ApplyToBuffer(context, buffer))
        return true;
    if (cached)
        context.cache[index][buffer] = PropertyApplyContext::kDeclined;
    return false;
}

bool Property::Apply(PropertyApplyContext& context, bool excludeInstanced, bool onlyChanged, uint32_t classId)
{
    if (m_unique)
        onlyChanged = false;
    bool failed = false;
    for (size_t i = 0; i < m_modifiers.size(); ++i)
    {
        const PropMod& entry = m_modifiers[i];
        PropertyModifier* modifier = entry.modifier;
        if (entry.shaderInput != 1)
            continue;
        if (classId != 0 && modifier->GetClassId() != classId)
            continue;
        if (excludeInstanced && modifier->IsInstanced())
            continue;
        if (onlyChanged && modifier->GetVersion(context.frame) == entry.appliedVersion)
            continue;
        const int index = int(i);
        context.modifier = index;
        failed |= !ApplyModifier(context, index, 0);
        failed |= !ApplyModifier(context, index, 1);
        if (!context.instancingOff)
            failed |= !ApplyModifier(context, index, 2);
    }
    if (failed)
        ENGINE_ASSERT(false,
                      "Property can't apply modifier on shader : check that you overload correctly Apply "
                      "method on PropertyModifier");
    return true;
}

bool Property::IsReady()
{
    if (m_flags & kAllReady)
        return true;
    for (const PropMod& entry : m_modifiers)
        if (!entry.modifier->IsReady())
            return false;
    m_flags |= kAllReady;
    return true;
}

bool Property::IsRenderable()
{
    if (m_flags & kRenderableUnknown)
    {
        const bool renderable =
            std::all_of(m_modifiers.begin(), m_modifiers.end(),
                        [](const PropMod& entry) { return entry.modifier->IsRenderable(); });
        m_flags = (m_flags & ~kRenderableMask) | (renderable ? kRenderable : 0);
    }
    return (m_flags & kRenderableMask) == kRenderable;
}

bool Property::IsInstanced()
{
    if (m_flags & kInstancedUnknown)
    {
        const bool instanced =
            std::any_of(m_modifiers.begin(), m_modifiers.end(),
                        [](const PropMod& entry) { return entry.modifier->IsInstanced(); });
        m_flags = (m_flags & ~kInstancedMask) | (instanced ? kInstanced : 0);
    }
    return (m_flags & kInstancedMask) == kInstanced;
}
} // namespace ZorRenderer
