// IGpuDevice: the device the renderer draws with, exactly the calls it makes: presents and
// scenes, loss and reset, surfaces, clears, viewport and scissor, the render states set
// directly, event queries, vertex declarations, unbinding and the cursor's draw.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Gpu/GpuEffect.h"
#include "Platform/Gpu/GpuTypes.h"

namespace Platform::Gpu
{
class IGpuDevice
{
public:
    virtual ~IGpuDevice() = default;

    // Shows the back buffer; DeviceLost while the device is lost.
    virtual PresentResult Present() = 0;
    virtual bool BeginScene() = 0;
    virtual bool EndScene() = 0;
    virtual CooperativeLevel TestCooperativeLevel() = 0;
    // Recreates the back buffer and depth surface with the parameters; false while lost.
    virtual bool Reset(const PresentParameters& parameters) = 0;

    // The back buffer and the automatic depth surface; 0 when there is none.
    virtual SurfaceHandle GetBackBuffer() = 0;
    virtual SurfaceHandle GetDepthStencilSurface() = 0;
    virtual void ReleaseSurface(SurfaceHandle surface) = 0;

    // Clears the viewport (cut by the scissor when it is on) of the current target.
    virtual bool Clear(uint32_t flags, uint32_t argb, float depth, uint32_t stencil) = 0;
    virtual bool SetViewport(const Viewport& viewport) = 0;
    virtual Viewport GetViewport() const = 0;
    virtual bool SetScissorRect(const Rect& rect) = 0;
    virtual bool SetRenderState(RenderState state, uint32_t value) = 0;
    virtual uint32_t GetRenderState(RenderState state) const = 0;

    // End-of-frame event queries: signalled once the device finished the work before them.
    virtual QueryHandle CreateEventQuery() = 0;
    virtual bool IssueEnd(QueryHandle query) = 0;
    // True once signalled; flush pushes queued work to the device first.
    virtual bool IsQuerySignalled(QueryHandle query, bool flush) = 0;
    virtual void ReleaseQuery(QueryHandle query) = 0;

    // A vertex declaration of count elements followed by the end marker (stream 0xFF);
    // 0 on failure.
    virtual DeclarationHandle CreateVertexDeclaration(const VertexElement* elements, uint32_t count) = 0;
    // The references left after the release.
    virtual uint32_t ReleaseVertexDeclaration(DeclarationHandle declaration) = 0;

    // Unbinding and the fixed-function selections the renderer makes.
    virtual void UnbindStream(uint32_t stream) = 0;
    virtual void UnbindIndices() = 0;
    virtual void UnbindTexture(uint32_t stage) = 0;
    virtual void SetFvf(uint32_t fvf) = 0;
    virtual void ClearShaders() = 0;
    // Triangles of pre-transformed vertices from user memory, textured with the 2D texture
    // bound to stage 0 (white without one).
    virtual void DrawScreenTriangles(const ScreenVertex* vertices, uint32_t triangleCount) = 0;

