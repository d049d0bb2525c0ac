// QuadBufferPool: matching, resizing and giving back quad buffers.
#include "ZorGui/Render/QuadBufferPool.h"

#include "ZorGui/Render/QuadBuffer.h"
#include "ZorGui/System.h"

namespace ZorGui
{
// Lends quad buffers to batch groups and takes them back for reuse, so that streams are not made
// anew for each refill. Acquire marks an entry as in use and Release just clears that mark,
// leaving the buffer's geometry, capacity and last texture as they were. Entries own their
// buffers, while one made when the pool is full belongs to its borrower until Release deletes it.
QuadBufferPool::QuadBufferPool()
{
    m_entries.reserve(kCapacity);
}

QuadBufferPool::~QuadBufferPool()
{
    Clear();
}

QuadBuffer* QuadBufferPool::Acquire(uint32_t primitives, uint32_t verticesPerPrimitive,
                                    ZorRenderer::Shader* context)
{
    // A buffer keeps the shader it draws with: the "gui" one when none is given.
    System* system = System::GetInstance();
    if (!context && system)
        context = system->GetGuiShader();
    Entry* best = nullptr;
    Entry* small = nullptr;
    for (Entry& entry : m_entries)
    {
        const QuadBuffer& buffer = *entry.m_pBuffer;
        if (entry.m_bInUse || buffer.GetContext() != context ||
            buffer.GetVerticesPerPrimitive() != verticesPerPrimitive)
            continue;
        // For 10 primitives, free capacities of 8, 40 and 16 leave small at 8 and best at 16.
        if (buffer.GetCapacity() < primitives)
            small = &entry;
        else if (!best || buffer.GetCapacity() < best->m_pBuffer->GetCapacity())
            best = &entry;
    }
    // While there is room, a new buffer is made instead, so small ones stay available for small
    // requests.
    if (!best && small && m_entries.size() >= size_t(kCapacity))
    {
        small->m_pBuffer->Resize(primitives);
        best = small;
    }
    if (best)
    {
        best->m_bInUse = true;
        return best->m_pBuffer.get();
    }
    auto buffer = std::make_unique<QuadBuffer>();
    if (!buffer->Create(primitives, verticesPerPrimitive, context))
        return nullptr;
    if (m_entries.size() >= size_t(kCapacity))
        return buffer.release();
    m_entries.push_back({std::move(buffer), true});
    return m_entries.back().m_pBuffer.get();
}

void QuadBufferPool::Release(QuadBuffer* buffer)
{
    if (!buffer)
        return;
    bool pooled = false;
    for (Entry& entry : m_entries)
        if (entry.m_pBuffer.get() == buffer)
        {
            entry.m_bInUse = false;
            pooled = true;
        }
    if (!pooled)
        delete buffer;
}

void QuadBufferPool::Clear()
{
    // Entries in use are destroyed too, so no group may still hold a pooled buffer at this point.
    m_entries.clear();
}
} // namespace ZorGui
