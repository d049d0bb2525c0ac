// BufferReference: sizes from the layout, and the constant-block reference.
#include "ZorRenderer/BufferReference.h"

#include <new>

#include "Common/Logger.h"
#include "ZorRenderer/InputLayout.h"

#include "Common/Utils/ObjectPool.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define VORLUND_POOL_POISON 1
#endif
#endif

namespace ZorRenderer
{
namespace
{
// Raw room for one reference: constructing it writes nothing (a freed one stays poisoned).
struct alignas(16) ReferenceStorage
{
    ReferenceStorage() {}
    unsigned char bytes[sizeof(BufferReference)];
};
using ReferencePool =
    Common::SelfLocked<Common::CObjectPool<ReferenceStorage, Common::CPoolGrowthConstantN<1024>>>;

// Never destroyed: references may be freed by statics that go after it.
ReferencePool& GetReferencePool()
{
    static ReferencePool* s_pool = new ReferencePool();
    return *s_pool;
}

// A freed reference stays poisoned for the sanitizer, all but the pool's link at its start.
void Poison(void* memory, bool poisoned)
{
#ifdef VORLUND_POOL_POISON
    auto* bytes = static_cast<unsigned char*>(memory) + sizeof(void*);
    if (poisoned)
        ASAN_POISON_MEMORY_REGION(bytes, sizeof(ReferenceStorage) - sizeof(void*));
    else
        ASAN_UNPOISON_MEMORY_REGION(bytes, sizeof(ReferenceStorage) - sizeof(void*));
#else
    (void)memory;
    (void)poisoned;
#endif
}
} // namespace

void* BufferReference::operator new(size_t size)
{
    // The pool's slots fit exactly one BufferReference, so an object of any other size, such as a
    // larger derived class, comes from the global heap.
    if (size != sizeof(BufferReference))
        return ::operator new(size);
    ReferencePool& pool = GetReferencePool();
    Common::MT::CScopeLock<ReferencePool> lock(pool);
    void* memory = pool.Get().Allocate(__FILE__, __LINE__);
    if (!memory)
        throw std::bad_alloc();
    // The slot may still be poisoned from an earlier free, so it is opened before the constructor
    // writes to it.
    Poison(memory, false);
    return memory;
}

void BufferReference::operator delete(void* memory, size_t size)
{
    if (!memory)
        return;
    // The base destructor is virtual, so size is that of the object's real type and this test
    // picks the same source that operator new did.
    if (size != sizeof(BufferReference))
    {
        ::operator delete(memory);
        return;
    }
    ReferencePool& pool = GetReferencePool();
    Common::MT::CScopeLock<ReferencePool> lock(pool);
    pool.Get().Free(static_cast<ReferenceStorage*>(memory));
    // Done while the lock is still held: once it is dropped, another thread could be given this
    // slot and have it poisoned under it.
    Poison(memory, true);
}

size_t BufferReference::GetPoolCapacity()
{
    ReferencePool& pool = GetReferencePool();
    Common::MT::CScopeLock<ReferencePool> lock(pool);
    return pool.Get().GetCapacity();
}

uint32_t BufferReference::GetStride() const
{
    return m_pLayout ? m_pLayout->GetSize() : 0;
}

uint32_t BufferReference::GetElementCount() const
{
    const uint32_t stride = GetStride();
    // The division drops a partial last element: 100 bytes at stride 24 give 4.
    return stride == 0 ? 0 : m_size / stride;
}

void BufferReference::GetOffsetAndSize(const char* name, uint32_t& offset, uint32_t& size) const
{
    offset = size = 0;
    if (m_pLayout)
        m_pLayout->GetOffsetAndSize(name, false, offset, size);
}

BufferReference* CreateConstantBufferReference(uint32_t size, uint32_t flags, InputLayout* layout)
{
    // The count starts at 0, so whoever keeps the reference has to add its own.
    BufferReference* reference = new BufferReference();
    reference->m_size = size;
    reference->m_flags = flags;
    reference->m_pLayout = layout;
    return reference;
}
void FreeBufferUpdate::operator()(BufferUpdate* block) const
{
    // A changed guard is only logged; the block is freed all the same.
    if (block->guard != 0)
        LogMessage(LOG_POS, "Buffer alloc problem or overwritten");
    // The block was built by placement new in aligned_alloc memory, so it is destroyed by hand and
    // then given to free, not delete.
    block->~BufferUpdate();
    std::free(block);
}

BufferUpdatePtr AllocateBufferUpdate(BufferReference* target, uint32_t length)
{
    if (length == 0 && target)
        length = target->m_size;
    // The total is rounded up to a multiple of the alignment, as aligned_alloc expects: a 64-byte
    // header and 100 bytes of data take 176.
    void* memory = std::aligned_alloc(16, (kBufferUpdateHeaderSize + length + 15) & ~size_t(15));
    if (!memory)
        return nullptr;
    BufferUpdatePtr block(new (memory) BufferUpdate());
    // The data bytes stay uninitialised, and target is stored without adding a count.
    block->length = length;
    block->target = target;
    block->data = static_cast<unsigned char*>(memory) + kBufferUpdateHeaderSize;
    if (reinterpret_cast<uintptr_t>(block->data) % 16 != 0)
        LogMessage(LOG_POS, "Buffer Data not 16 bytes aligned ! Check Buffer size or alloc func");
    return block;
}
} // namespace ZorRenderer
