// GpuBindings: stream, index and declaration bindings and the checks made before a draw.
#include "Platform/Gpu/GpuBindings.h"

namespace Platform::Gpu
{
bool GpuBindings::SetStreamSource(uint32_t stream, BufferHandle buffer, const BufferDesc* desc,
                                  uint32_t offset, uint32_t stride)
{
    // The null test comes before desc is read. An offset equal to the size is accepted, and a
    // refused call keeps the stream's earlier binding.
    if (stream >= kStreamCount || !desc || desc->kind != BufferKind::Vertex || offset > desc->size)
        return false;
    m_streams[stream] = Stream{buffer, offset, stride};
    return true;
}

void GpuBindings::UnbindStream(uint32_t stream)
{
    // Resets buffer, offset and stride but not the frequency, so an instancing setting outlives
    // the unbinding.
    if (stream < kStreamCount)
        m_streams[stream] = Stream{};
}

bool GpuBindings::SetStreamSourceFreq(uint32_t stream, uint32_t setting)
{
    if (stream >= kStreamCount)
        return false;
    // Kept undecoded; GetInstanceCount and IsInstanceStream pick out the count and flags.
    m_frequencies[stream] = setting;
    return true;
}

bool GpuBindings::SetIndices(BufferHandle buffer, const BufferDesc* desc)
{
    // Both index widths pass. The width is not stored, so CanDrawIndexed needs the description
    // again.
    if (!desc || desc->kind == BufferKind::Vertex)
        return false;
    m_indices = buffer;
    return true;
}

bool GpuBindings::CanDraw(uint32_t type, uint32_t count) const
{
    return GetPrimitiveElements(type, count) != 0 && m_streams[0].buffer != 0;
}

bool GpuBindings::CanDrawIndexed(uint32_t type, uint32_t startIndex, uint32_t count,
                                 const BufferDesc* indices) const
{
    if (m_streams[0].buffer == 0 || !indices)
        return false;
    // 64-bit sums keep a large startIndex from wrapping past the check: 6 two-byte indices from
    // startIndex 6 need (6 + 6) * 2 = 24 bytes.
    const uint64_t indexBytes = indices->kind == BufferKind::Index32 ? 4 : 2;
    const uint64_t needed = GetPrimitiveElements(type, count);
    // Every index read must lie inside the index buffer.
    return needed != 0 && (uint64_t(startIndex) + needed) * indexBytes <= indices->size;
}

uint32_t GpuBindings::GetInstanceCount() const
{
    const uint32_t setting = m_frequencies[0];
    if ((setting & STREAMSOURCE_INDEXEDDATA) == 0)
        return 1;
    // Clearing both flags leaves n: STREAMSOURCE_INDEXEDDATA | 5 gives 5, and a bare flag counts
    // as 1.
    const uint32_t count = setting & ~(STREAMSOURCE_INDEXEDDATA | STREAMSOURCE_INSTANCEDATA);
    return count == 0 ? 1 : count;
}

bool GpuBindings::IsInstanceStream(uint32_t stream) const
{
    return stream < kStreamCount && (m_frequencies[stream] & STREAMSOURCE_INSTANCEDATA) != 0;
}
} // namespace Platform::Gpu
