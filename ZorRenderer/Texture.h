// Texture: an engine texture as the cursor request and the buffer operations see it: its buffer
// reference, ready once its device object is filled, and the 2D texels (ARGB, top row first)
// the cursor is drawn with.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ZorRenderer
{
class BufferReference;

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

    // The reference that holds the texels; the texture holds one count of it.
    BufferReference* m_pRef = nullptr;
    // The name and slot value of its descriptor; render targets are keyed by them.
    std::string m_name;
    uint16_t m_slotValue = 0;
    // The file its levels are read from (streamed updates reopen it); empty for none.
    std::string m_path;

private:
    bool m_bReady = false;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    std::vector<uint32_t> m_texels;
};
} // namespace ZorRenderer
