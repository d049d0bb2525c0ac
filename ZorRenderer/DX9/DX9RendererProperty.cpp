// The renderer's property application: bringing a property's buffers up to date, recording
// and replaying the parameter blocks that bind them (and its textures) to an effect.
#include <cstring>

#include "Common/Logger.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/DX9/ParameterBlock.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/InputLayout.h"
#include "ZorRenderer/InputLayoutMap.h"
#include "ZorRenderer/Property.h"
#include "ZorRenderer/PropertyModifier.h"
#include "ZorRenderer/Shader.h"
#include "ZorRenderer/Texture.h"

namespace ZorRenderer
{
namespace
{
// The shader's handle cache is keyed by the layouts of the property's two buffers, so that
// properties laid out alike share their handles.
uint64_t HandleCacheKey(const Property& property)
{
    // A missing buffer or layout counts as id 0, so properties without buffers share one key.
    const BufferReference* constants = property.GetConstantBuffer();
    const BufferReference* dynamics = property.GetDynamicBuffer();
    const uint32_t first = constants && constants->m_pLayout ? constants->m_pLayout->GetId() : 0;
    const uint32_t second = dynamics && dynamics->m_pLayout ? dynamics->m_pLayout->GetId() : 0;
    // The constant layout takes the high half: ids 3 and 5 give 0x0000000300000005. Swapping the
    // two ids therefore gives a different key.
    return uint64_t(first) << 32 | second;
}

uint32_t ElementCount(const BufferReference* buffer)
{
    return buffer && buffer->m_pLayout ? buffer->m_pLayout->GetElementCount() : 0;
}

uint32_t TextureCount(const Property& property)
{
    // Counts texture slots, including those with a null texture, because BindTextureParameters
    // uses up a handle index for each slot.
    uint32_t count = 0;
    for (uint32_t i = 0; i < property.GetModifierCount(); ++i)
        count += property.GetModifier(i)->GetTextureCount();
    return count;
}

// Indexed like the buffers array in ApplyProperty: constant, dynamic, instance.
const char* const kBufferAllocMessages[3] = {"Property : Can't alloc device side constant buffer ",
                                             "Property : Can't alloc device side dynamic buffer ",
                                             "Property : Can't alloc device side instance buffer "};
} // namespace

// Brings the property's buffers up to date and returns which parameter blocks must be bound again:
// bit 0 for the constant block, bit 1 for the dynamic one. Zero means that blocks recorded earlier
// still hold.
uint32_t Renderer::ApplyProperty(Property* property, DrawGeometry* owner, const RenderDrawItem* items,
                                 uint32_t count, Shader* shader, bool forceConstant, bool forceDynamic,
                                 uint32_t applyArgument)
{
    if (!property || property->GetModifierCount() == 0)
        return 3;
    const PropertyChanges changes = property->CheckChanges(m_frameCount, uint32_t(m_resetCount));
    BufferReference* buffers[3] = {property->GetConstantBuffer(), property->GetDynamicBuffer(),
                                   property->GetInstanceBuffer()};
    const uint64_t cacheKey = HandleCacheKey(*property);
    // Records the state that later calls compare with. Once it has run, the same change isn't
    // reported again, so callers must act on the returned mask.
    const auto store = [&]
    {
        property->SetLastKey(uint32_t(changes.key), uint32_t(changes.key >> 32));
        property->StoreVersions(m_frameCount);
    };
    // With no buffer to fill, only the mask matters. A change of both kinds gives 3, of the first
    // kind 1, of the second 2, and a changed key alone gives 3.
    if (!buffers[0] && !buffers[1] && !buffers[2])
    {
        if (changes.keyChanged && shader)
            shader->InvalidateParameterHandles(cacheKey);
        // A unique property counts as applied each time, so here it doesn't take the early return
        // of 0.
        const bool applied = changes.appliedChanged || property->IsUnique();
        if (!changes.keyChanged && !changes.anyChanged && !applied)
            return 0;
        store();
        if (changes.anyChanged && applied)
            return 3;
        return changes.anyChanged ? 1 : applied ? 2 : 3;
    }
    bool created = false;
    for (int i = 0; i < 3; ++i)
    {
        if (!buffers[i] || buffers[i]->HasDeviceSide())
            continue;
        // Failure returns before the versions are stored, so the change is still there for the
        // next call to find.
        if (!CreateDeviceBuffer(buffers[i]))
        {
            LogMessage(LOG_POS, "%s", kBufferAllocMessages[i]);
            return 3;
        }
        created = true;
    }
    bool any = changes.anyChanged || forceConstant;
    bool applied = changes.appliedChanged || forceDynamic;
    // A new device buffer or a changed key needs all values written, not just the changed ones, as
    // does forcing both kinds.
    const bool full = (forceConstant && forceDynamic) || created || changes.keyChanged;
    if (full)
    {
        if (shader)
            shader->InvalidateParameterHandles(cacheKey);
        any = applied = true;
    }
    else if (!any && !applied)
    {
        store();
        return 0;
    }
    PropertyBufferBlock blocks[3];
    PropertyApplyContext context;
    // The instance buffer is offered whenever this point is reached; the other two only when their
    // kind of change calls for it.
    const bool offered[3] = {any, applied, true};
    for (int i = 0; i < 3; ++i)
    {
        if (!buffers[i] || !offered[i])
            continue;
        blocks[i] = PropertyBufferBlock{buffers[i], buffers[i]->m_pLayout, buffers[i]->GetSystemData(),
                                        buffers[i]->m_size};
        // A buffer without system memory gives the modifiers nothing to write to, so its block is
        // left out and it isn't marked changed below.
        if (blocks[i].data)
            context.blocks[i] = &blocks[i];
    }
    context.property = property;
    context.drawGeometry = owner;
    context.drawItems = items;
    context.link = items ? items->link : nullptr;
    context.node = items ? items->node : nullptr;
    context.camera = m_pCamera;
    context.itemCount = count;
    context.frame = m_frameCount;
    context.frameDelta = m_frameDelta;
    context.frameTime = m_frameTime;
    // Applied before the versions are stored: an only-changed apply compares with them.
    if (!property->Apply(context, false, !full, applyArgument))
        LogMessage(LOG_POS, "Prop Apply failed ");
    store();
    // If only the first kind changed and the constant buffer was offered, the result is 1. A full
    // apply gives 3 even where a buffer is missing, and the instance buffer adds no bit.
    uint32_t result = full ? 3 : 0;
    for (int i = 0; i < 3; ++i)
    {
        if (!context.blocks[i])
            continue;
        buffers[i]->MarkValid();
        buffers[i]->MarkChanged();
        result |= i < 2 ? 1u << i : 0u;
    }
    return result;
}

// Sends each element of the buffer to the effect parameter of the same name. The counter numbers
// the elements across the property's buffers and textures, and has to advance the same way on each
// path because it indexes the cached handles.
bool Renderer::BindBufferParameters(Shader* shader, BufferReference* buffer, uint64_t cacheKey,
                                    uint32_t& counter)
{
    InputLayout* layout = buffer->m_pLayout;
    if (!layout)
        return false;
    const uint32_t elements = layout->GetElementCount();
    const auto* data = static_cast<const unsigned char*>(LockBuffer(buffer, 0, 0, true, false));
    if (!data)
    {
        // The elements are counted even though nothing was bound, so whatever follows still finds
        // its own handles.
        counter += elements;
        return false;
    }
    Platform::Gpu::IGpuEffect* effect = shader->GetEffect();
    // The instanced kinds read the handles of their plain kind.
    const uint32_t kind = shader->GetCurrentTechnique() & Shader::TECHNIQUE_SKINNED;
    uint64_t offset = 0;
    bool bound = false;
    for (uint32_t i = 0; i < elements; ++i)
    {
        const InputElementDesc& element = layout->GetElement(i);
        const uint32_t bytes = InputLayout::GetElementBits(element) / 8;
        const uint32_t items = element.GetItemCount();
        const Platform::Gpu::EffectHandle handle =
            shader->GetParameterHandle(cacheKey, counter++, element.name, kind);
        const unsigned char* value = data + offset;
        // An element that runs past the end of the buffer is skipped, but offset and counter have
        // moved on, so later elements keep their places.
        const bool inside = offset + bytes <= buffer->m_size;
        offset += bytes;
        if (!handle || !inside)
            continue;
        bool done = false;
        // Each item is eight floats, or 32 bytes. The element must be large enough for all items
        // before the array is handed over.
        if (std::strcmp(element.name, "SKINBONEQUAT") == 0)
            done = uint64_t(items) * 32 <= bytes &&
                   effect->SetFloatArray(handle, reinterpret_cast<const float*>(value), items * 8);
        else if (element.format == FORMAT_MATRIX4X4 && items >= 2)
        {
            // The effect wants one pointer per matrix: three matrices give pointers at byte
            // offsets 0, 64 and 128. The member vector is reused, which saves an allocation per
            // call.
            m_matrixPointers.resize(items);
            for (uint32_t m = 0; m < items; ++m)
                m_matrixPointers[m] = reinterpret_cast<const float*>(value + m * 64);
            done = effect->SetMatrixTransposePointerArray(handle, m_matrixPointers.data(), items);
        }
        else if (element.format == FORMAT_MATRIX4X4)
            done = effect->SetMatrixTranspose(handle, reinterpret_cast<const float*>(value));
        else
            done = effect->SetValue(handle, value, bytes);
        if (!done)
            LogMessage(LOG_POS, "m_pEffect->SetValue( hParam, pData, size ) failed for \"%s\"", element.name);
        bound |= done;
    }
    UnlockBuffer(buffer);
    // The values have reached the effect. If the mark stayed, ApplyPropertyToShader would see the
    // buffer as changed on the next call and bind it again.
    buffer->ClearChanged();
    return bound;
}

bool Renderer::BindTextureParameters(Property* property, Shader* shader, uint64_t cacheKey, uint32_t& counter)
{
    Platform::Gpu::IGpuEffect* effect = shader->GetEffect();
    const uint32_t kind = shader->GetCurrentTechnique() & Shader::TECHNIQUE_SKINNED;
    bool bound = false;
    for (uint32_t i = 0; i < property->GetModifierCount(); ++i)
    {
        const PropertyModifier* modifier = property->GetModifier(i);
        for (uint32_t t = 0; t < modifier->GetTextureCount(); ++t)
        {
            Texture* texture = modifier->GetTexture(t);
            // The index advances for a null texture too, in step with TextureCount.
            const Platform::Gpu::EffectHandle handle =
                shader->GetParameterHandle(cacheKey, counter++, texture ? texture->GetName() : "", kind);
            if (!handle)
                continue;
            BufferReference* reference = texture->m_pRef;
            uint32_t device = 0;
            // A texture that isn't ready is bound as 0, so the parameter doesn't keep the texture
            // of an earlier draw.
            if (reference && (reference->GetStatus() & BUFFER_STATUS_READY) && CreateDeviceBuffer(reference))
                device = reference->m_deviceTexture;
            bound |= effect->SetTexture(handle, device);
        }
    }
    return bound;
}

// Without a pair, the values are set straight on the effect and the mask is ignored. With one,
// each block named in the mask is recorded again and the others are left as they are.
void Renderer::BindProperty(Property* property, Shader* shader, ParameterBlock* pair, uint32_t mask)
{
    Platform::Gpu::IGpuEffect* effect = shader->GetEffect();
    const uint64_t cacheKey = HandleCacheKey(*property);
    uint32_t counter = 0;
    for (int b = 0; b < 2; ++b)
    {
        BufferReference* buffer = property->GetBuffer(b);
        // The textures go with the first block.
        const bool textures = b == 0;
        if (pair && !(mask & (1u << b)))
        {
            // A skipped block still moves the counter. With 4 constant elements and 2 textures,
            // the dynamic elements start at index 6 whether or not block 0 is recorded.
            counter += ElementCount(buffer) + (textures ? TextureCount(*property) : 0);
            continue;
        }
        if (pair)
        {
            pair->Delete(b);
            // Nothing to bind: recorded as empty without asking the effect.
            if (!buffer && !(textures && TextureCount(*property) != 0))
            {
                // Empty differs from none: it counts as recorded, so the next call doesn't try
                // again.
                pair->blocks[b] = ParameterBlock::kEmpty;
                continue;
            }
            effect->BeginParameterBlock();
        }
        bool bound = buffer && BindBufferParameters(shader, buffer, cacheKey, counter);
        if (textures)
            bound |= BindTextureParameters(property, shader, cacheKey, counter);
        if (!pair)
            continue;
        // Closes the recording opened above; the binding calls in between report failure by value,
        // so this line is reached on each path.
        const Platform::Gpu::ParameterBlockHandle block = effect->EndParameterBlock();
        if (bound && block != ParameterBlock::kNone)
        {
            pair->blocks[b] = block;
            continue;
        }
        // A block in which nothing was bound is deleted at once and noted as empty, so it isn't
        // kept for replay.
        if (block != ParameterBlock::kNone)
            effect->DeleteParameterBlock(block);
        pair->blocks[b] = ParameterBlock::kEmpty;
    }
}

// Updates the property, then records its values in the blocks kept for this shader's constant
// layout, or sets them directly when blocks aren't wanted or possible. False means that the item
// can't be drawn now. ApplyParameterBlocks replays what is recorded here.
bool Renderer::ApplyPropertyToShader(Property* property, Shader* shader, bool useBlocks,
                                     const RenderDrawItem* first, const RenderDrawItem* last,
                                     InputLayoutMapData** used)
{
    if (!property || !shader || !shader->GetEffect())
        return false;
    const uint32_t count = first && last > first ? uint32_t(last - first) : 0;
    uint32_t mask =
        ApplyProperty(property, first ? first->owner : nullptr, first, count, shader, false, false, 0);
    if (!useBlocks)
        mask = 3;
    InputLayoutMap* map = property->GetDeviceMap();
    InputLayout* layout = shader->GetConstantLayout();
    InputLayoutMapData* entry = nullptr;
    ParameterBlock* pair = nullptr;
    if (useBlocks && map && layout)
    {
        entry = map->Find(layout);
        pair = entry ? static_cast<ParameterBlock*>(entry->payload) : nullptr;
        // A unique property records both blocks again on each call, whatever ApplyProperty found.
        if (property->IsUnique())
            mask = 3;
        else
            for (int b = 0; b < 2; ++b)
            {
                // A buffer changed by anything but this property's own application.
                const BufferReference* buffer = property->GetBuffer(b);
                if (buffer && (buffer->GetStatus() & BUFFER_STATUS_CHANGED))
                    mask |= 1u << b;
            }
        // Stale blocks go before the readiness test. ApplyProperty has already stored the
        // versions, so after an early return the next call may see no change; the missing blocks
        // then force the recording.
        if (pair)
            for (int b = 0; b < 2; ++b)
                if (mask & (1u << b))
                    pair->Delete(b);
    }
    if (!property->IsReady())
        return false;
    if (!useBlocks || !map || !layout)
    {
        BindProperty(property, shader, nullptr, 3);
        return true;
    }
    // The quick way out: same effect and layout key, nothing changed and both blocks recorded, so
    // there is nothing to bind.
    if (pair && pair->effect == shader->GetEffect() && pair->layoutKey == shader->GetLayoutKey() &&
        mask == 0 && pair->IsRecorded(0) && pair->IsRecorded(1))
    {
        if (used)
            *used = entry;
        return true;
    }
    if (!pair)
    {
        if (!entry)
            entry = map->Add(layout);
        pair = entry ? ParameterBlock::Take() : nullptr;
        if (!pair)
            return false;
        entry->payload = pair;
    }
    // Blocks belong to the effect that recorded them, so they are deleted while the pair still
    // names that effect.
    if (pair->effect != shader->GetEffect())
    {
        pair->Delete(0);
        pair->Delete(1);
        pair->effect = shader->GetEffect();
    }
    pair->layoutKey = shader->GetLayoutKey();
    // One missing block causes both to be recorded: a mask of 2 with block 0 missing becomes 3.
    if (!pair->IsRecorded(0) || !pair->IsRecorded(1))
        mask = 3;
    BindProperty(property, shader, pair, mask);
    if (used)
        *used = entry;
    return true;
}

// Replays the blocks that ApplyPropertyToShader recorded. The pair is looked up by the shader's
// constant layout unless the caller passes one. False means that nothing was replayed or that the
// replay failed.
bool Renderer::ApplyParameterBlocks(Property* property, Shader* shader, bool apply, ParameterBlock* pair)
{
    if (!apply || !property || !shader || !property->GetDeviceMap())
        return false;
    InputLayout* layout = shader->GetConstantLayout();
    if (!layout || layout->GetElementCount() == 0)
        return false;
    if (!pair)
    {
        const InputLayoutMapData* entry = property->GetDeviceMap()->Find(layout);
        pair = entry ? static_cast<ParameterBlock*>(entry->payload) : nullptr;
    }
    // Two shaders can share a constant layout and so find the same pair, but a block can be
    // replayed only on the effect it was recorded with.
    if (!pair || pair->effect != shader->GetEffect())
        return false;
    if (!pair->Apply())
    {
        LogMessage(LOG_POS, "Apply error");
        return false;
    }
    return true;
}

// Gives the pairs back through ParameterBlock::Return and clears the payloads, so that a later
// bind takes a new pair. The entries stay in the map, and nested maps are handled the same way
// until one is null.
void Renderer::ReleaseParameterBlocks(InputLayoutMap* map)
{
    if (!map)
        return;
    const auto& entries = map->GetEntries();
    for (int i = 0; i < entries.Count(); ++i)
    {
        InputLayoutMapData* data = entries[i].value;
        ParameterBlock::Return(static_cast<ParameterBlock*>(data->payload));
        data->payload = nullptr;
        ReleaseParameterBlocks(data->nested);
    }
}

// Applies the property outside a draw. The frame values and camera are stored in members first,
// because ApplyProperty reads them from there.
void Renderer::UpdateProperty(Property* property, float frameDelta, float frameTime, PropertyModifier* camera,
                              const RenderDrawItem* item, uint32_t classId)
{
    if (!property)
        return;
    m_frameDelta = frameDelta;
    m_frameTime = frameTime;
    m_pCamera = camera;
    uint32_t mask = ApplyProperty(property, item ? item->owner : nullptr, item, item ? 1 : 0,
                                  property->GetShader(), false, false, classId);
    if (property->IsUnique())
        mask = 3;
    // ApplyProperty has stored the new versions, so later draws may not notice this change.
    // Deleting the affected blocks for each shader layout in the map makes the next bind record
    // them again.
    if (mask == 0 || !property->GetDeviceMap())
        return;
    const auto& entries = property->GetDeviceMap()->GetEntries();
    for (int i = 0; i < entries.Count(); ++i)
        if (auto* pair = static_cast<ParameterBlock*>(entries[i].value->payload))
            for (int b = 0; b < 2; ++b)
                if (mask & (1u << b))
                    pair->Delete(b);
}
} // namespace ZorRenderer
