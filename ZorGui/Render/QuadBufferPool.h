// QuadBufferPool: the quad buffers every batch of the screen shares, at most 2048, each in use
// by one batch group or free. A buffer is matched by render context and vertices per
// primitive, best fit on its capacity, and resized only when the pool has no room left.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace ZorRenderer
{
class Shader;
}

namespace ZorGui
{
class QuadBuffer;

class QuadBufferPool
{
public:
    static constexpr int kCapacity = 2048;

    QuadBufferPool();
    // Destroys every pooled buffer through the render thread.
    ~QuadBufferPool();
    QuadBufferPool(const QuadBufferPool&) = delete;
    QuadBufferPool& operator=(const QuadBufferPool&) = delete;

    // A free buffer of the context and vertices per primitive holding at least the
    // primitives, the smallest such (the first on ties); else, in a full pool, the last free
    // one too small, resized; else a new one, pooled while there is room. Null when no buffer
    // can be made (no render thread).
    QuadBuffer* Acquire(uint32_t primitives, uint32_t verticesPerPrimitive, ZorRenderer::Shader* context);
    // Frees every entry holding the buffer; a buffer the pool does not hold is destroyed
    // (nobody else can reach it). Null is ignored.
    void Release(QuadBuffer* buffer);
    // Destroys every buffer and empties the pool.
    void Clear();

    int GetCount() const { return int(m_entries.size()); }
    QuadBuffer* GetAt(int position) const { return m_entries[size_t(position)].m_pBuffer.get(); }
    bool IsInUse(int position) const { return m_entries[size_t(position)].m_bInUse; }

private:
    struct Entry
    {
        std::unique_ptr<QuadBuffer> m_pBuffer;
        bool m_bInUse = false;
    };
    std::vector<Entry> m_entries;
};
} // namespace ZorGui
