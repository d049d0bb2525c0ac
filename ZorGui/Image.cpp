// Image: texture-space rectangles.
#include "ZorGui/Image.h"

#include "ZorGui/Imageset.h"
#include "ZorGui/Texture.h"

namespace ZorGui
{
// Turns an image's pixel rectangle into fractions of the texture the first time its imageset's
// texture is ready, then returns the stored result. An edge at pixel 64 of a 256-wide texture
// becomes 0.25.
Image::Image(const char* name, Imageset* imageset, const Rect& pixelRect)
    : m_name(name ? name : ""), m_pImageset(imageset), m_kPixelRect(pixelRect)
{
    (void)m_reserved;
}

const Rect& Image::GetTextureRect()
{
    if (m_bComputed || !m_pImageset || !m_pImageset->IsTextureReady())
        return m_kTextureRect;
    const Texture* texture = m_pImageset->GetTexture();
    const float width = float(texture->GetWidth());
    const float height = float(texture->GetHeight());
    // Returning before m_bComputed is set avoids a division by zero and lets a later call try
    // again.
    if (width <= 0.0f || height <= 0.0f)
        return m_kTextureRect;
    m_kTextureRect = Rect(m_kPixelRect.left / width, m_kPixelRect.top / height, m_kPixelRect.right / width,
                          m_kPixelRect.bottom / height);
    m_bComputed = true;
    return m_kTextureRect;
}
} // namespace ZorGui
