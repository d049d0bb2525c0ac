// Image: a named pixel rectangle of an imageset's texture, with its rectangle in texture space
// computed once the texture is ready.
#pragma once

#include <cstdint>
#include <string>

#include "ZorGui/Rect.h"

namespace ZorGui
{
class Imageset;

class Image
{
public:
    Image(const char* name, Imageset* imageset, const Rect& pixelRect);
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // The pixel rectangle over the texture size, computed on the first call that finds the
    // texture ready and kept from then on; zeros before.
    const Rect& GetTextureRect();

    const char* GetName() const { return m_name.c_str(); }
    Imageset* GetImageset() const { return m_pImageset; }
    const Rect& GetPixelRect() const { return m_kPixelRect; }
    int32_t GetRefCount() const { return m_refCount; }
    void AddRef() { ++m_refCount; }
    // Gives back a count taken with AddRef or FindImage; the imageset keeps the image.
    void Release()
    {
        if (m_refCount > 0)
            --m_refCount;
    }

private:
    int32_t m_refCount = 1;
    int32_t m_reserved = 0;
    std::string m_name;
    Imageset* m_pImageset;
    Rect m_kPixelRect;
    Rect m_kTextureRect;
    bool m_bComputed = false;
};
} // namespace ZorGui
