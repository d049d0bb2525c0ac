// The null device's effects, streams, frequencies and draws: bindings are checked against the
// live buffers, draws are counted and traced.
#include <cstdio>

#include "Platform/Gpu/NullGpuDevice.h"
#include "Platform/Gpu/NullGpuEffect.h"

namespace Platform::Gpu
{
namespace
{
// Makes UTF-16 text printable in a trace line. Each code unit from 0x80 up becomes one '?', so a
// surrogate pair gives two. A null name gives an empty string.
std::string Narrow(const char16_t* name)
{
    std::string text;
    for (; name && *name; ++name)
        text += *name < 0x80 ? char(*name) : '?';
    return text;
}
} // namespace

// Never refuses and leaves messages untouched. The effect gets m_settings along with its
// description, since its own trace lines go through those settings.
EffectPointer NullGpuDevice::CreateEffect(const EffectDesc& desc, std::string* /*messages*/)
{
    const uint32_t id = m_nextEffect++;
    Trace(Printf("CreateEffect %u parameters=%zu techniques=%zu", id, desc.parameters.size(),
                 desc.techniques.size()));
    return EffectPointer(new NullGpuEffect(m_settings, desc, id));
}

bool NullGpuDevice::SetVertexDeclaration(DeclarationHandle declaration)
{
    // Handle 0 skips the lookup and is passed on to the bindings; another handle must be in
    // m_declarations, or the current binding stays as it is.
    if (declaration != 0 && m_declarations.find(declaration) == m_declarations.end())
        return false;
    m_bindings.SetDeclaration(declaration);
    if (m_settings->IsTracing())
        Trace(Printf("SetVertexDeclaration %u", declaration));
    return true;
}

bool NullGpuDevice::SetStreamSource(uint32_t stream, BufferHandle buffer, uint32_t offset, uint32_t stride)
{
    // The buffer's description is looked up at each call, so the bindings judge offset and stride
    // against the buffer as it is now. A refused call leaves no trace line.
    if (!m_bindings.SetStreamSource(stream, buffer, GetBufferDesc(buffer), offset, stride))
        return false;
    if (m_settings->IsTracing())
        Trace(Printf("SetStreamSource %u %u %u %u", stream, buffer, offset, stride));
    return true;
}

bool NullGpuDevice::SetStreamSourceFreq(uint32_t stream, uint32_t setting)
{
    if (!m_bindings.SetStreamSourceFreq(stream, setting))
        return false;
    if (m_settings->IsTracing())
        Trace(Printf("SetStreamSourceFreq %u 0x%08X", stream, setting));
    return true;
}

bool NullGpuDevice::SetIndices(BufferHandle buffer)
{
    if (!m_bindings.SetIndices(buffer, GetBufferDesc(buffer)))
        return false;
    if (m_settings->IsTracing())
        Trace(Printf("SetIndices %u", buffer));
    return true;
}

bool NullGpuDevice::DrawPrimitive(uint32_t type, uint32_t start, uint32_t count)
{
    // A draw outside an open scene or one the bindings reject returns here, before the counter, so
    // m_drawCount holds accepted draws and the trace shows no refused ones.
    if (!m_sceneOpen || !m_bindings.CanDraw(type, count))
        return false;
    ++m_drawCount;
    if (m_settings->IsTracing())
        Trace(Printf("DrawPrimitive %u %u %u", type, start, count));
    return true;
}

bool NullGpuDevice::DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex,
                                         uint32_t vertices, uint32_t startIndex, uint32_t count)
{
    // The bound index buffer is described again at draw time instead of being remembered from
    // SetIndices. baseVertex, minIndex and vertices take no part in the check; they are just
    // traced.
    if (!m_sceneOpen ||
        !m_bindings.CanDrawIndexed(type, startIndex, count, GetBufferDesc(m_bindings.GetIndices())))
        return false;
    ++m_drawCount;
    if (m_settings->IsTracing())
        Trace(Printf("DrawIndexedPrimitive %u %d %u %u %u %u", type, baseVertex, minIndex, vertices,
                     startIndex, count));
    return true;
}

void NullGpuDevice::BeginEvent(uint32_t colour, const char16_t* name)
{
    // Tested first so that the name is not converted and formatted when nobody reads the trace.
    if (m_settings->IsTracing())
        Trace(Printf("BeginEvent 0x%08X %s", colour, Narrow(name).c_str()));
}

void NullGpuDevice::EndEvent()
{
    if (m_settings->IsTracing())
        Trace("EndEvent");
}

void NullGpuDevice::SetMarker(uint32_t colour, const char16_t* name)
{
    if (m_settings->IsTracing())
        Trace(Printf("SetMarker 0x%08X %s", colour, Narrow(name).c_str()));
}
} // namespace Platform::Gpu
