// BufferReference: sizes from the layout, and the constant-block reference.
#include "ZorRenderer/BufferReference.h"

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
} // namespace ZorRenderer
