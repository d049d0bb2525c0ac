// NullGpuDevice: surfaces in memory, clears that write them, queries, loss and the trace.
#include "Platform/Gpu/NullGpuDevice.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace Platform::Gpu
{
namespace
{
// Plays a GPU device in plain memory: clears write real pixels, depths and stencils, buffers are
// byte arrays, and calls leave lines in the shared trace. Queries, declarations and buffers live
// in maps keyed by counters that start at 1, so 0 can mean none. AllocateSurfaces sizes the
// surfaces from the present parameters, both at construction and in a successful Reset. Loss comes
// from the shared settings: once Present has reported it, the device remembers it until Reset
// succeeds, and Reset first needs default-pool buffers, textures and surfaces released.
const char* RenderStateName(RenderState state)
{
    switch (state)
    {
    case RenderState::ScissorTestEnable:
        return "SCISSORTESTENABLE";
    case RenderState::ColorWriteEnable:
        return "COLORWRITEENABLE";
    case RenderState::DepthBias:
        return "DEPTHBIAS";
    case RenderState::SlopeScaleDepthBias:
        return "SLOPESCALEDEPTHBIAS";
    case RenderState::AlphaBlendEnable:
        return "ALPHABLENDENABLE";
    case RenderState::SrcBlend:
        return "SRCBLEND";
    case RenderState::DestBlend:
        return "DESTBLEND";
    case RenderState::AlphaTestEnable:
        return "ALPHATESTENABLE";
    case RenderState::ZEnable:
        return "ZENABLE";
    case RenderState::CullMode:
        return "CULLMODE";
    }
    return "?";
}

} // namespace

std::string NullGpuDevice::Printf(const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    // Text past 255 characters is cut off, so a longer line must be joined from several calls, as
    // DrawScreenTriangles does.
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    return line;
}

NullGpuDevice::NullGpuDevice(std::shared_ptr<NullGpuSettings> settings, const PresentParameters& parameters)
    : m_settings(std::move(settings)), m_parameters(parameters)
{
    AllocateSurfaces();
}

void NullGpuDevice::AllocateSurfaces()
{
    m_width = m_parameters.width;
    m_height = m_parameters.height;
    // Widened before multiplying: 65536 by 65536 in 32 bits would wrap to 0.
    const size_t pixels = size_t(m_width) * m_height;
    m_backBuffer.assign(pixels, 0);
    m_hasDepth = m_parameters.autoDepthStencil;
    // Depth starts at 1. Without an automatic depth surface both arrays are empty, which is why
    // Clear and GetDepth test m_hasDepth before indexing them.
    m_depth.assign(m_hasDepth ? pixels : 0, 1.0f);
    m_stencil.assign(m_hasDepth ? pixels : 0, 0);
    // Viewport and scissor go back to the whole surface, so a Reset to another size leaves neither
    // at the old bounds.
    m_viewport = Viewport{0, 0, m_width, m_height, 0.0f, 1.0f};
    m_scissor = Rect{0, 0, int32_t(m_width), int32_t(m_height)};
}

PresentResult NullGpuDevice::Present()
{
    Trace("Present");
    if (m_settings->IsLost() || m_needsReset)
    {
        // Remembering the loss here means that clearing it in the settings does not revive the
        // device: Present keeps failing until Reset succeeds.
        m_needsReset = true;
        return PresentResult::DeviceLost;
    }
    return PresentResult::Ok;
}

bool NullGpuDevice::BeginScene()
{
    Trace("BeginScene");
    if (m_sceneOpen)
        return false;
    m_sceneOpen = true;
    return true;
}

bool NullGpuDevice::EndScene()
{
    Trace("EndScene");
    if (!m_sceneOpen)
        return false;
    m_sceneOpen = false;
    return true;
}

CooperativeLevel NullGpuDevice::TestCooperativeLevel()
{
    Trace("TestCooperativeLevel");
    if (!m_settings->IsLost() && !m_needsReset)
        return CooperativeLevel::Ok;
    // Lost and not resettable reads Lost. The remaining cases, a loss made resettable or one
    // cleared in the settings after Present saw it, read NotReset, where Reset may be tried.
    if (m_settings->IsLost() && !m_settings->IsResettable())
        return CooperativeLevel::Lost;
    return CooperativeLevel::NotReset;
}

bool NullGpuDevice::Reset(const PresentParameters& parameters)
{
    Trace(Printf("Reset %ux%u windowed=%d interval=%s", parameters.width, parameters.height,
                 parameters.windowed ? 1 : 0,
                 parameters.presentationInterval == PresentInterval::One ? "one" : "immediate"));
    // Every refusal comes before the first change, so a failed Reset leaves the loss, the
    // parameters and the contents of the surfaces as they were.
    if (m_settings->IsLost() && !m_settings->IsResettable())
        return false;
    // As a real device: a reset with default-pool resources still alive fails.
    for (const auto& [handle, buffer] : m_buffers)
        if (buffer.desc.pool == MemoryPool::Default)
        {
            Trace(Printf("Reset refused: default-pool buffer %u alive", handle));
            return false;
        }
    for (const auto& [handle, texture] : m_textures)
        if (texture.desc.pool == MemoryPool::Default)
        {
            Trace(Printf("Reset refused: default-pool texture %u alive", handle));
            return false;
        }
    // Texture level surfaces are skipped because the loop above has already judged their texture.
    for (const auto& [handle, surface] : m_surfaces)
        if (surface.texture == 0 && surface.desc.pool == MemoryPool::Default)
        {
            Trace(Printf("Reset refused: default-pool surface %u alive", handle));
            return false;
        }
    m_settings->ClearLoss();
    m_needsReset = false;
    m_sceneOpen = false;
    m_parameters = parameters;
    // Old query handles become unknown, and since m_nextQuery is not rewound they do not come to
    // name a new query.
    m_queries.clear();
    AllocateSurfaces();
    return true;
}

SurfaceHandle NullGpuDevice::GetBackBuffer()
{
    Trace("GetBackBuffer");
    return m_backBuffer.empty() ? 0 : kBackBuffer;
}

SurfaceHandle NullGpuDevice::GetDepthStencilSurface()
{
    Trace("GetDepthStencilSurface");
    return m_hasDepth ? kDepthSurface : 0;
}

void NullGpuDevice::ReleaseSurface(SurfaceHandle surface)
{
    Trace(Printf("ReleaseSurface %u", surface));
    // A texture's level surfaces live as long as the texture.
    const auto found = m_surfaces.find(surface);
    if (found != m_surfaces.end() && found->second.texture == 0)
        m_surfaces.erase(found);
}

bool NullGpuDevice::Clear(uint32_t flags, uint32_t argb, float depth, uint32_t stencil)
{
    Trace(Printf("Clear %u 0x%08X %g %u", flags, argb, depth, stencil));
    const Rect rect = ClearRect(m_viewport, m_scissor, GetRenderState(RenderState::ScissorTestEnable) != 0);
    const int32_t left = rect.left;
    const int32_t top = rect.top;
    const int32_t right = std::min(rect.right, int32_t(m_width));
    const int32_t bottom = std::min(rect.bottom, int32_t(m_height));
    // Clamping keeps the index in range when the rectangle reaches outside the surface: on a
    // 1280-wide one, left -5 starts at 0 and right 2000 stops at 1280.
    for (int32_t y = std::max(top, 0); y < bottom; ++y)
    {
        for (int32_t x = std::max(left, 0); x < right; ++x)
        {
            // Rows follow each other without padding: at width 1280, pixel (10, 2) is 2 * 1280 +
            // 10 = 2570.
            const size_t index = size_t(y) * m_width + size_t(x);
            if (flags & CLEAR_TARGET)
                m_backBuffer[index] = argb;
            if (m_hasDepth && (flags & CLEAR_ZBUFFER))
                m_depth[index] = depth;
            // Only the low 8 bits are kept: 0x1FF is stored as 0xFF.
            if (m_hasDepth && (flags & CLEAR_STENCIL))
                m_stencil[index] = uint8_t(stencil);
        }
    }
    return true;
}

bool NullGpuDevice::SetViewport(const Viewport& viewport)
{
    Trace(Printf("SetViewport %u %u %u %u %g %g", viewport.x, viewport.y, viewport.width, viewport.height,
                 viewport.minZ, viewport.maxZ));
    m_viewport = viewport;
    return true;
}

bool NullGpuDevice::SetScissorRect(const Rect& rect)
{
    Trace(Printf("SetScissorRect %d %d %d %d", rect.left, rect.top, rect.right, rect.bottom));
    m_scissor = rect;
    return true;
}

bool NullGpuDevice::SetRenderState(RenderState state, uint32_t value)
{
    Trace(Printf("SetRenderState %s %u", RenderStateName(state), value));
    m_states[state] = value;
    return true;
}

uint32_t NullGpuDevice::GetRenderState(RenderState state) const
{
    const auto found = m_states.find(state);
    return found == m_states.end() ? 0 : found->second;
}

QueryHandle NullGpuDevice::CreateEventQuery()
{
    const QueryHandle query = m_nextQuery++;
    m_queries[query] = false;
    Trace(Printf("CreateQuery %u", query));
    return query;
}

bool NullGpuDevice::IssueEnd(QueryHandle query)
{
    Trace(Printf("IssueEnd %u", query));
    auto found = m_queries.find(query);
    if (found == m_queries.end())
        return false;
    // Issuing again while queries are held turns a signalled query busy once more; otherwise it
    // signals at once.
    found->second = !m_settings->holdQueries;
    return true;
}

bool NullGpuDevice::IsQuerySignalled(QueryHandle query, bool flush)
{
    Trace(Printf("GetData %u %s", query, flush ? "flush" : "noflush"));
    const auto found = m_queries.find(query);
    // An unknown handle reads as not signalled, the same as a busy one, so a caller waiting on a
    // query dropped by Reset sees no difference.
    return found != m_queries.end() && found->second;
}

void NullGpuDevice::ReleaseQuery(QueryHandle query)
{
    Trace(Printf("ReleaseQuery %u", query));
    m_queries.erase(query);
}

void NullGpuDevice::SignalQueries()
{
    // Reaches even queries never issued, and leaves holdQueries as it is, so a later IssueEnd can
    // hold them again.
    for (auto& entry : m_queries)
        entry.second = true;
}

DeclarationHandle NullGpuDevice::CreateVertexDeclaration(const VertexElement* elements, uint32_t count)
{
    const DeclarationHandle declaration = m_nextDeclaration++;
    // The count leaves out the end marker, so the caller's array must hold count + 1 elements: for
    // a count of 3, 4 are copied.
    m_declarations[declaration] = Declaration{std::vector<VertexElement>(elements, elements + count + 1), 1};
    Trace(Printf("CreateVertexDeclaration %u %u", declaration, count));
    return declaration;
}

uint32_t NullGpuDevice::ReleaseVertexDeclaration(DeclarationHandle declaration)
{
    Trace(Printf("ReleaseVertexDeclaration %u", declaration));
    auto found = m_declarations.find(declaration);
    if (found == m_declarations.end())
        return 0;
    const uint32_t left = --found->second.references;
    if (left == 0)
        m_declarations.erase(found);
    return left;
}

const std::vector<VertexElement>* NullGpuDevice::GetDeclaration(DeclarationHandle declaration) const
{
    const auto found = m_declarations.find(declaration);
    // The pointer leads into the map's own entry, so it stays good only until the last reference
    // is released.
    return found == m_declarations.end() ? nullptr : &found->second.elements;
}

void NullGpuDevice::UnbindStream(uint32_t stream)
{
    m_bindings.UnbindStream(stream);
    Trace(Printf("SetStreamSource %u null", stream));
}

void NullGpuDevice::UnbindIndices()
{
    m_bindings.UnbindIndices();
    Trace("SetIndices null");
}

void NullGpuDevice::UnbindTexture(uint32_t stage)
{
    Trace(Printf("SetTexture %u null", stage));
}

void NullGpuDevice::SetFvf(uint32_t fvf)
{
    Trace(Printf("SetFVF 0x%X", fvf));
}

void NullGpuDevice::ClearShaders()
{
    Trace("SetVertexShader null");
    Trace("SetPixelShader null");
}

void NullGpuDevice::DrawScreenTriangles(const ScreenVertex* vertices, uint32_t triangleCount)
{
    std::string line = Printf("DrawPrimitiveUP TRIANGLELIST %u", triangleCount);
    // A null array still traces the count. Two triangles append six groups of position and texture
    // coordinates, each formatted alone so that the length limit applies per vertex.
    for (uint32_t i = 0; vertices && i < triangleCount * 3; ++i)
        line += Printf(" (%g %g %g %g)", vertices[i].x, vertices[i].y, vertices[i].u, vertices[i].v);
    Trace(line);
}

bool NullGpuDevice::ReadBackBuffer(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height)
{
    // On failure the outputs are left untouched.
    if (m_backBuffer.empty())
        return false;
    pixels = m_backBuffer;
    width = m_width;
    height = m_height;
    return true;
}

float NullGpuDevice::GetDepth(uint32_t x, uint32_t y) const
{
    // A pixel outside the surface and a missing depth surface both read 0, which a cleared depth
    // can also be.
    if (!m_hasDepth || x >= m_width || y >= m_height)
        return 0.0f;
    return m_depth[size_t(y) * m_width + x];
}
BufferHandle NullGpuDevice::CreateBuffer(const BufferDesc& desc)
{
    // An empty buffer is refused before a handle is used up, and nothing is traced.
    if (desc.size == 0)
        return 0;
    const BufferHandle handle = m_nextBuffer++;
    Buffer& buffer = m_buffers[handle];
    buffer.desc = desc;
    buffer.bytes.assign(desc.size, 0);
    Trace(Printf("CreateBuffer %u kind=%d size=%u usage=0x%x pool=%d", handle, int(desc.kind), desc.size,
                 desc.usage, int(desc.pool)));
    return handle;
}

void* NullGpuDevice::LockBuffer(BufferHandle handle, uint32_t offset, uint32_t size, uint32_t flags)
{
    const auto found = m_buffers.find(handle);
    // One lock at a time: a second returns null until UnlockBuffer.
    if (found == m_buffers.end() || found->second.locked)
        return nullptr;
    Buffer& buffer = found->second;
    uint32_t length = 0;
    // The range is checked before the lock flag is set, so a refused range leaves the buffer free
    // to lock.
    if (!GetBufferLockLength(buffer.desc.size, offset, size, length))
        return nullptr;
    buffer.locked = true;
    Trace(Printf("LockBuffer %u offset=%u size=%u flags=0x%x", handle, offset, size, flags));
    return buffer.bytes.data() + offset;
}

bool NullGpuDevice::UnlockBuffer(BufferHandle handle)
{
    const auto found = m_buffers.find(handle);
    if (found == m_buffers.end() || !found->second.locked)
        return false;
    found->second.locked = false;
    return true;
}

void NullGpuDevice::ReleaseBuffer(BufferHandle handle)
{
    // Only a live buffer is traced, so a second release of the same handle adds no line.
    if (m_buffers.erase(handle) != 0)
        Trace(Printf("ReleaseBuffer %u", handle));
}

const BufferDesc* NullGpuDevice::GetBufferDesc(BufferHandle handle) const
{
    const auto found = m_buffers.find(handle);
    return found == m_buffers.end() ? nullptr : &found->second.desc;
}

const std::vector<uint8_t>* NullGpuDevice::GetBufferBytes(BufferHandle handle) const
{
    const auto found = m_buffers.find(handle);
    return found == m_buffers.end() ? nullptr : &found->second.bytes;
}
} // namespace Platform::Gpu
