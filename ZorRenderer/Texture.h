// Texture: an engine texture: the buffer reference that holds its device texture (the texture
// holds one count of it), its descriptor, the count of streamed holders that use it, and the
// 2D texels (ARGB, top row first) a cursor is drawn with.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "ZorRenderer/TextureDesc.h"

namespace ZorRenderer
{
class BufferReference;

class Texture
{
public:
    virtual ~Texture() = default;
    // Bit 0 (ready) of the buffer reference's status; false without a reference.
    bool IsReady() const;
    // The reference's size; 0 without a reference.
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;
    // The descriptor's slot name.
    const char* GetName() const { return m_desc.GetName(); }

    // Interlocked; the counts after the change.
    int32_t AddStreamingReference() { return m_streamingCount.fetch_add(1) + 1; }
    int32_t RemoveStreamingReference() { return m_streamingCount.fetch_sub(1) - 1; }
    int32_t GetStreamingCount() const { return m_streamingCount.load(); }

    // The texels of a 2D cursor image of width × height; none for a texture without one.
    void SetTexels(uint32_t width, uint32_t height, std::vector<uint32_t> argb)
    {
        m_texelWidth = width;
        m_texelHeight = height;
        m_texels = std::move(argb);
    }
    bool HasTexels() const { return !m_texels.empty() || m_texelWidth != 0 || m_texelHeight != 0; }
    // True when the texels fill the size exactly, so a device object can be made of them.
    bool AreTexelsWhole() const
    {
        return m_texelWidth != 0 && m_texelHeight != 0 &&
               m_texels.size() == size_t(m_texelWidth) * m_texelHeight;
    }
    const std::vector<uint32_t>& GetTexels() const { return m_texels; }
    uint32_t GetTexelWidth() const { return m_texelWidth; }
    uint32_t GetTexelHeight() const { return m_texelHeight; }

    BufferReference* m_pRef = nullptr;
    // Path (streamed updates reopen it), slot name and value (render targets are keyed by
    // them).
    TextureDesc m_desc;

private:
    std::atomic<int32_t> m_streamingCount{0};
    uint32_t m_texelWidth = 0;
    uint32_t m_texelHeight = 0;
    std::vector<uint32_t> m_texels;
};
} // namespace ZorRenderer
