// Thread-safe pools of pre-built records in chunks of 512, so that the transport does not allocate
// per packet. A pool never runs dry: when no chunk has a free element a new chunk is built. At most
// 127 chunks with nothing handed out are kept; the next one that empties is freed.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace ZorNet
{
// Base of pooled records: the chunk the record belongs to, so that a release finds it at once.
// Copying a record copies its content, never its chunk.
struct PooledObject
{
    PooledObject() = default;
    PooledObject(const PooledObject&) {}
    PooledObject& operator=(const PooledObject&) { return *this; }
    void* m_pPoolChunk = nullptr;
};

class ObjectPoolBase
{
public:
    virtual ~ObjectPoolBase() = default;
    virtual bool HasObjectsInUse() const = 0;
};

struct MultiThreadLock
{
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    std::mutex m_mutex;
};

struct NoLock
{
    void lock() {}
    void unlock() {}
};

// The process-wide list of pools, made on first use and destroyed at exit.
class ObjectPoolRegistry
{
public:
    static ObjectPoolRegistry& Get();
    // The one pool of type P; created and registered on the first request.
    template <typename P> P& GetPool()
    {
        static P* pool = nullptr;
        std::lock_guard<std::mutex> guard(m_lock);
        if (!pool)
        {
            auto created = std::make_unique<P>();
            pool = created.get();
            m_pools.push_back(std::move(created));
        }
        return *pool;
    }

private:
    std::mutex m_lock;
    std::vector<std::unique_ptr<ObjectPoolBase>> m_pools;
};

template <typename T, uint32_t ChunkSize = 512, typename LockPolicy = MultiThreadLock>
class ObjectPool : public ObjectPoolBase
{
public:
    static constexpr uint32_t kChunkSize = ChunkSize;
    static constexpr uint32_t kEmptyLimit = 128;

    ObjectPool() = default;
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    ~ObjectPool() override
    {
        std::lock_guard<LockPolicy> guard(m_lock);
        FreeList(m_pAvailableFirst);
        FreeList(m_pFullFirst);
        m_pAvailableFirst = m_pAvailableLast = m_pFullFirst = m_pFullLast = nullptr;
    }

    // The registry's pool of this type.
    static ObjectPool& Get() { return ObjectPoolRegistry::Get().GetPool<ObjectPool>(); }

    // An element; it keeps whatever its last user left in it.
    T* Acquire()
    {
        std::lock_guard<LockPolicy> guard(m_lock);
        if (!m_pAvailableLast)
        {
            Append(new Chunk(), m_pAvailableFirst, m_pAvailableLast);
            ++m_emptyCount;
        }
        Chunk* chunk = m_pAvailableLast;
        if (chunk->m_used == 0)
            --m_emptyCount;
        T* element = chunk->m_freeStack[chunk->m_used++];
        if (chunk->m_used == ChunkSize)
        {
            Unlink(chunk, m_pAvailableFirst, m_pAvailableLast);
            Append(chunk, m_pFullFirst, m_pFullLast);
        }
        return element;
    }

    void Release(T* element)
    {
        if (!element)
            return;
        std::lock_guard<LockPolicy> guard(m_lock);
        Chunk* chunk = static_cast<Chunk*>(element->m_pPoolChunk);
        if (!chunk)
            return;
        const bool wasFull = chunk->m_used == ChunkSize;
        if (chunk->m_used > 0)
            chunk->m_freeStack[--chunk->m_used] = element;
        const bool toFree = chunk->m_used == 0 && m_emptyCount + 1 >= kEmptyLimit;
        if (chunk->m_used == 0)
            ++m_emptyCount;
        if (wasFull)
        {
            Unlink(chunk, m_pFullFirst, m_pFullLast);
            if (!toFree)
            {
                Prepend(chunk, m_pAvailableFirst, m_pAvailableLast);
                return;
            }
        }
        else if (toFree)
        {
            Unlink(chunk, m_pAvailableFirst, m_pAvailableLast);
        }
        if (toFree)
        {
            --m_emptyCount;
            delete chunk;
        }
    }

    // Whether any element is handed out, full chunks included.
    bool HasObjectsInUse() const override
    {
        std::lock_guard<LockPolicy> guard(m_lock);
        if (m_pFullFirst)
            return true;
        for (const Chunk* chunk = m_pAvailableFirst; chunk; chunk = chunk->m_pNext)
        {
            if (chunk->m_used > 0)
                return true;
        }
        return false;
    }

    // Counts for diagnosis and tests.
    uint32_t CountInUse() const
    {
        std::lock_guard<LockPolicy> guard(m_lock);
        uint32_t count = 0;
        for (const Chunk* chunk = m_pAvailableFirst; chunk; chunk = chunk->m_pNext)
            count += chunk->m_used;
        for (const Chunk* chunk = m_pFullFirst; chunk; chunk = chunk->m_pNext)
            count += chunk->m_used;
        return count;
    }
    uint32_t CountAvailableChunks() const
    {
        std::lock_guard<LockPolicy> guard(m_lock);
        return CountChunks(m_pAvailableFirst);
    }
    uint32_t CountFullChunks() const
    {
        std::lock_guard<LockPolicy> guard(m_lock);
        return CountChunks(m_pFullFirst);
    }
    uint32_t GetEmptyCount() const
    {
        std::lock_guard<LockPolicy> guard(m_lock);
        return m_emptyCount;
    }
    // The chunk an element came from, to tell chunks apart.
    static const void* ChunkOf(const T* element) { return element ? element->m_pPoolChunk : nullptr; }
    const void* LastAvailableChunk() const
    {
        std::lock_guard<LockPolicy> guard(m_lock);
        return m_pAvailableLast;
    }
    const void* FirstAvailableChunk() const
    {
        std::lock_guard<LockPolicy> guard(m_lock);
        return m_pAvailableFirst;
    }

private:
    struct Chunk
    {
        Chunk()
        {
            const T prototype{};
            for (uint32_t i = 0; i < ChunkSize; ++i)
            {
                m_elements[i] = prototype;
                m_elements[i].m_pPoolChunk = this;
                m_freeStack[i] = &m_elements[i];
            }
        }
        Chunk* m_pPrevious = nullptr;
        Chunk* m_pNext = nullptr;
        T m_elements[ChunkSize];
        T* m_freeStack[ChunkSize];
        uint32_t m_used = 0;
    };

    static void Append(Chunk* chunk, Chunk*& first, Chunk*& last)
    {
        chunk->m_pPrevious = last;
        chunk->m_pNext = nullptr;
        if (last)
            last->m_pNext = chunk;
        else
            first = chunk;
        last = chunk;
    }

    static void Prepend(Chunk* chunk, Chunk*& first, Chunk*& last)
    {
        chunk->m_pPrevious = nullptr;
        chunk->m_pNext = first;
        if (first)
            first->m_pPrevious = chunk;
        else
            last = chunk;
        first = chunk;
    }

    static void Unlink(Chunk* chunk, Chunk*& first, Chunk*& last)
    {
        if (chunk->m_pPrevious)
            chunk->m_pPrevious->m_pNext = chunk->m_pNext;
        else
            first = chunk->m_pNext;
        if (chunk->m_pNext)
            chunk->m_pNext->m_pPrevious = chunk->m_pPrevious;
        else
            last = chunk->m_pPrevious;
        chunk->m_pPrevious = chunk->m_pNext = nullptr;
    }

    static void FreeList(Chunk* chunk)
    {
        while (chunk)
        {
            Chunk* next = chunk->m_pNext;
            delete chunk;
            chunk = next;
        }
    }

    static uint32_t CountChunks(const Chunk* chunk)
    {
        uint32_t count = 0;
        for (; chunk; chunk = chunk->m_pNext)
            ++count;
        return count;
    }

    mutable LockPolicy m_lock;
    Chunk* m_pAvailableFirst = nullptr;
    Chunk* m_pAvailableLast = nullptr;
    Chunk* m_pFullFirst = nullptr;
    Chunk* m_pFullLast = nullptr;
    uint32_t m_emptyCount = 0;
};
} // namespace ZorNet
