// Texture: what it answers of its buffer reference, and the swap of a held texture by name.
#include "ZorRenderer/Texture.h"

#include <cstring>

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
bool ReplaceTextureOfName(Common::TArray<Texture*>& textures, Texture* texture)
{
    if (!texture)
        return false;
    for (Texture*& held : textures)
    {
        if (std::strcmp(held->GetName(), texture->GetName()) != 0)
            continue;
        held = texture;
        return true;
    }
    return false;
}
} // namespace ZorRenderer
