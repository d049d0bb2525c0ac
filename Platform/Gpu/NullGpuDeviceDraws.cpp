// The null device's effects, streams, frequencies and draws: bindings are checked against the
// live buffers, draws are counted and traced.
#include <cstdio>

#include "Platform/Gpu/NullGpuDevice.h"
#include "Platform/Gpu/NullGpuEffect.h"

namespace Platform::Gpu
{
namespace
{
// The vertices (or indices) a draw of count primitives reads.
uint64_t ElementsOf(uint32_t type, uint32_t count)
{
    switch (type)
    {
    case PRIMITIVE_POINTLIST:
        return count;
    case PRIMITIVE_LINELIST:
        return uint64_t(count) * 2;
    case PRIMITIVE_LINESTRIP:
        return uint64_t(count) + 1;
    case PRIMITIVE_TRIANGLELIST:
        return uint64_t(count) * 3;
    case PRIMITIVE_TRIANGLESTRIP:
        return uint64_t(count) + 2;
    default:
        return 0;
    }
}

std::string Narrow(const char16_t* name)
{
    std::string text;
    for (; name && *name; ++name)
        text += *name < 0x80 ? char(*name) : '?';
    return text;
}
} // namespace

std::unique_ptr<IGpuEffect> NullGpuDevice::CreateEffect(const EffectDesc& desc)
{
    const uint32_t id = m_nextEffect++;
    Trace(Printf("CreateEffect %u parameters=%zu techniques=%zu", id, desc.parameters.size(),
                 desc.techniques.size()));
    return std::make_unique<NullGpuEffect>(m_settings, desc, id);
}

bool NullGpuDevice::SetVertexDeclaration(DeclarationHandle declaration)
{
    if (declaration != 0 && m_declarations.find(declaration) == m_declarations.end())
        return false;
    m_declaration = declaration;
    if (m_settings->tracing)
        Trace(Printf("SetVertexDeclaration %u", declaration));
    return true;
}

bool NullGpuDevice::SetStreamSource(uint32_t stream, BufferHandle buffer, uint32_t offset, uint32_t stride)
{
    if (stream >= kStreamCount)
        return false;
    const auto found = m_buffers.find(buffer);
    if (found == m_buffers.end() || found->second.desc.kind != BufferKind::Vertex ||
        offset > found->second.desc.size)
        return false;
    m_streams[stream] = buffer;
    if (m_settings->tracing)
        Trace(Printf("SetStreamSource %u %u %u %u", stream, buffer, offset, stride));
    return true;
}

bool NullGpuDevice::SetStreamSourceFreq(uint32_t stream, uint32_t setting)
{
    if (stream >= kStreamCount)
        return false;
    m_frequencies[stream] = setting;
    if (m_settings->tracing)
        Trace(Printf("SetStreamSourceFreq %u 0x%08X", stream, setting));
    return true;
}

uint32_t NullGpuDevice::GetStreamFrequency(uint32_t stream) const
{
    return stream < kStreamCount ? m_frequencies[stream] : 0;
}

BufferHandle NullGpuDevice::GetStreamBuffer(uint32_t stream) const
{
    return stream < kStreamCount ? m_streams[stream] : 0;
}

bool NullGpuDevice::SetIndices(BufferHandle buffer)
{
    const auto found = m_buffers.find(buffer);
    if (found == m_buffers.end() || found->second.desc.kind == BufferKind::Vertex)
        return false;
    m_indices = buffer;
    if (m_settings->tracing)
        Trace(Printf("SetIndices %u", buffer));
    return true;
}

bool NullGpuDevice::DrawPrimitive(uint32_t type, uint32_t start, uint32_t count)
{
    if (!m_sceneOpen || ElementsOf(type, count) == 0 || m_streams[0] == 0)
        return false;
    ++m_drawCount;
    if (m_settings->tracing)
        Trace(Printf("DrawPrimitive %u %u %u", type, start, count));
    return true;
}

bool NullGpuDevice::DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex,
                                         uint32_t vertices, uint32_t startIndex, uint32_t count)
{
    if (!m_sceneOpen || m_streams[0] == 0)
        return false;
    const auto indices = m_buffers.find(m_indices);
    if (indices == m_buffers.end())
        return false;
    const uint64_t indexBytes = indices->second.desc.kind == BufferKind::Index32 ? 4 : 2;
    const uint64_t needed = ElementsOf(type, count);
    // Every index read must lie inside the index buffer.
    if (needed == 0 || (uint64_t(startIndex) + needed) * indexBytes > indices->second.desc.size)
        return false;
    ++m_drawCount;
    if (m_settings->tracing)
        Trace(Printf("DrawIndexedPrimitive %u %d %u %u %u %u", type, baseVertex, minIndex, vertices,
                     startIndex, count));
    return true;
}

void NullGpuDevice::BeginEvent(uint32_t colour, const char16_t* name)
{
    if (m_settings->tracing)
        Trace(Printf("BeginEvent 0x%08X %s", colour, Narrow(name).c_str()));
}

void NullGpuDevice::EndEvent()
{
    if (m_settings->tracing)
        Trace("EndEvent");
}

void NullGpuDevice::SetMarker(uint32_t colour, const char16_t* name)
{
    if (m_settings->tracing)
        Trace(Printf("SetMarker 0x%08X %s", colour, Narrow(name).c_str()));
}
} // namespace Platform::Gpu