    // Reads the back buffer as ARGB pixels, top row first; false when there is none.
    // Vertex and index buffers. A backend without buffers refuses them (0, null, false).
    virtual BufferHandle CreateBuffer(const BufferDesc&) { return 0; }
    // The bytes [offset, offset + size) for the CPU (size 0: to the end); null when the range
    // passes the end or the buffer is already locked.
    virtual void* LockBuffer(BufferHandle, uint32_t /*offset*/, uint32_t /*size*/, uint32_t /*flags*/)
    {
        return nullptr;
    }
    virtual bool UnlockBuffer(BufferHandle) { return false; }
    virtual void ReleaseBuffer(BufferHandle) {}
    // Textures and surfaces. A backend without them refuses them (0, false).
    // Levels × faces (cube) or levels of depth slices (volume), zero-filled.
    virtual TextureHandle CreateTexture(const TextureDesc&) { return 0; }
    virtual void ReleaseTexture(TextureHandle) {}
    // Locks a level (and cube face) of a texture: the rectangle's first texel (null: the whole
    // level; volumes always lock their whole box); false when the texture, level or face does
    // not exist, the rectangle passes the level or the level is already locked.
    virtual bool LockTexture(TextureHandle, uint32_t /*level*/, uint32_t /*face*/, const Rect*,
                             uint32_t /*flags*/, LockedRegion&)
    {
        return false;
    }
    virtual bool UnlockTexture(TextureHandle, uint32_t /*level*/, uint32_t /*face*/) { return false; }
    // The surface of one level and face of a texture; released with ReleaseSurface.
    virtual SurfaceHandle GetTextureSurface(TextureHandle, uint32_t /*level*/, uint32_t /*face*/)
    {
        return 0;
    }
    virtual SurfaceHandle CreateRenderTarget(uint32_t /*width*/, uint32_t /*height*/, uint32_t /*format*/,
                                             uint32_t /*multisampleType*/)
    {
        return 0;
    }
    virtual SurfaceHandle CreateDepthStencilSurface(uint32_t /*width*/, uint32_t /*height*/,
                                                    uint32_t /*format*/, uint32_t /*multisampleType*/,
                                                    bool /*discard*/)
    {
        return 0;
    }
    virtual SurfaceHandle CreateOffscreenPlainSurface(uint32_t /*width*/, uint32_t /*height*/,
                                                      uint32_t /*format*/, MemoryPool)
    {
        return 0;
    }
    virtual bool GetSurfaceDesc(SurfaceHandle, SurfaceDesc&) { return false; }
    virtual bool LockSurface(SurfaceHandle, const Rect*, uint32_t /*flags*/, LockedRegion&) { return false; }
    virtual bool UnlockSurface(SurfaceHandle) { return false; }
    // Binds a colour surface to a target slot (0 unbinds) and the depth-stencil surface.
    virtual bool SetRenderTarget(uint32_t /*slot*/, SurfaceHandle) { return false; }
    virtual bool SetDepthStencilSurface(SurfaceHandle) { return false; }
    // Copies a rectangle of one surface into one of another (null: the whole surface).
    virtual bool StretchRect(SurfaceHandle, const Rect*, SurfaceHandle, const Rect*, uint32_t /*filter*/)
    {
        return false;
    }
    // Binds a texture to a sampler stage for the fixed-function draws (the overlay's).
    virtual void SetTexture(uint32_t /*stage*/, TextureHandle) {}
    // Copies a render target into a system-memory surface of its size and format.
    virtual bool GetRenderTargetData(SurfaceHandle, SurfaceHandle) { return false; }
    virtual bool ReadBackBuffer(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) = 0;

    // Effects and the draws through them. A backend without them refuses them (null, false).
    // The effect of a description with one reference; null, with the reason in messages
    // (when given), when the backend cannot build its programs.
    virtual EffectPointer CreateEffect(const EffectDesc&, std::string* /*messages*/) { return nullptr; }
    virtual bool SetVertexDeclaration(DeclarationHandle) { return false; }
    virtual bool SetStreamSource(uint32_t /*stream*/, BufferHandle, uint32_t /*offset*/, uint32_t /*stride*/)
    {
        return false;
    }
    // 1 draws once; STREAMSOURCE_INDEXEDDATA | n repeats the geometry n times and
    // STREAMSOURCE_INSTANCEDATA | 1 steps the stream once per instance.
    virtual bool SetStreamSourceFreq(uint32_t /*stream*/, uint32_t /*setting*/) { return false; }
    virtual bool SetIndices(BufferHandle) { return false; }
    virtual bool DrawPrimitive(uint32_t /*type*/, uint32_t /*start*/, uint32_t /*count*/) { return false; }
    virtual bool DrawIndexedPrimitive(uint32_t /*type*/, int32_t /*baseVertex*/, uint32_t /*minIndex*/,
                                      uint32_t /*vertices*/, uint32_t /*startIndex*/, uint32_t /*count*/)
    {
        return false;
    }
    // Named events and markers for graphics debuggers.
    virtual void BeginEvent(uint32_t /*colour*/, const char16_t* /*name*/) {}
    virtual void EndEvent() {}
    virtual void SetMarker(uint32_t /*colour*/, const char16_t* /*name*/) {}
};
} // namespace Platform::Gpu
