// QuadBatch: texture groups, their uploads and draws.
#include "ZorGui/Render/QuadBatch.h"

#include <algorithm>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "ZorGui/Render/QuadBuffer.h"
#include "ZorGui/Render/QuadBufferPool.h"
#include "ZorGui/Screen.h"
#include "ZorGui/System.h"
#include "ZorGui/Texture.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/TextureHolder.h"
#include "ZorRenderer/TextureHolderVisitor.h"
#include "ZorRenderer/VisitorWorker.h"

namespace ZorGui
{
namespace
{
// Collects vertices into one group per texture and turns each group into a draw call. A caller
// selects a texture and then adds its vertices, which go to the current group and mark the batch
// as changed. Render uploads the groups after a change or a new device generation, borrowing a
// buffer for each from the screen's pool, and then draws them. Clear hands back the buffers and
// texture references. Without a System there is no pool, so uploads and buffer releases are
// skipped.
QuadBufferPool* Pool()
{
    System* system = System::GetInstance();
    return system ? &system->GetScreen().GetQuadBufferPool() : nullptr;
}

// The update block of the geometry's stream of that kind over count elements; null when none.
ZorRenderer::BufferUpdatePtr StreamBlock(ZorRenderer::Geometry& geometry, uint32_t kind, uint32_t count)
{
    for (uint32_t stream = 0; stream < geometry.GetStreamCount(); ++stream)
    {
        const ZorRenderer::BufferReference* reference = geometry.GetStream(stream);
        if (reference && (reference->m_flags & kind))
            return ZorRenderer::RenderThread::AllocGeometryStreamUpdate(&geometry, stream, 0, count);
    }
    return nullptr;
}
} // namespace

QuadBatch::QuadBatch(uint8_t verticesPerPrimitive)
    : m_uVerticesPerPrimitive(std::max<uint8_t>(verticesPerPrimitive, 3))
{
    m_groups.reserve(kMaxGroups);
}

QuadBatch::~QuadBatch()
{
    Clear();
}

void QuadBatch::SelectTexture(Texture* texture)
{
    // Shortcut for runs of vertices with the same texture. Groups are matched by pointer, so a
    // null texture gets a group of its own, which Render later skips for want of a device texture.
    if (m_iCurrent >= 0 && size_t(m_iCurrent) < m_groups.size() &&
        m_groups[size_t(m_iCurrent)].m_pTexture == texture)
        return;
    for (size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].m_pTexture == texture)
        {
            m_iCurrent = int(i);
            return;
        }
    if (m_groups.size() >= size_t(kMaxGroups))
    {
        // AddVertex drops vertices while the index is -1, so they do not land in the previously
        // selected texture's group.
        m_iCurrent = -1;
        return;
    }
    Group group;
    group.m_pTexture = texture;
    // This reference keeps the texture alive for as long as the group points to it; Clear gives it
    // up.
    if (texture)
        texture->AddRef();
    m_groups.push_back(std::move(group));
    m_iCurrent = int(m_groups.size()) - 1;
}

void QuadBatch::AddVertex(const GuiVertex& vertex)
{
    if (m_iCurrent < 0 || size_t(m_iCurrent) >= m_groups.size())
        return;
    Group& group = m_groups[size_t(m_iCurrent)];
    // Rounded down to whole primitives: for triangles 65536 % 3 is 1, so the limit is 65535, while
    // quads can use all 65536.
    const uint32_t limit = kMaxVertices - kMaxVertices % m_uVerticesPerPrimitive;
    if (group.m_vertices.size() >= limit)
    {
        if (!group.m_bFullReported)
            LogFormat("Quad batch group full: %u vertices kept, the rest dropped\n", limit);
        group.m_bFullReported = true;
        return;
    }
    group.m_vertices.push_back(vertex);
    m_bChanged = 1;
}

void QuadBatch::Clear()
{
    QuadBufferPool* pool = Pool();
    for (Group& group : m_groups)
    {
        if (pool)
            pool->Release(group.m_pBuffer);
        group.m_pBuffer = nullptr;
        if (group.m_pTexture)
        {
            // The count should cover this group's reference and at least one other holder, so the
            // removal here never drops the last one.
            if (group.m_pTexture->GetRefCount() < 2)
                ENGINE_ASSERT(false, "Invalid decrement reference");
            else
                group.m_pTexture->RemoveRef();
        }
        group.m_vertices.clear();
    }
    m_groups.clear();
    // Index 0 matches no group while the list is empty, so AddVertex drops vertices until
    // SelectTexture makes one.
    m_iCurrent = 0;
    m_bChanged = 0;
}

