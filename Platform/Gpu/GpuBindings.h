// GpuBindings: what a device has bound for its draws (the streams with their frequencies, the
// index buffer and the vertex declaration) and the checks every backend makes alike before it
// binds or draws.
#pragma once

#include <cstdint>

#include "Platform/Gpu/GpuTypes.h"

namespace Platform::Gpu
{
class GpuBindings
{
public:
    static constexpr uint32_t kStreamCount = 16;
    struct Stream
    {
        BufferHandle buffer = 0;
        uint32_t offset = 0;
        uint32_t stride = 0;
    };

    // Binds a vertex buffer of the description (null: no such buffer) to a stream; false when
    // the stream does not exist, the buffer is no vertex buffer or the offset passes its end.
    bool SetStreamSource(uint32_t stream, BufferHandle buffer, const BufferDesc* desc, uint32_t offset,
                         uint32_t stride);
    void UnbindStream(uint32_t stream);
    bool SetStreamSourceFreq(uint32_t stream, uint32_t setting);
    // Binds an index buffer of the description; false when it is none.
    bool SetIndices(BufferHandle buffer, const BufferDesc* desc);
    void UnbindIndices() { m_indices = 0; }
    void SetDeclaration(DeclarationHandle declaration) { m_declaration = declaration; }

    // Whether a draw of count primitives has what it reads: a known type and stream 0 bound;
    // an indexed one also every index inside the index buffer of the description.
    bool CanDraw(uint32_t type, uint32_t count) const;
    bool CanDrawIndexed(uint32_t type, uint32_t startIndex, uint32_t count, const BufferDesc* indices) const;

    // Stream 0's geometry count: n for STREAMSOURCE_INDEXEDDATA | n, else 1.
    uint32_t GetInstanceCount() const;
    // A stream stepped once per instance (STREAMSOURCE_INSTANCEDATA).
    bool IsInstanceStream(uint32_t stream) const;

    const Stream* GetStream(uint32_t stream) const
    {
        return stream < kStreamCount ? &m_streams[stream] : nullptr;
    }
    BufferHandle GetStreamBuffer(uint32_t stream) const
    {
        return stream < kStreamCount ? m_streams[stream].buffer : 0;
    }
    // The frequency setting of a stream (1 until set; 0 for no such stream).
    uint32_t GetStreamFrequency(uint32_t stream) const
    {
        return stream < kStreamCount ? m_frequencies[stream] : 0;
    }
    BufferHandle GetIndices() const { return m_indices; }
    DeclarationHandle GetDeclaration() const { return m_declaration; }

private:
    Stream m_streams[kStreamCount] = {};
    uint32_t m_frequencies[kStreamCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    BufferHandle m_indices = 0;
    DeclarationHandle m_declaration = 0;
};
} // namespace Platform::Gpu
