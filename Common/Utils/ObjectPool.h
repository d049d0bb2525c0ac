// CObjectPool: objects of one type carved from large blocks and kept on a free list for reuse;
// SelfLocked: a pool (or any object) paired with the lock every user takes around it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "Common/Memory.h"
#include "Common/Mutex.h"
#include "Common/ScopeLock.h"

namespace Common
{
// Growth policy: every growth allocates a block of N elements.
template <size_t N> struct CPoolGrowthConstantN
{
    static_assert(N >= 1, "a pool grows by at least one element");
    static constexpr size_t GetGrowth(size_t /*capacity*/) { return N; }
};

template <typename T, typename Growth> class CObjectPool
{
public:
    CObjectPool() = default;
    CObjectPool(const CObjectPool&) = delete;
    CObjectPool& operator=(const CObjectPool&) = delete;

    // The blocks go with the pool. Objects still in use are not destroyed: a pool lives to
    // the program's end, past its users (nothing is logged, the log may be gone by then).
    ~CObjectPool()
    {
        for (Block& block : m_blocks)
            AlignedFree(&block.memory);
    }

    // Constructs an object in a free element, growing first when none is free; null when
    // memory runs out. The source position labels the block a growth allocates.
    template <typename... Args> T* Allocate(const char* file, int line, Args&&... args)
    {
        if (!m_pFree && !Grow(file, line))
            return nullptr;
        FreeNode* node = m_pFree;
        m_pFree = node->next;
        ++m_inUse;
        return new (static_cast<void*>(node)) T(std::forward<Args>(args)...);
    }

    // Destroys the object and puts its element at the head of the free list.
    void Free(T* object)
    {
        if (!object)
            return;
        object->~T();
        auto* node = reinterpret_cast<FreeNode*>(object);
        node->next = m_pFree;
        m_pFree = node;
        --m_inUse;
    }

    // Frees every block at once; objects still in use are not destroyed (their owner has
    // destroyed them, or they hold nothing).
    void FreeAll()
    {
        for (Block& block : m_blocks)
            AlignedFree(&block.memory);
        m_blocks.clear();
        m_pFree = nullptr;
        m_inUse = 0;
        m_capacity = 0;
    }

    size_t GetInUseCount() const { return m_inUse; }
    size_t GetCapacity() const { return m_capacity; }
    size_t GetBlockCount() const { return m_blocks.size(); }
    // The source position recorded for the block at index.
    const char* GetBlockFile(size_t index) const { return m_blocks[index].file; }
    int GetBlockLine(size_t index) const { return m_blocks[index].line; }

private:
    struct FreeNode
    {
        FreeNode* next;
    };
    struct Block
    {
        void* memory;
        size_t count;
        const char* file;
        int line;
    };

    static constexpr size_t kElementSize = sizeof(T) > sizeof(FreeNode) ? sizeof(T) : sizeof(FreeNode);
    static constexpr size_t kAlignment = alignof(T) > alignof(FreeNode) ? alignof(T) : alignof(FreeNode);
    static constexpr size_t kStride = (kElementSize + kAlignment - 1) / kAlignment * kAlignment;

    // One block of the policy's size, retried with one element fewer while the allocation
    // fails; a block of a single element is always tried before giving up.
    bool Grow(const char* file, int line)
    {
        size_t count = Growth::GetGrowth(m_capacity);
        void* memory = nullptr;
        while (count >= 1)
        {
            memory = AlignedMalloc(count * kStride, kAlignment < 16 ? 16 : kAlignment, file, line);
            if (memory || count == 1)
                break;
            --count;
        }
        if (!memory)
            return false;
        m_blocks.push_back(Block{memory, count, file, line});
        // Threaded backwards so that the block's first element is handed out first.
        auto* bytes = static_cast<uint8_t*>(memory);
        for (size_t i = count; i-- > 0;)
        {
            auto* node = reinterpret_cast<FreeNode*>(bytes + i * kStride);
            node->next = m_pFree;
            m_pFree = node;
        }
        m_capacity += count;
        return true;
    }

    FreeNode* m_pFree = nullptr;
    std::vector<Block> m_blocks;
    size_t m_inUse = 0;
    size_t m_capacity = 0;
};

// An object with its own lock; users hold the lock (Lock/Unlock or a CScopeLock) around Get.
template <typename T> class SelfLocked : public CLockable
{
public:
    T& Get() { return m_object; }
    const T& Get() const { return m_object; }

private:
    T m_object;
};
} // namespace Common
