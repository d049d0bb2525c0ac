// InputLayoutTree: the shared layouts, heap and chunk placement.
#include "ZorRenderer/InputLayoutTree.h"

#include <vector>

#include "Common/Assert.h"
#include "Common/Memory.h"
#include "Common/ScopeLock.h"
#include "ZorRenderer/InputLayoutMap.h"

namespace ZorRenderer
{
// Gives out one shared InputLayout for each id and places unshared layouts on the heap or in
// chunks. GetLayout has to build a heap candidate before it can look anything up, because the id
// comes out of construction; the candidate is then either stored or freed in favour of the layout
// already there. One mutex guards the map, the other the current chunk and the chunk count. Clear
// takes the chunk lock while holding the map lock, so that order must be kept.
void* BufferChunk::Allocate(uint32_t size, uint32_t alignment)
{
    // The whole alignment is reserved as padding, so the shift below stays inside the reservation.
    // 100 bytes aligned to 16 take 116, and the next block starts at offset 116, which is moved by
    // 12 to 128.
    const uint32_t needed = size + alignment;
    if (m_used + uint64_t(needed) > kDataSize)
        return nullptr;
    uint8_t* start = m_data + m_used;
    m_used += needed;
    ++m_live;
    if (alignment)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(start);
        // The outer remainder turns a shift of a full alignment into 0 for an address that is
        // already aligned.
        start += (alignment - address % alignment) % alignment;
    }
    return start;
}

InputLayoutTree& InputLayoutTree::GetInstance()
{
    // The pools the tree's maps come from are made first, so that they go after the tree.
    static const bool s_poolsMade = (InputLayoutMap::GetMapsInUse(), InputLayoutMap::GetDataInUse(), true);
    (void)s_poolsMade;
    static InputLayoutTree s_tree;
    return s_tree;
}

InputLayoutTree::~InputLayoutTree()
{
    Clear();
}

InputLayout* InputLayoutTree::GetLayout(const InputElementDesc* elements, uint32_t count, uint32_t stride)
{
    if (count > kMaxElements)
    {
        ENGINE_ASSERT(false, "Increase array size");
        return nullptr;
    }
    // Held from the lookup to the insertion, so two threads asking for the same elements cannot
    // both add a layout.
    Common::MT::CScopeLock<Common::CMutex> lock(m_lock);
    if (!m_pMap)
        m_pMap = InputLayoutMap::Create();
    if (!m_pMap)
        return nullptr;
    InputLayout* candidate = CreateLayout(elements, count, stride, true);
    if (!candidate)
        return nullptr;
    // On a hit the stride passed in goes with the candidate; the caller gets the stride the stored
    // layout has.
    if (InputLayoutMapData* found = m_pMap->Find(candidate))
    {
        FreeLayout(candidate);
        return found->layout;
    }
    if (!m_pMap->Add(candidate))
    {
        FreeLayout(candidate);
        return nullptr;
    }
    return candidate;
}

InputLayout* InputLayoutTree::CreateLayout(const InputElementDesc* elements, uint32_t count, uint32_t stride,
                                           bool heap)
{
    if (count > kMaxElements || (count && !elements))
    {
        ENGINE_ASSERT(false, "Increase array size");
        return nullptr;
    }
    const size_t size = InputLayout::GetAllocationSize(count);
    if (heap)
    {
        void* block = Common::AlignedMalloc(size, 16, __FILE__, __LINE__);
        return block ? InputLayout::Construct(block, elements, count, stride, nullptr) : nullptr;
    }
    Common::MT::CScopeLock<Common::CMutex> lock(m_chunkLock);
    void* block = m_pCurrentChunk ? m_pCurrentChunk->Allocate(uint32_t(size), 16) : nullptr;
    if (!block)
    {
        // The full chunk is no longer referenced here. It lives on through its layouts, and
        // FreeLayout deletes it with the last of them.
        m_pCurrentChunk = new BufferChunk();
        ++m_chunkCount;
        block = m_pCurrentChunk->Allocate(uint32_t(size), 16);
    }
    return block ? InputLayout::Construct(block, elements, count, stride, m_pCurrentChunk) : nullptr;
}

void InputLayoutTree::FreeLayout(InputLayout* layout)
{
    if (!layout)
        return;
    BufferChunk* chunk = layout->GetChunk();
    if (!chunk)
    {
        void* block = layout;
        Common::AlignedFree(&block);
        return;
    }
    Common::MT::CScopeLock<Common::CMutex> lock(m_chunkLock);
    if (!chunk->Contains(layout) || !chunk->ReleaseOne())
        return;
    // An emptied current chunk is forgotten before it is deleted, or the next CreateLayout would
    // carve from freed memory.
    if (chunk == m_pCurrentChunk)
        m_pCurrentChunk = nullptr;
    delete chunk;
    --m_chunkCount;
}

InputLayout* InputLayoutTree::Share(InputLayout* layout)
{
    if (!layout)
        return nullptr;
    InputLayout* shared =
        GetLayout(layout->GetElements(), layout->GetElementCount(),
                  layout->IsStrideKnown() ? layout->GetStride() : InputLayout::kStrideUnknown);
    // A layout that is already the shared one comes back as itself and must not be freed. When
    // sharing fails, layout stays alive and null is returned.
    if (shared && shared != layout)
        FreeLayout(layout);
    return shared;
}

InputLayout* InputLayoutTree::TakePrivateCopy(InputLayout* layout)
{
    if (!layout)
        return nullptr;
    InputLayout* copy =
        CreateLayout(layout->GetElements(), layout->GetElementCount(),
                     layout->IsStrideKnown() ? layout->GetStride() : InputLayout::kStrideUnknown, true);
    // Freed after the copy is made, since the elements copied lie in its block. It goes in either
    // case, so the caller may keep just the returned pointer.
    FreeLayout(layout);
    return copy;
}

void InputLayoutTree::Clear()
{
    Common::MT::CScopeLock<Common::CMutex> lock(m_lock);
    if (!m_pMap)
        return;
    // Every level of the map, in map order.
    std::vector<InputLayoutMap*> maps{m_pMap};
    // Walked by index because push_back may move the vector's storage while nested maps are
    // appended. Layouts are freed here, before Release gives back the entries that point to them.
    for (size_t i = 0; i < maps.size(); ++i)
        for (const auto& entry : maps[i]->GetEntries())
        {
            FreeLayout(entry.value->layout);
            if (entry.value->nested)
                maps.push_back(entry.value->nested);
        }
    InputLayoutMap::Release(m_pMap);
    m_pMap = nullptr;
}

int InputLayoutTree::GetSharedCount()
{
    Common::MT::CScopeLock<Common::CMutex> lock(m_lock);
    return m_pMap ? m_pMap->Count() : 0;
}

int InputLayoutTree::GetChunkCount()
{
    Common::MT::CScopeLock<Common::CMutex> lock(m_chunkLock);
    return m_chunkCount;
}

BufferChunk* InputLayoutTree::GetCurrentChunk()
{
    Common::MT::CScopeLock<Common::CMutex> lock(m_chunkLock);
    return m_pCurrentChunk;
}
} // namespace ZorRenderer
