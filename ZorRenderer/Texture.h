// Texture: an engine texture: the buffer reference that holds its device texture (the texture
// holds one count of it), its descriptor, and the count of streamed holders that use it.
#pragma once

#include <atomic>
#include <cstdint>

#include "Common/Utils/Array.h"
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

    BufferReference* m_pRef = nullptr;
    // Path (streamed updates reopen it), slot name and value (render targets are keyed by
    // them).
    TextureDesc m_desc;

private:
    std::atomic<int32_t> m_streamingCount{0};
};

// Puts the texture in the place of the held one of its name; false when none has it (or it is
// null).
bool ReplaceTextureOfName(Common::TArray<Texture*>& textures, Texture* texture);
} // namespace ZorRenderer