uint32_t QuadBatch::PrimitivesOf(const Group& group) const
{
    // Integer division leaves out an unfinished primitive at the end: 10 vertices at 4 each give 2
    // quads.
    return uint32_t(group.m_vertices.size()) / m_uVerticesPerPrimitive;
}

void QuadBatch::Render(const float (&world)[16], const Rect& clip, ZorRenderer::Shader* context)
{
    if (m_groups.empty())
        return;
    System* system = System::GetInstance();
    const uint32_t generation = system ? system->GetDeviceGeneration() : 0;
    // The changed flag covers the whole batch, so a vertex added to one group uploads the others
    // again too. A new device generation forces the same even when no vertex changed.
    if (m_bChanged || generation != m_uGeneration)
    {
        m_uGeneration = generation;
        m_bChanged = 0;
        for (Group& group : m_groups)
            if (const uint32_t primitives = PrimitivesOf(group))
                Upload(group, primitives, context);
    }
    for (Group& group : m_groups)
    {
        const uint32_t primitives = PrimitivesOf(group);
        if (!primitives || !group.m_pBuffer)
            continue;
        // Checked on each Render, not just on upload, because the texture's device object can
        // change while the vertices stay the same.
        ApplyTexture(group, false);
        if (group.m_pApplied)
            group.m_pBuffer->Draw(world, clip, primitives);
    }
}

void QuadBatch::Upload(Group& group, uint32_t primitives, ZorRenderer::Shader* context)
{
    QuadBufferPool* pool = Pool();
    if (!pool)
        return;
    // A buffer that is large enough is kept across refills; otherwise it goes back to the pool
    // before a larger one is requested. Release ignores the null of a group that has none yet.
    if (!group.m_pBuffer || group.m_pBuffer->GetCapacity() < primitives)
    {
        pool->Release(group.m_pBuffer);
        group.m_pBuffer = pool->Acquire(primitives, m_uVerticesPerPrimitive, context);
    }
    if (!group.m_pBuffer || !group.m_pBuffer->GetGeometry())
        return;
    // Forced because a pooled buffer's holder may still have the texture of the group that used it
    // before, which m_pApplied of this group knows nothing about.
    ApplyTexture(group, true);
    ZorRenderer::Geometry& geometry = *group.m_pBuffer->GetGeometry();
    const uint32_t k = m_uVerticesPerPrimitive;
    const uint32_t indicesPerPrimitive = (k - 2) * 3;
    ZorRenderer::BufferUpdatePtr vertices =
        StreamBlock(geometry, ZorRenderer::BBF_RESOURCE_VERTEXBUFFER, primitives * k);
    ZorRenderer::BufferUpdatePtr indices =
        StreamBlock(geometry, ZorRenderer::BBF_RESOURCE_INDEXBUFFER, primitives * indicesPerPrimitive);
    // Lengths are in bytes: 10 quads need 40 * 24 = 960 for vertices and 60 * 2 = 120 for indices.
    // Nothing is written unless both blocks are large enough.
    if (!vertices || !indices || vertices->length < primitives * k * GuiVertex::kSize ||
        indices->length < primitives * indicesPerPrimitive * 2)
        return;
    unsigned char* vertexBytes = vertices->data;
    auto* indexWords = reinterpret_cast<uint16_t*>(indices->data);
    for (uint32_t p = 0; p < primitives; ++p)
    {
        const uint16_t j = uint16_t(p * k);
        // Two triangles fanned from the first corner: for the second quad j is 4, giving 4, 5, 6
        // and 4, 6, 7. For triangles the copy below takes just the first three entries.
        const uint16_t quad[6] = {j, uint16_t(j + 1), uint16_t(j + 2), j, uint16_t(j + 2), uint16_t(j + 3)};
        std::copy(quad, quad + indicesPerPrimitive, indexWords + p * indicesPerPrimitive);
        for (uint32_t v = 0; v < k; ++v)
            group.m_vertices[j + v].Write(vertexBytes + (j + v) * GuiVertex::kSize);
    }
    ZorRenderer::RenderThread* thread = group.m_pBuffer->GetRenderThread();
    thread->UpdateBuffer(std::move(vertices));
    thread->UpdateBuffer(std::move(indices));
}

void QuadBatch::ApplyTexture(Group& group, bool force)
{
    ZorRenderer::Texture* device = group.m_pTexture ? group.m_pTexture->GetDeviceTexture() : nullptr;
    if (!group.m_pBuffer || (!force && device == group.m_pApplied))
        return;
    // Recorded even when null, which makes Render skip the draw, so the texture still in the
    // holder is not shown.
    group.m_pApplied = device;
    if (device)
        group.m_pBuffer->GetRenderThread()->AddVisitorWork(
            group.m_pBuffer->GetTextureHolder(), ZorRenderer::TextureHolderVisitor(device), uint64_t(0));
}
} // namespace ZorGui
