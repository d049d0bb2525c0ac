// TPool: elements of one type handed out from chunks of 128 that never move, so a pointer
// stays valid until the pool is emptied as a whole; elements are never returned one by one.
// A bucket keeps one pool per kind of resource, each behind its own lock (SelfLocked).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace ZorRenderer
{
template <typename T> class TPool
{
public:
    static constexpr uint32_t kChunkSize = 128;

    TPool() = default;
    TPool(const TPool&) = delete;
    TPool& operator=(const TPool&) = delete;
    ~TPool() { Clear(); }

    // The next element, constructed in place; a new chunk when there is none or the current
    // one is full.
    template <typename... Args> T* Take(Args&&... args)
    {
        if (m_current < 0 || m_used == kChunkSize)
        {
            m_chunks.push_back(std::make_unique<Chunk>());
            m_current = int32_t(m_chunks.size()) - 1;
            m_used = 0;
        }
        void* slot = m_chunks[size_t(m_current)]->bytes + size_t(m_used) * sizeof(T);
        T* element = new (slot) T(std::forward<Args>(args)...);
        ++m_used;
        return element;
    }

    // Elements taken so far: the pool index the next one gets.
    uint32_t GetCount() const { return m_current < 0 ? 0 : uint32_t(m_current) * kChunkSize + m_used; }
    uint32_t GetChunkCount() const { return uint32_t(m_chunks.size()); }
    T* Get(uint32_t index)
    {
        if (index >= GetCount())
            return nullptr;
        return reinterpret_cast<T*>(m_chunks[index / kChunkSize]->bytes) + index % kChunkSize;
    }
    // Calls f on every element in the order taken.
    template <typename F> void ForEach(F&& f)
    {
        for (uint32_t i = 0; i < GetCount(); ++i)
            f(*Get(i));
    }
    // Destroys every element and frees the chunks.
    void Clear()
    {
        ForEach([](T& element) { element.~T(); });
        m_chunks.clear();
        m_current = -1;
        m_used = 0;
    }

private:
    struct Chunk
    {
        alignas(alignof(T) > 16 ? alignof(T) : 16) unsigned char bytes[sizeof(T) * kChunkSize];
    };

    std::vector<std::unique_ptr<Chunk>> m_chunks;
    int32_t m_current = -1;
    uint32_t m_used = 0;
};
} // namespace ZorRenderer
