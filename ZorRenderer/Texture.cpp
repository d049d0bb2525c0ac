// Texture: what it answers of its buffer reference.
#include "ZorRenderer/Texture.h"

#include "ZorRenderer/BufferReference.h"

namespace ZorRenderer
{
bool Texture::IsReady() const
{
    return m_pRef && (m_pRef->GetStatus() & BUFFER_STATUS_READY) != 0;
}

uint32_t Texture::GetWidth() const
{
    return m_pRef ? m_pRef->m_width : 0;
}

uint32_t Texture::GetHeight() const
{
    return m_pRef ? m_pRef->m_height : 0;
}
} // namespace ZorRenderer
