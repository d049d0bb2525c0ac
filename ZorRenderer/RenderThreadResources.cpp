// RenderThread's resource works: update blocks, buffer references, geometry streams and
// property buffers made on the calling thread, and the status, release and delete works queued
// for the render thread.
#include <algorithm>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "ZorRenderer/BufferWorker.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/InputLayout.h"
#include "ZorRenderer/InputLayoutTree.h"
#include "ZorRenderer/Property.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/ResourceWorker.h"
#include "ZorRenderer/Texture.h"

namespace ZorRenderer
{
namespace
{
// The bits of one element of the reference's layout (a texel of a texture); 0 without.
uint32_t ElementBits(const BufferReference& reference)
{
    if (!reference.m_pLayout || reference.m_pLayout->GetElementCount() == 0)
        return 0;
    // Only the first element of the layout is measured; further elements don't count.
    return InputLayout::GetElementBits(reference.m_pLayout->GetElement(0));
}

// Whether the region lies inside the level of a texture of that size.
bool FitsLevel(const BufferReference& reference, const BufferRegion& region, uint16_t level)
{
    // Each level halves the size, but never below 1: a width of 256 gives 32 at level 3 and 1 at
    // level 9. Shifting a 32-bit value by 32 or more is undefined in C++, hence the test on the
    // level.
    const auto extent = [level](uint32_t size)
    { return std::max<uint32_t>(level < 32 ? size >> level : 0, 1); };
    // A depth of 0 counts as 1, here and for the region, so flat textures pass the same test as
    // volumes.
    const uint32_t depth = std::max<uint32_t>(reference.m_depth, 1);
    // The sums are made in 64 bits because a 32-bit one could wrap and pass: 0xFFFFFFFF plus 2
    // would become 1.
    return uint64_t(region.x) + region.width <= extent(reference.m_width) &&
           uint64_t(region.y) + region.height <= extent(reference.m_height) &&
           uint64_t(region.z) + std::max<uint32_t>(region.depth, 1) <= extent(depth) &&
           level < reference.m_level;
}
} // namespace

BufferUpdatePtr RenderThread::AllocBufferUpdate(BufferReference* reference, uint32_t size, uint32_t offset,
                                                uint16_t level, uint16_t face)
{
    if (!reference)
    {
        ENGINE_ASSERT(false, "Null buffer reference");
        return nullptr;
    }
    // Size 0 asks for the whole buffer, which for a non-texture buffer works only from offset 0:
    // with 64 bytes held, offset 16 gives 16 + 64 and is refused below.
    const uint32_t length = size == 0 ? reference->m_size : size;
    // Textures are not measured against m_size here; AllocTextureUpdate checks them by region and
    // level instead.
    if (!(reference->m_flags & BBF_RESOURCE_TEXTURE) && uint64_t(offset) + length > reference->m_size)
    {
        LogMessage(LOG_POS, "Update of %u bytes from %u refused: the buffer holds %u", length, offset,
                   reference->m_size);
        return nullptr;
    }
    BufferUpdatePtr block = AllocateBufferUpdate(reference, length);
    if (!block)
        return nullptr;
    block->offset = offset;
    block->level = level;
    block->face = face;
    return block;
}

// The block is taken by value, so the caller gives it up and it is released when the parameter is
// destroyed; no explicit call is needed.
void RenderThread::FreeBufferUpdate(BufferUpdatePtr block)
{
    if (!block)
        ENGINE_ASSERT(false, "Null buffer reference");
}

// Turns a range of elements into a range of bytes and leaves the allocation to AllocBufferUpdate.
// Null comes back for a bad argument, a range past the end or a failed allocation.
BufferUpdatePtr RenderThread::AllocGeometryStreamUpdate(Geometry* geometry, uint32_t stream, uint32_t first,
                                                        uint32_t count)
{
    if (!geometry)
    {
        ENGINE_ASSERT(false, "Null geometry");
        return nullptr;
    }
    if (stream >= geometry->GetStreamCount())
    {
        ENGINE_ASSERT(false, "Invalid buffer index");
        return nullptr;
    }
    BufferReference* reference = geometry->GetStream(stream);
    if (!reference)
    {
        ENGINE_ASSERT(false, "Null buffer");
        return nullptr;
    }
    // Zero for both means the whole stream. This is settled before the layout test because no
    // stride is needed, so a stream without a layout can still be updated whole.
    if (first == 0 && count == 0)
        return AllocBufferUpdate(reference, 0, 0, 0, 0);
    if (!reference->m_pLayout)
    {
        ENGINE_ASSERT(false, "Buffer has no layout");
        return nullptr;
    }
    const uint64_t size = reference->GetStride();
    // With a stride of 32, first 10 and count 5 give offset 320 and length 160, so the stream must
    // hold at least 480 bytes.
    const uint64_t offset = uint64_t(first) * size;
    const uint64_t length = uint64_t(count) * size;
    if (offset + length > reference->m_size)
    {
        LogMessage(LOG_POS, "Update of elements %u to %u refused: the stream holds %u", first,
                   uint32_t(std::min<uint64_t>(uint64_t(first) + count, 0xFFFFFFFFu)),
                   reference->GetElementCount());
        return nullptr;
    }
    // The casts lose nothing, since the check above has already held both values within m_size.
    return AllocBufferUpdate(reference, uint32_t(length), uint32_t(offset), 0, 0);
}

BufferUpdatePtr RenderThread::AllocTextureUpdate(BufferReference* reference, const BufferRegion& region,
                                                 const BufferRegion* source, uint16_t level, uint16_t face)
{
    if (!reference)
    {
        ENGINE_ASSERT(false, "Null buffer reference");
        return nullptr;
    }
    // Must pass before the size is worked out, so that the byte count below comes from a region
    // known to lie inside the level.
    if (!FitsLevel(*reference, region, level))
    {
        LogMessage(LOG_POS, "Texture update of %u x %u at %u, %u refused: past level %u of %u x %u",
                   region.width, region.height, region.x, region.y, level, reference->m_width,
                   reference->m_height);
        return nullptr;
    }
    // Multiplied out in bits before dividing, so texels smaller than a byte come out right: 4 x 4
    // texels of 4 bits make 8 bytes, and 64 x 64 of 32 bits make 16384.
    const uint64_t bytes = uint64_t(region.width) * region.height * std::max<uint32_t>(region.depth, 1) *
                           ElementBits(*reference) / 8;
    // Zero comes from an empty region or a reference without a layout. That and a size beyond 32
    // bits are refused without a log message.
    if (bytes == 0 || bytes > 0xFFFFFFFFu)
        return nullptr;
    BufferUpdatePtr block = AllocateBufferUpdate(reference, uint32_t(bytes));
    if (!block)
        return nullptr;
    block->level = level;
    block->face = face;
    // The bounds and the byte count come from region alone; source, when given, only replaces what
    // the block records.
    block->region = source ? *source : region;
    return block;
}

// Returns a new reference that nothing here keeps, so the caller must hand it on or delete it.
BufferReference* RenderThread::CreateBufferReference(uint32_t count, uint32_t flags, InputLayout* layout)
{
    auto* reference = new BufferReference();
    reference->m_flags = flags;
    reference->m_pLayout = layout;
    // Without a layout, count is a number of bytes. The product is capped instead of wrapping:
    // 0x40000000 elements of 8 bytes would wrap to 0 in 32 bits, but become 0xFFFFFFFF here.
    reference->m_size =
        uint32_t(std::min<uint64_t>(uint64_t(count) * (layout ? layout->GetSize() : 1), 0xFFFFFFFFu));
    return reference;
}

BufferReference* RenderThread::CreateBufferReferenceFromElements(uint32_t count, uint32_t flags,
                                                                 const InputElementDesc* elements,
                                                                 uint32_t elementCount)
{
    // Null elements or a count of 0 give no layout, and the reference is then sized in bytes.
    InputLayout* layout =
        elements && elementCount ? InputLayoutTree::GetInstance().GetLayout(elements, elementCount) : nullptr;
    return CreateBufferReference(count, flags, layout);
}

void RenderThread::SetGeometryStreams(Geometry* geometry, const GeometryStreamList& list)
{
    // Installing takes the one count of each stream the geometry holds.
    if (geometry)
        geometry->InstallStreams(list);
}

void RenderThread::CreateGeometryStreams(Geometry* geometry, uint32_t vertexCount, uint32_t triangleCount,
                                         const InputElementDesc* elements, uint32_t elementCount)
{
    // Tested before anything is created, because SetGeometryStreams ignores a null geometry and
    // the new references would be left without an owner.
    if (!geometry)
        return;
    const InputElementDesc index = InputElementDesc::Make("INDICE", FORMAT_L16, 1);
    BufferReference* vertices =
        CreateBufferReferenceFromElements(vertexCount, BBF_RESOURCE_VERTEXBUFFER, elements, elementCount);
    // Three indices for each triangle, so 100 triangles give 300 elements. The product is widened
    // and capped for the same reason as in CreateBufferReference.
    BufferReference* indices = CreateBufferReferenceFromElements(
        uint32_t(std::min<uint64_t>(uint64_t(triangleCount) * 3, 0xFFFFFFFFu)), BBF_RESOURCE_INDEXBUFFER,
        &index, 1);
    // Vertices come first in the list and indices second.
    SetGeometryStreams(geometry, GeometryStreamList{TOPOLOGY_TRIANGLELIST, {vertices, indices}});
}

void RenderThread::CreateLayoutStream(Geometry* geometry, uint32_t vertexCount,
                                      const InputElementDesc* elements, uint32_t elementCount)
{
    if (!geometry)
        return;
    BufferReference* vertices =
        CreateBufferReferenceFromElements(vertexCount, BBF_RESOURCE_VERTEXBUFFER, elements, elementCount);
    // The list holds the vertex stream alone; no index buffer is made.
    SetGeometryStreams(geometry, GeometryStreamList{TOPOLOGY_TRIANGLELIST, {vertices}});
}

void RenderThread::CreateProperty(Property* property, const InputElementDesc* constants,
                                  uint32_t constantCount, const InputElementDesc* instance,
                                  uint32_t instanceCount, const InputElementDesc* dynamics,
                                  uint32_t dynamicCount, uint32_t multiplier)
{
    if (!property)
    {
        ENGINE_ASSERT(false, "NULL Property !");
        return;
    }
    // Copies the caller's array, so it need not outlive the call. A null pointer gives an empty
    // list whatever the count says.
    const auto list = [](const InputElementDesc* elements, uint32_t count)
    {
        return elements ? std::vector<InputElementDesc>(elements, elements + count)
                        : std::vector<InputElementDesc>();
    };
    // The order changes here: CreateBuffers takes the dynamics before the instance elements, while
    // this method's own parameters have them the other way round.
    property->CreateBuffers(list(constants, constantCount), list(dynamics, dynamicCount),
                            list(instance, instanceCount), multiplier);
}

void RenderThread::UpdateBufferStatus(BufferReference* reference, uint32_t status)
{
    if (!reference)
        ENGINE_ASSERT(false, "Null buffer ref!");
    AddWork(new UpdateBufferStatusWorker(reference, status));
}

void RenderThread::ReleaseBufferDeviceObject(BufferReference* reference)
{
    // Uses the same worker as DeleteBuffer, which leaves out the second argument; the explicit
    // false is what sets this release apart.
    if (reference)
        AddWork(new DeleteBufferWorker(reference, false));
}

void RenderThread::DeleteTexture(Texture* texture)
{
    if (!texture)
        return;
    // A missing reference only raises the assert; the texture is still queued for deletion.
    if (!texture->m_pRef)
        ENGINE_ASSERT(false, "Texture with NULL BufferReference : shouldn't happen");
    AddWork(new DeleteTextureWorker(texture));
}

void RenderThread::DeleteGeometry(Geometry* geometry)
{
    if (geometry)
        AddWork(new DeleteGeometryWorker(geometry));
}

void RenderThread::ReleasePropertyBuffers(Property* property)
{
    if (!property)
        ENGINE_ASSERT(false, "Trying to Release a NULL Property");
    AddWork(new ReleasePropertyBufferHandleWorker(property));
}

void RenderThread::SetPropertyDirty(Property* property)
{
    // The property is not touched here, so the caller can't count on it being marked when this
    // returns.
    AddWork(new SetPropertyDirtyWorker(property));
}
} // namespace ZorRenderer
