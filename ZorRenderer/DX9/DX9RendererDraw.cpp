// The renderer's draw submission: streams and instancing frequencies, runs of one shader split
// into batches (drawn under one pass loop) and instanced draws (one draw for many items),
// pass execution with targets, clears and the restore pass, and immediate draws.
#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

#include "Common/Crc32.h"
#include "Common/Logger.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/Camera.h"
#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/InputLayout.h"
#include "ZorRenderer/Material.h"
#include "ZorRenderer/Property.h"
#include "ZorRenderer/PropertyModifier.h"
#include "ZorRenderer/Shader.h"

namespace ZorRenderer
{
namespace
{
using namespace Platform::Gpu;

// Entries held in place up to N, then all on the heap.
template <typename T, size_t N> class InlineList
{
public:
    // Pushing entry N + 1 moves the list to the heap. With N = 16, the 17th push copies the 16
    // inline entries over and appends the new one, so pointers taken from begin() before that push
    // no longer point into the live list.
    void PushBack(const T& value)
    {
        // A filled heap is the sign that the list has spilled; begin() makes the same test, so the
        // two agree on where the entries live.
        if (m_heap.empty() && m_count < N)
        {
            m_inline[m_count++] = value;
            return;
        }
        if (m_heap.empty())
            m_heap.assign(m_inline, m_inline + m_count);
        m_heap.push_back(value);
        ++m_count;
    }
    T* begin() { return m_heap.empty() ? m_inline : m_heap.data(); }
    T* end() { return begin() + m_count; }
    size_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    // The heap vector is emptied, so the next push goes to the inline array again. Old inline
    // values stay in place, but m_count hides them.
    void Clear()
    {
        m_heap.clear();
        m_count = 0;
    }
    bool OnHeap() const { return !m_heap.empty(); }

private:
    T m_inline[N] = {};
    std::vector<T> m_heap;
    size_t m_count = 0;
};

// The technique the item's step chose, else its own shader.
Shader* ShaderOf(const RenderDrawItem& item)
{
    if (item.technique)
        return item.technique;
    return item.owner ? item.owner->m_property.GetShader() : nullptr;
}

// Sums in 64 bits and caps the result, so a huge total can't wrap to a small one. A capped total
// is too large for EnsureInstanceBuffer to allocate. Each item must have an owner.
uint32_t InstanceCount(const RenderDrawItem* first, const RenderDrawItem* last)
{
    uint64_t total = 0;
    for (const RenderDrawItem* item = first; item < last; ++item)
        total += item->owner->m_property.GetQuantity();
    return uint32_t(std::min<uint64_t>(total, 0xFFFFFFFFu));
}

// Copies the elements of a row of the source layout into the elements of the same names of a
// row of the destination layout.
void CopyRowByNames(unsigned char* destination, const InputLayout& to, const unsigned char* source,
                    const InputLayout& from)
{
    // Destination elements lie back to back, so their offsets are a running sum of their sizes.
    // Source offsets are looked up by name, since the two layouts may order their elements
    // differently.
    uint32_t offset = 0;
    for (uint32_t i = 0; i < to.GetElementCount(); ++i)
    {
        const InputElementDesc& element = to.GetElement(i);
        const uint32_t size = InputLayout::GetElementBits(element) / 8;
        uint32_t sourceOffset = 0;
        uint32_t sourceSize = 0;
        from.GetOffsetAndSize(element.name, false, sourceOffset, sourceSize);
        // An element missing from the source keeps what the destination row already holds. The
        // smaller size wins: a 12-byte source for a 16-byte element replaces the first 12 bytes
        // and leaves the last 4.
        if (sourceSize != 0)
            std::memcpy(destination + offset, source + sourceOffset, std::min(size, sourceSize));
        offset += size;
    }
}

// A draw geometry with a geometry; reports what is missing.
bool IsDrawable(const DrawGeometry* drawGeometry)
{
    if (!drawGeometry)
    {
        LogMessage(LOG_POS, "Null drawgeometry ");
        return false;
    }
    if (!drawGeometry->m_pGeometry)
    {
        LogMessage(LOG_POS, "Null geometry");
        return false;
    }
    return true;
}

// Each byte becomes one UTF-16 unit, so multi-byte sequences are not decoded. A null name gives an
// empty string and text stops at 512 units.
std::u16string Widen(const char* name)
{
    std::u16string text;
    // The cast through uint8_t keeps bytes above 127 from being sign-extended: 0xE9 becomes 0x00E9
    // and not 0xFFE9.
    for (; name && *name && text.size() < 512; ++name)
        text += char16_t(uint8_t(*name));
    return text;
}
} // namespace

// Work that DrawShaderRun has gathered but not yet drawn. It flushes one list before adding to the
// other, so at most one holds entries at a time and the draw order follows the items. The entries
// point into the caller's item array, which must stay in place until the flush.
struct Renderer::DrawQueue
{
    // A half-open range of items with the same full key.
    struct Batch
    {
        const RenderDrawItem* first = nullptr;
        const RenderDrawItem* last = nullptr;
    };
    // A half-open range drawn with the geometry and property of its first item. The instance count
    // is the sum of the items' quantities, so it can exceed the number of items.
    struct Instanced
    {
        const RenderDrawItem* first = nullptr;
        const RenderDrawItem* last = nullptr;
        uint32_t kind = Shader::TECHNIQUE_INSTANCED;
        uint32_t instances = 0;
    };
    InlineList<Batch, 16> batches;
    // The queued batches share one technique, so this flag has to match before another batch may
    // join them.
    bool batchesSkinned = false;
    InlineList<Instanced, 4> instanced;
    // The last key of the property behind the queued entries; all bits set stands for no entry
    // yet.
    uint64_t instancedKey = ~uint64_t(0);
};

uint32_t Renderer::GetD3D9PrimitiveTypeFromTopology(int32_t topology)
{
    switch (topology)
    {
    case TOPOLOGY_POINTLIST:
        return PRIMITIVE_POINTLIST;
    case TOPOLOGY_LINELIST:
        return PRIMITIVE_LINELIST;
    case TOPOLOGY_TRIANGLELIST:
        return PRIMITIVE_TRIANGLELIST;
    case TOPOLOGY_TRIANGLESTRIP:
        return PRIMITIVE_TRIANGLESTRIP;
    case TOPOLOGY_LINESTRIP:
        return PRIMITIVE_LINESTRIP;
    default:
        return PRIMITIVE_INVALID;
    }
}

void Renderer::BeginPerfEvent(uint32_t colour, const char* name)
{
    if (m_pDevice)
        m_pDevice->BeginEvent(colour, Widen(name).c_str());
}

void Renderer::EndPerfEvent()
{
    if (m_pDevice)
        m_pDevice->EndEvent();
}

void Renderer::PerfMarker(uint32_t colour, const char* name)
{
    if (m_pDevice)
        m_pDevice->SetMarker(colour, Widen(name).c_str());
}

// Layouts are gathered in the order of m_pDatas, the same order in which SetGeometryStreams
// numbers the vertex streams. Index buffers add nothing here, and the instance layout, when given,
// is passed separately.
DeclarationHandle Renderer::GetGeometryDeclaration(Geometry* geometry, InputLayout* instance)
{
    InputLayout* layouts[16];
    uint32_t count = 0;
    for (BufferReference* stream : geometry->m_pDatas)
        if (stream && (stream->m_flags & BBF_RESOURCE_VERTEXBUFFER) && stream->m_pLayout && count < 16)
            layouts[count++] = stream->m_pLayout;
    return GetVertexDeclaration(layouts, count, instance);
}

// Zero instances means a plain draw. Otherwise the shader's instance buffer goes on the stream
// after the geometry's own. False means that the caller must not draw, though some streams may
// already have been set.
bool Renderer::SetGeometryStreams(Geometry* geometry, Shader* shader, bool setDeclaration, uint32_t instances)
{
    if (!m_pDevice || !geometry)
        return false;
    if (setDeclaration)
    {
        // Only an instanced draw has the instance layout in its declaration; a plain draw has no
        // stream to feed those elements.
        InputLayout* instance = instances > 0 && shader ? shader->GetInstanceLayout() : nullptr;
        m_pDevice->SetVertexDeclaration(GetGeometryDeclaration(geometry, instance));
    }
    uint32_t stream = 0;
    for (BufferReference* reference : geometry->m_pDatas)
    {
        if (!reference)
        {
            LogMessage(LOG_POS, "Unvalid input stream for geometry");
            return false;
        }
        // A buffer that isn't ready yet makes the draw fail without a log message, unlike a
        // missing stream or device buffer.
        if (!(reference->GetStatus() & BUFFER_STATUS_READY))
            return false;
        if (!reference->HasDeviceSide())
        {
            LogMessage(LOG_POS, "No device side buffer created");
            return false;
        }
        // Only vertex buffers use up a stream number, so after the loop the counter is also the
        // number of the free stream for instance data.
        if (reference->m_flags & BBF_RESOURCE_VERTEXBUFFER)
            m_pDevice->SetStreamSource(stream++, reference->m_deviceBuffer, 0, reference->GetStride());
        else if (reference->m_flags & (BBF_RESOURCE_INDEXBUFFER | BBF_RESOURCE_INDEXBUFFER16))
            m_pDevice->SetIndices(reference->m_deviceBuffer);
    }
    if (instances == 0)
        return true;
    BufferReference* buffer = shader ? shader->GetInstanceBuffer() : nullptr;
    // The sum is taken in 64 bits so that it can't wrap. With 900 rows used and 200 instances, the
    // buffer needs at least 1100 rows.
    if (!buffer || buffer->GetElementCount() < shader->GetInstancesUsed() + uint64_t(instances))
    {
        LogMessage(LOG_POS, "Instance buffer too small !");
        return false;
    }
    // Each geometry stream is repeated once per instance, while the instance stream moves on by
    // one row per instance.
    for (uint32_t s = 0; s < stream; ++s)
        m_pDevice->SetStreamSourceFreq(s, STREAMSOURCE_INDEXEDDATA | instances);
    m_pDevice->SetStreamSourceFreq(stream, STREAMSOURCE_INSTANCEDATA | 1);
    // Reading starts after the rows used by earlier draws, which is where FillInstanceBuffer
    // wrote. With 100 rows used and a stride of 64, the offset is 6400 bytes.
    return m_pDevice->SetStreamSource(stream, buffer->m_deviceBuffer,
                                      shader->GetInstancesUsed() * buffer->GetStride(), buffer->GetStride());
}

// Stream frequencies stay on the device until changed, so without this reset a later plain draw
// would still be treated as instanced.
void Renderer::ResetStreamFrequencies(Geometry* geometry)
{
    if (!m_pDevice || !geometry)
        return;
    // The bound is inclusive to reach the instance stream too: a geometry with two streams resets
    // streams 0, 1 and 2.
    for (uint32_t s = 0; s <= geometry->GetStreamCount(); ++s)
        m_pDevice->SetStreamSourceFreq(s, 1);
}

void Renderer::DrawPrimitives(DrawGeometry* drawGeometry)
{
    if (!IsDrawable(drawGeometry))
        return;
    const uint32_t type = GetD3D9PrimitiveTypeFromTopology(drawGeometry->m_pGeometry->m_topology);
    // Only draws that the device accepts are counted; a missing device ends up in the log like a
    // refused draw.
    if (m_pDevice && m_pDevice->DrawPrimitive(type, drawGeometry->m_index, drawGeometry->m_count))
        ++m_drawCount;
    else
        LogMessage(LOG_POS, "m_pD3DDevice->DrawPrimitive( type, m_index, m_count ) failed");
}

void Renderer::DrawIndexedPrimitives(DrawGeometry* drawGeometry)
{
    if (!IsDrawable(drawGeometry))
        return;
    const uint32_t type = GetD3D9PrimitiveTypeFromTopology(drawGeometry->m_pGeometry->m_topology);
    if (m_pDevice &&
        m_pDevice->DrawIndexedPrimitive(type, 0, drawGeometry->m_minindex, drawGeometry->m_verticesused,
                                        drawGeometry->m_index, drawGeometry->m_count))
        ++m_drawCount;
    else
        LogMessage(LOG_POS,
                   "m_pD3DDevice->DrawIndexedPrimitive( type, 0, m_minindex, m_verticesused, m_index, "
                   "m_count ) failed");
}

// A missing geometry takes the DrawPrimitives path, where IsDrawable reports it. The draw geometry
// itself must not be null.
void Renderer::DrawItemGeometry(DrawGeometry* drawGeometry)
{
    if (drawGeometry->m_pGeometry && drawGeometry->m_pGeometry->IsIndexed())
        DrawIndexedPrimitives(drawGeometry);
    else
        DrawPrimitives(drawGeometry);
}

// Calls draw once for each drawing pass of the shader's current technique, so the technique must
// be selected and the parameters prepared beforehand. The callback runs between BeginPass and
// EndPass and has to commit any parameter it changes there.
template <typename Draw> void Renderer::RunPasses(Shader* shader, Draw&& draw)
{
    IGpuEffect* effect = shader->GetEffect();
    const ShaderTechniqueRecord& record = shader->GetTechniqueRecord(shader->GetCurrentTechnique());
    uint32_t passes = 0;
    // The flags tell the effect not to save device state, so End() puts nothing back. A technique
    // that needs its states undone brings its own restore pass.
    if (!effect->Begin(passes, FX_DONOTSAVESTATE | FX_DONOTSAVESHADERSTATE | FX_DONOTSAVESAMPLERSTATE))
    {
        LogMessage(LOG_POS, "m_pEffect->Begin( &passes, flags ) failed");
        return;
    }
    // The record holds a fixed number of passes, so the count is capped before it serves as an
    // index.
    passes = std::min(passes, ShaderTechniqueRecord::kMaxPasses);
    bool restore = false;
    if (record.restorePass && passes > 0)
    {
        const EffectTechniqueDesc* desc = effect->GetTechniqueDesc(record.handle);
        // The record's flag alone isn't enough: the last pass to be run must also bear the restore
        // name, compared without regard to case. Otherwise it is drawn like the others.
        restore = desc && desc->passes.size() >= passes &&
                  strcasecmp(desc->passes[passes - 1].name.c_str(), Shader::GetRestorePassName()) == 0;
    }
    // With three passes and a restore pass, passes 0 and 1 draw and pass 2 runs after them without
    // a draw.
    const uint32_t drawn = restore ? passes - 1 : passes;
    for (uint32_t p = 0; p < drawn; ++p)
    {
        const ShaderPassRecord& pass = record.passes[p];
        if (pass.hasTarget)
        {
            // A pass whose target can't be set is skipped, so its geometry doesn't land in
            // whatever target is current. Later passes still run.
            if (!SetRenderTargetByKey(pass.targetKey, true, 0, false))
            {
                LogMessage(LOG_POS, "Unable to set Rendertarget to the device");
                continue;
            }
            RenderTargetClearDesc clear;
            std::copy(std::begin(pass.colour), std::end(pass.colour), clear.colour);
            clear.depth = pass.depth;
            clear.clearColour = pass.clearColour;
            clear.clearDepth = pass.clearDepth;
            // The clear comes after the target switch and before BeginPass, so it affects the new
            // target and not the previous one.
            ClearFromDesc(clear);
        }
        effect->BeginPass(p);
        draw();
        effect->EndPass();
    }
    // The restore pass puts states back: it runs without geometry.
    if (restore)
    {
        effect->BeginPass(passes - 1);
        effect->EndPass();
    }
    effect->End();
}

// Runs inside an open pass, once per pass for each batch. Streams are set again only when the
// geometry changes, so neighbouring items that share one geometry cost only parameter work and a
// draw.
void Renderer::DrawBatch(Shader* shader, const RenderDrawItem* first, const RenderDrawItem* last)
{
    BeginPerfEvent(0, "DrawBatch");
    Geometry* previous = nullptr;
    DeclarationHandle previousDeclaration = 0;
    for (const RenderDrawItem* item = first; item < last; ++item)
    {
        DrawGeometry* drawGeometry = item->owner;
        Property* property = &drawGeometry->m_property;
        Geometry* geometry = drawGeometry->m_pGeometry;
        if (!geometry)
            continue;
        // Replays the blocks recorded for the property. Unique properties skip this, as their
        // blocks are recorded anew at each application.
        if (!property->IsUnique())
            ApplyParameterBlocks(property, shader, true);
        if (geometry != previous)
        {
            const DeclarationHandle declaration = GetGeometryDeclaration(geometry, nullptr);
            if (!SetGeometryStreams(geometry, shader, declaration != previousDeclaration, 0))
            {
                // Forgetting the geometry makes the next item set its streams again, even if it
                // has the same geometry, because the device may hold only part of them.
                previous = nullptr;
                continue;
            }
            previous = geometry;
            previousDeclaration = declaration;
        }
        if (!ApplyPropertyToShader(property, shader, true, item, item + 1))
            continue;
        // The pass is already open, so changed parameters reach the device only through this
        // commit; without it the item would draw with the values of the one before.
        shader->CommitChanges();
        DrawItemGeometry(drawGeometry);
    }
    EndPerfEvent();
}

// Draws the queued batches under a single technique and pass loop. Properties are applied before
// the loop starts, so buffers are filled and blocks recorded ahead of the first pass.
void Renderer::FlushBatches(Shader* shader, DrawQueue& queue)
{
    if (queue.batches.Empty())
        return;
    // The first batch speaks for the queue, as DrawShaderRun flushes when skinning changes. Its
    // geometry can't be null here, because that batch opens a run whose first geometry was
    // checked.
    const bool skinned = queue.batches.begin()->first->owner->m_pGeometry->IsSkinned();
    // A skinned queue falls back to the default technique if the shader can't select the skinned
    // one. If neither can be selected, the batches are dropped undrawn.
    if (!(skinned && shader->SelectTechnique(Shader::TECHNIQUE_SKINNED)) &&
        !shader->SelectTechnique(Shader::TECHNIQUE_DEFAULT))
    {
        queue.batches.Clear();
        return;
    }
    InlineList<DrawQueue::Batch, 16> ready;
    for (const DrawQueue::Batch& batch : queue.batches)
    {
        Property* property = &batch.first->owner->m_property;
        bool applied = true;
        // Unique properties are applied item by item, since each has values of its own. Other
        // batches apply the first item's property once, with the whole range as its items. One
        // failure leaves out the whole batch.
        if (property->IsUnique())
            for (const RenderDrawItem* item = batch.first; item < batch.last && applied; ++item)
                applied = ApplyPropertyToShader(&item->owner->m_property, shader, true, item, item + 1);
        else
            applied = ApplyPropertyToShader(property, shader, true, batch.first, batch.last);
        if (applied)
            ready.PushBack(batch);
    }
    // The surviving batches were copied to the local list, so the queue can be emptied before
    // drawing.
    queue.batches.Clear();
    RunPasses(shader,
              [&]
              {
                  for (const DrawQueue::Batch& batch : ready)
                      DrawBatch(shader, batch.first, batch.last);
              });
}

// Makes sure that count rows are free after the used ones, either by starting over at row 0 or by
// replacing a buffer that is too small. The device side is created later, in FillInstanceBuffer.
bool Renderer::EnsureInstanceBuffer(Shader* shader, uint32_t count)
{
    if (!shader)
        return false;
    if (BufferReference* buffer = shader->GetInstanceBuffer())
    {
        const uint32_t elements = buffer->GetElementCount();
        if (elements >= count)
        {
            // With 1000 rows, 900 used and 200 wanted, only 100 are free, so the counter returns
            // to 0. The min keeps the subtraction from wrapping if the counter has passed the end.
            if (elements - std::min(elements, shader->GetInstancesUsed()) < count)
                shader->ResetInstanceCounter();
            return true;
        }
        ReleaseReference(buffer);
        shader->SetInstanceBuffer(nullptr);
    }
    InputLayout* layout = shader->GetInstanceLayout();
    if (!layout || layout->GetSize() == 0)
        return false;
    // Room for later draws is added so that the buffer isn't replaced each time: 10 rows ask for
    // 522, and 400 rows ask for 1200. The fixed 512 gives way to twice the count above 256.
    const uint64_t elements = uint64_t(count) + std::max<uint64_t>(uint64_t(count) * 2, 512);
    // The product is checked in 64 bits because m_size holds only 32; a larger size is refused
    // instead of being cut short.
    const uint64_t size = uint64_t(layout->GetSize()) * elements;
    if (size > 0xFFFFFFFFu)
        return false;
    auto* buffer = new BufferReference();
    buffer->m_flags = BBF_RESOURCE_VERTEXBUFFER;
    buffer->m_access = BUFFER_ACCESS_DYNAMIC;
    buffer->m_size = uint32_t(size);
    buffer->m_pLayout = layout;
    // This reference belongs to the shader's slot and is given up by the release above when the
    // buffer is replaced.
    buffer->AddRef();
    shader->SetInstanceBuffer(buffer);
    shader->ResetInstanceCounter();
    return true;
}

// Writes one row per instance after the used rows. Each item's first row is filled by its property
// and then by the step's, copied to its other rows, and finally overlaid with the item's own
// instance data. The used counter isn't moved here; FlushInstanced does that after drawing.
bool Renderer::FillInstanceBuffer(Shader* shader, const RenderDrawItem* first, const RenderDrawItem* last,
                                  Property* stepProperty)
{
    BufferReference* buffer = shader ? shader->GetInstanceBuffer() : nullptr;
    if (!buffer)
    {
        LogMessage(LOG_POS, "Null instance buffer !");
        return false;
    }
    if (!CreateDeviceBuffer(buffer))
        return false;
    const uint32_t total = InstanceCount(first, last);
    if (total == 0)
        return true;
    const uint32_t stride = buffer->GetStride();
    const uint32_t used = shader->GetInstancesUsed();
    // The first test guards the subtraction in the second. Passing both also means that the byte
    // offsets below stay within the buffer's size.
    if (buffer->GetElementCount() < used || buffer->GetElementCount() - used < total)
    {
        LogMessage(LOG_POS, "Invalid instance buffer size !");
        return false;
    }
    // The last argument tells whether earlier rows are in use, which differs from a fill that
    // starts again at row 0.
    auto* rows =
        static_cast<unsigned char*>(LockBuffer(buffer, used * stride, total * stride, false, used > 0));
    if (!rows)
        return false;
    uint32_t written = 0;
    for (const RenderDrawItem* item = first; item < last; ++item)
    {
        Property* property = &item->owner->m_property;
        const uint32_t count = property->GetQuantity();
        if (count == 0)
            continue;
        // The total was summed before any Apply ran. If a quantity has grown since then, the loop
        // stops before it writes outside the locked range, and the count check at the end reports
        // it.
        if (count > total - written)
            break;
        unsigned char* row = rows + size_t(written) * stride;
        // The block covers a single row, so the modifiers see a buffer of one instance whatever
        // the quantity is.
        PropertyBufferBlock block{buffer, buffer->m_pLayout, row, stride};
        PropertyApplyContext context;
        context.blocks[2] = &block;
        context.drawGeometry = item->owner;
        context.drawItems = item;
        context.link = item->link;
        context.node = item->node;
        context.camera = m_pCamera;
        context.itemCount = 1;
        context.frame = m_frameCount;
        context.frameDelta = m_frameDelta;
        context.frameTime = m_frameTime;
        context.property = property;
        bool applied = property->Apply(context, true, false, 0);
        // The step's property writes to the same row after the item's, so its values win where
        // both write. The context's cache is cleared because it was built up for the item's
        // property.
        if (stepProperty)
        {
            PropertyApplyContext step = context;
            step.property = stepProperty;
            step.ClearCache();
            applied &= stepProperty->Apply(step, true, false, 0);
        }
        // A failed apply is only logged: the row still counts, so the rows of later items keep
        // their places.
        if (!applied)
            LogMessage(LOG_POS, "Apply shared instance data failed");
        // The finished part doubles with each copy: for 10 rows, copied goes 1, 2, 4, 8, 10.
        // Source and destination can't overlap, since at most the finished rows are copied.
        for (uint32_t copied = 1; copied < count;)
        {
            const uint32_t n = std::min(copied, count - copied);
            std::memcpy(row + size_t(copied) * stride, row, size_t(n) * stride);
            copied += n;
        }
        const BufferReference* own = property->GetInstanceBuffer();
        // Rows that the property keeps in system memory go on top of the copies, so they can
        // differ per instance. Only elements found by name are replaced; the rest keep the shared
        // values.
        if (own && own->m_pLayout && own->GetSystemData())
        {
            const uint32_t ownStride = own->GetStride();
            // The property must hold a full row for each instance. If it doesn't, none of its rows
            // are used and the shared values remain.
            if (ownStride == 0 || uint64_t(count) * ownStride > own->m_size)
                LogMessage(LOG_POS, "Apply instance data failed");
            else
                for (uint32_t r = 0; r < count; ++r)
                    CopyRowByNames(row + size_t(r) * stride, *buffer->m_pLayout,
                                   own->GetSystemData() + size_t(r) * ownStride, *own->m_pLayout);
        }
        written += count;
    }
    UnlockBuffer(buffer);
    if (written != total)
    {
        LogMessage(LOG_POS, "Unvalid instance buffer size !");
        return false;
    }
    return true;
}

// Draws each entry with one call per geometry pass. The technique is selected first because the
// parameter handles depend on it, and the rows are filled before the passes that read them.
void Renderer::FlushInstanced(Shader* shader, DrawQueue& queue, Property* stepProperty)
{
    if (queue.instanced.Empty())
        return;
    Geometry* last = nullptr;
    for (const DrawQueue::Instanced& entry : queue.instanced)
    {
        DrawGeometry* drawGeometry = entry.first->owner;
        Geometry* geometry = drawGeometry->m_pGeometry;
        Property* property = &drawGeometry->m_property;
        const uint32_t n = entry.instances;
        if (n == 0 || !shader->SelectTechnique(entry.kind))
            continue;
        if (!EnsureInstanceBuffer(shader, n) ||
            !FillInstanceBuffer(shader, entry.first, entry.last, stepProperty))
            continue;
        // An entry skipped here or above leaves the used counter alone, so the next entry may
        // write over its rows.
        if (!ApplyPropertyToShader(property, shader, true, entry.first, entry.last))
            continue;
        ApplyParameterBlocks(property, shader, true);
        // The step's property is bound directly, without blocks, and comes after the replay so
        // that its values aren't overwritten by the item's.
        if (stepProperty && !ApplyPropertyToShader(stepProperty, shader, false, entry.first, entry.last))
            continue;
        BeginPerfEvent(0, "DrawInstanced2");
        RunPasses(shader,
                  [&]
                  {
                      PerfMarker(0, shader->GetFullName().c_str());
                      if (!SetGeometryStreams(geometry, shader, true, n))
                          return;
                      shader->CommitChanges();
                      DrawItemGeometry(drawGeometry);
                  });
        // The counter moves only after the last pass, because each pass takes its stream offset
        // from it. Moving it earlier would make the draw read past its own rows.
        shader->AddInstances(n);
        EndPerfEvent();
        last = geometry;
    }
    queue.instanced.Clear();
    queue.instancedKey = ~uint64_t(0);
    ResetStreamFrequencies(last);
}

// Splits the items into runs with equal material bits in their keys and turns each run into
// batches or one instanced entry. The order of the items is kept, as switching between the two
// kinds flushes what is queued.
void Renderer::DrawShaderRun(Shader* shader, const RenderDrawItem* first, const RenderDrawItem* last,
                             Property* stepProperty)
{
    DrawQueue queue;
    const RenderDrawItem* run = first;
    while (run < last)
    {
        const RenderDrawItem* end = run + 1;
        while (end < last &&
               (end->key >> RenderDrawItem::kMaterialShift) == (run->key >> RenderDrawItem::kMaterialShift))
            ++end;
        DrawGeometry* drawGeometry = run->owner;
        Geometry* geometry = drawGeometry ? drawGeometry->m_pGeometry : nullptr;
        // The first item decides for the run: without a geometry there, the whole run is skipped.
        if (!geometry)
        {
            run = end;
            continue;
        }
        Property* property = &drawGeometry->m_property;
        const bool skinned = geometry->IsSkinned();
        // At least five items are needed here. A run of four goes to batches unless its property
        // is instanced itself and its geometry isn't skinned.
        const bool instanced = end - run > 4 && property->IsRenderable() && shader->AllowsInstancing();
        const bool userInstanced = !instanced && property->IsInstanced() && !skinned;
        if (!instanced && !userInstanced)
        {
            // Instanced work queued earlier has to be drawn before these batches to keep the
            // order.
            FlushInstanced(shader, queue, stepProperty);
            for (const RenderDrawItem* batch = run; batch < end;)
            {
                // Batches need the full key to match, not just the material bits: items with keys
                // A, A, B become the batches {A, A} and {B}.
                const RenderDrawItem* batchEnd = batch + 1;
                while (batchEnd < end && batchEnd->key == batch->key)
                    ++batchEnd;
                if (!queue.batches.Empty() && queue.batchesSkinned != skinned)
                    FlushBatches(shader, queue);
                queue.batchesSkinned = skinned;
                queue.batches.PushBack(DrawQueue::Batch{batch, batchEnd});
                batch = batchEnd;
            }
            run = end;
            continue;
        }
        FlushBatches(shader, queue);
        const uint32_t kind = skinned ? Shader::TECHNIQUE_INSTANCEDSKIN : Shader::TECHNIQUE_INSTANCED;
        const uint64_t key = property->GetLastKey();
        // Entries stay queued together only while their properties report the same last key.
        if (!queue.instanced.Empty() && key != queue.instancedKey)
            FlushInstanced(shader, queue, stepProperty);
        queue.instancedKey = key;
        const uint32_t instances = InstanceCount(run, end);
        // A user-instanced run writes its own rows now, before they are copied.
        bool applied = true;
        if (userInstanced)
            for (const RenderDrawItem* item = run; item < end && applied; ++item)
                applied =
                    ApplyPropertyToShader(&item->owner->m_property, shader, item == run, item, item + 1);
        // A run with no instances, or with an item that couldn't be applied, is left out.
        if (instances != 0 && applied)
            queue.instanced.PushBack(DrawQueue::Instanced{run, end, kind, instances});
        run = end;
    }
    // At most one of these flushes has work left, so their order doesn't matter.
    FlushBatches(shader, queue);
    FlushInstanced(shader, queue, stepProperty);
}

// Walks neighbouring items with equal shader bits, so items of one shader are drawn together only
// if they are adjacent. A step shader, when given, replaces those that don't draw themselves.
void Renderer::DrawTree(const RenderDrawItem* items, uint32_t count, Property* stepProperty,
                        Shader* stepShader)
{
    if (!m_pDevice || !items)
        return;
    // Held only for the duration of the draw, for the apply contexts to read; it is cleared before
    // returning so that no stale pointer is left.
    m_pCamera = stepProperty ? stepProperty->FindModifier(Camera::StaticClassId()) : nullptr;
    const auto runEnd = [items, count](uint32_t start)
    {
        uint32_t end = start + 1;
        while (end < count && (items[end].key >> RenderDrawItem::kShaderShift) ==
                                  (items[start].key >> RenderDrawItem::kShaderShift))
            ++end;
        return end;
    };
    // Dereferences the step shader, so it may be called only when there is one; the test order
    // below ensures that.
    const auto drawsItself = [stepShader](const Shader* shader)
    { return shader && shader->IsCompiled() && shader->AcceptsStepShader(*stepShader); };
    for (uint32_t start = 0; start < count;)
    {
        uint32_t end = runEnd(start);
        Shader* shader = ShaderOf(items[start]);
        // A shader of a bucket without its effect starts loading it; its runs wait.
        if (shader && !shader->IsCompiled() && shader->GetBucket())
            shader->EnsureCompiled(*this, false);
        if (!stepShader || drawsItself(shader))
        {
            if (shader && shader->IsCompiled())
                DrawShaderRun(shader, items + start, items + end, stepProperty);
            start = end;
            continue;
        }
        // The step's shader draws every run up to the next shader that draws itself.
        while (end < count && !drawsItself(ShaderOf(items[end])))
            end = runEnd(end);
        // The range may span several shaders, but DrawShaderRun still splits it by material bits.
        // If the step shader isn't compiled, these items are passed over.
        if (stepShader->IsCompiled())
            DrawShaderRun(stepShader, items + start, items + end, stepProperty);
        start = end;
    }
    m_pCamera = nullptr;
    RestoreSavedViewport();
}

// Draws one geometry outside any item list, with the default technique even for skinned geometry.
// A failed step below skips the draw, but the camera and viewport are still put back.
void Renderer::RenderImmediate(DrawGeometry* drawGeometry, Property* stepProperty)
{
    if (!drawGeometry)
    {
        LogMessage(LOG_POS, "Null draw geometry");
        return;
    }
    Shader* shader = drawGeometry->m_property.GetShader();
    if (!shader)
    {
        LogMessage(LOG_POS, "Null shader");
        return;
    }
    // As in a tree draw, a shader of a bucket without its effect starts loading it.
    if (!shader->IsCompiled() && shader->GetBucket())
        shader->EnsureCompiled(*this, false);
    m_pCamera = stepProperty ? stepProperty->FindModifier(Camera::StaticClassId()) : nullptr;
    Property* property = &drawGeometry->m_property;
    for (uint32_t i = 0;
         auto* material = static_cast<Material*>(property->FindModifier(Material::StaticClassId(), i)); ++i)
        WriteViewportConstants(*material);
    // The technique first, so that the parameters are bound for the technique that draws.
    if (shader->IsCompiled() && SetGeometryStreams(drawGeometry->m_pGeometry, shader, true, 0) &&
        shader->SelectTechnique(Shader::TECHNIQUE_DEFAULT) &&
        ApplyPropertyToShader(property, shader, true, nullptr, nullptr))
    {
        // The property is recorded above and replayed here, before the passes open; the callback
        // then commits within each pass.
        ApplyParameterBlocks(property, shader, true);
        RunPasses(shader,
                  [&]
                  {
                      shader->CommitChanges();
                      DrawItemGeometry(drawGeometry);
                  });
    }
    m_pCamera = nullptr;
    RestoreSavedViewport();
}
} // namespace ZorRenderer
