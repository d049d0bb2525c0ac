// InputLayoutTree: the one table of shared input layouts by id, so that buffers of equal
// layouts point to one object; and the 36 KB chunks unshared layouts may be placed in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Common/Mutex.h"
#include "ZorRenderer/InputLayout.h"

namespace ZorRenderer
{
class InputLayoutMap;

// A block of 0x9000 bytes that layouts are carved from, freed with its last layout.
class BufferChunk
{
public:
    static constexpr uint32_t kDataSize = 0x9000;

    // size bytes aligned to alignment (a power of two, 0 for none); null when they do not fit.
    void* Allocate(uint32_t size, uint32_t alignment);
    bool Contains(const void* block) const { return block >= m_data && block < m_data + kDataSize; }
    uint32_t GetUsed() const { return m_used; }
    uint32_t GetLiveCount() const { return m_live; }
    // One layout less; true when none is left.
    bool ReleaseOne() { return m_live == 0 || --m_live == 0; }

private:
    uint32_t m_used = 0;
    uint32_t m_live = 0;
    alignas(16) uint8_t m_data[kDataSize];
};

class InputLayoutTree
{
public:
    // The most elements a layout has.
    static constexpr uint32_t kMaxElements = InputLayout::kMaxElements;

    static InputLayoutTree& GetInstance();

    // The shared layout of these elements, made on first request; null (reported "Increase
    // array size") for 64 elements or more.
    InputLayout* GetLayout(const InputElementDesc* elements, uint32_t count,
                           uint32_t stride = InputLayout::kStrideUnknown);
    // A new unshared layout, on the heap or in a chunk; null for too many elements.
    InputLayout* CreateLayout(const InputElementDesc* elements, uint32_t count, uint32_t stride, bool heap);
    void FreeLayout(InputLayout* layout);
    // The shared layout equal to layout; layout itself goes when it is another object.
    InputLayout* Share(InputLayout* layout);
    // A new unshared heap copy; layout goes.
    InputLayout* TakePrivateCopy(InputLayout* layout);
    // Frees every shared layout.
    void Clear();

    int GetSharedCount();
    // Chunks alive and the chunk new chunked layouts go into.
    int GetChunkCount();
    BufferChunk* GetCurrentChunk();

private:
    InputLayoutTree() = default;
    ~InputLayoutTree();

    Common::CMutex m_lock;
    InputLayoutMap* m_pMap = nullptr;
    Common::CMutex m_chunkLock;
    BufferChunk* m_pCurrentChunk = nullptr;
    int m_chunkCount = 0;
};
} // namespace ZorRenderer
