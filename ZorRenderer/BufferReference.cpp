// BufferReference: sizes from the layout, and the constant-block reference.
#include "ZorRenderer/BufferReference.h"

#include <new>

#include "Common/Logger.h"
#include "ZorRenderer/InputLayout.h"

namespace ZorRenderer
{
uint32_t BufferReference::GetStride() const
{
    return m_pLayout ? m_pLayout->GetSize() : 0;
}

uint32_t BufferReference::GetElementCount() const
{
    const uint32_t stride = GetStride();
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
    BufferReference* reference = new BufferReference();
    reference->m_size = size;
    reference->m_flags = flags;
    reference->m_pLayout = layout;
    return reference;
}
void FreeBufferUpdate::operator()(BufferUpdate* block) const
{
    if (block->guard != 0)
        LogMessage(LOG_POS, "Buffer alloc problem or overwritten");
    block->~BufferUpdate();
    std::free(block);
}

BufferUpdatePtr AllocateBufferUpdate(BufferReference* target, uint32_t length)
{
    if (length == 0 && target)
        length = target->m_size;
    void* memory = std::aligned_alloc(16, (kBufferUpdateHeaderSize + length + 15) & ~size_t(15));
    if (!memory)
        return nullptr;
    BufferUpdatePtr block(new (memory) BufferUpdate());
    block->length = length;
    block->target = target;
    block->data = static_cast<unsigned char*>(memory) + kBufferUpdateHeaderSize;
    if (reinterpret_cast<uintptr_t>(block->data) % 16 != 0)
        LogMessage(LOG_POS, "Buffer Data not 16 bytes aligned ! Check Buffer size or alloc func");
    return block;
}
} // namespace ZorRenderer
