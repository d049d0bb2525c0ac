// Texture: an engine texture as the cursor request sees it: ready once its device object is
// filled, with the 2D texels (ARGB, top row first) its device object is made from.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace ZorRenderer
{
class Texture
{
public:
    virtual ~Texture() = default;
    // True when the device object is created and filled.
    bool IsReady() const { return m_bReady; }
    void SetReady(bool ready) { m_bReady = ready; }

    // The texels of a 2D texture of width × height; none for a texture without a 2D image.
    void SetTexels(uint32_t width, uint32_t height, std::vector<uint32_t> argb)
    {
        m_width = width;
        m_height = height;
        m_texels = std::move(argb);
    }
    bool HasTexels() const { return !m_texels.empty() || m_width != 0 || m_height != 0; }
    // True when the texels fill the size exactly, so a device object can be made of them.
    bool AreTexelsWhole() const
    {
        return m_width != 0 && m_height != 0 && m_texels.size() == size_t(m_width) * m_height;
    }
    const std::vector<uint32_t>& GetTexels() const { return m_texels; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }

private:
    bool m_bReady = false;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    std::vector<uint32_t> m_texels;
};
} // namespace ZorRenderer
