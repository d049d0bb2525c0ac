// GlGpuDevice: the OpenGL 3.3 core device of one SDL window: clears, viewport, scissor, the
// render states set directly, fences as event queries, presents with the swap interval, the
// cursor drawn by a small built-in GLSL program, 2D, cube and volume textures whose locked
// levels are read from and written back to the OpenGL texture, vertex and index buffers as
// OpenGL buffer objects, surfaces and render targets drawn through a framebuffer object, and
// the streams and draws that bind them.
//
// Every target, the back buffer among them, is an OpenGL texture (or, multisampled, a
// renderbuffer) whose first row is the top one, as on the device: viewports and scissors need
// no flip, and Present copies the back buffer upside down into the window.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "Platform/Gpu/GpuBindings.h"
#include "Platform/Gpu/GpuDevice.h"

namespace Platform::Gpu
{
class GlGpuDevice : public IGpuDevice
{
public:
    // Makes the context current on the calling thread; check IsReady.
    GlGpuDevice(void* window, const PresentParameters& parameters);
    ~GlGpuDevice() override;
    GlGpuDevice(const GlGpuDevice&) = delete;
    GlGpuDevice& operator=(const GlGpuDevice&) = delete;
    bool IsReady() const { return m_context != nullptr; }

    PresentResult Present() override;
    bool BeginScene() override;
    bool EndScene() override;
    CooperativeLevel TestCooperativeLevel() override { return CooperativeLevel::Ok; }
    bool Reset(const PresentParameters& parameters) override;
    SurfaceHandle GetBackBuffer() override;
    SurfaceHandle GetDepthStencilSurface() override;
    void ReleaseSurface(SurfaceHandle surface) override;
    bool Clear(uint32_t flags, uint32_t argb, float depth, uint32_t stencil) override;
    bool SetViewport(const Viewport& viewport) override;
    Viewport GetViewport() const override { return m_viewport; }
    bool SetScissorRect(const Rect& rect) override;
    bool SetRenderState(RenderState state, uint32_t value) override;
    uint32_t GetRenderState(RenderState state) const override;
    QueryHandle CreateEventQuery() override;
    bool IssueEnd(QueryHandle query) override;
    bool IsQuerySignalled(QueryHandle query, bool flush) override;
    void ReleaseQuery(QueryHandle query) override;
    DeclarationHandle CreateVertexDeclaration(const VertexElement* elements, uint32_t count) override;
    uint32_t ReleaseVertexDeclaration(DeclarationHandle declaration) override;
    void UnbindStream(uint32_t stream) override;
    void UnbindIndices() override;
    void UnbindTexture(uint32_t stage) override;
    void SetFvf(uint32_t) override {}
    void ClearShaders() override;
    void DrawScreenTriangles(const ScreenVertex* vertices, uint32_t triangleCount) override;
    bool ReadBackBuffer(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) override;

    // Textures (GlGpuDeviceTextures.cpp). A lock reads the level from OpenGL into memory laid
    // out as the null device lays it out (rows of texels or of 4 × 4 blocks); unlocking a lock
    // that was not read-only writes the whole level back. Formats without an OpenGL form
    // ("UYVY"), and block-compressed volumes, are refused.
    TextureHandle CreateTexture(const TextureDesc& desc) override;
    void ReleaseTexture(TextureHandle texture) override;
    bool LockTexture(TextureHandle texture, uint32_t level, uint32_t face, const Rect* rect, uint32_t flags,
                     LockedRegion& locked) override;
    bool UnlockTexture(TextureHandle texture, uint32_t level, uint32_t face) override;
    void SetTexture(uint32_t stage, TextureHandle texture) override;
    SurfaceHandle GetTextureSurface(TextureHandle texture, uint32_t level, uint32_t face) override;

    // Vertex and index buffers (GlGpuDeviceBuffers.cpp): a lock reads the range from the
    // buffer object into memory (a discarding lock starts from zeros), and unlocking a lock
    // that was not read-only writes the range back.
    BufferHandle CreateBuffer(const BufferDesc& desc) override;
    void* LockBuffer(BufferHandle buffer, uint32_t offset, uint32_t size, uint32_t flags) override;
    bool UnlockBuffer(BufferHandle buffer) override;
    void ReleaseBuffer(BufferHandle buffer) override;
    // Streams and draws: bound and checked as on every device; a draw reaches OpenGL only
    // while a program is in use (effects bring theirs), else it binds its inputs and is counted.
    bool SetVertexDeclaration(DeclarationHandle declaration) override;
    bool SetStreamSource(uint32_t stream, BufferHandle buffer, uint32_t offset, uint32_t stride) override;
    bool SetStreamSourceFreq(uint32_t stream, uint32_t setting) override;
    bool SetIndices(BufferHandle buffer) override;
    bool DrawPrimitive(uint32_t type, uint32_t start, uint32_t count) override;
    bool DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t vertices,
                              uint32_t startIndex, uint32_t count) override;

    // Surfaces and targets (GlGpuDeviceSurfaces.cpp). Depth-stencil surfaces are D24S8; a
    // "NULL" target holds no texels and takes no colour.
    SurfaceHandle CreateRenderTarget(uint32_t width, uint32_t height, uint32_t format,
                                     uint32_t multisampleType) override;
    SurfaceHandle CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format,
                                            uint32_t multisampleType, bool discard) override;
    SurfaceHandle CreateOffscreenPlainSurface(uint32_t width, uint32_t height, uint32_t format,
                                              MemoryPool pool) override;
    bool GetSurfaceDesc(SurfaceHandle surface, SurfaceDesc& desc) override;
    bool LockSurface(SurfaceHandle surface, const Rect* rect, uint32_t flags, LockedRegion& locked) override;
    bool UnlockSurface(SurfaceHandle surface) override;
    bool SetRenderTarget(uint32_t slot, SurfaceHandle surface) override;
    bool SetDepthStencilSurface(SurfaceHandle surface) override;
    // Copies by the framebuffers' blit: nearest texel unless the filter is linear.
    bool StretchRect(SurfaceHandle source, const Rect* sourceRect, SurfaceHandle destination,
                     const Rect* destinationRect, uint32_t filter) override;
    bool GetRenderTargetData(SurfaceHandle renderTarget, SurfaceHandle systemSurface) override;

    // For tests: the bindings, the surface bound to a slot and the depth surface bound, the
    // draws made, and the live buffers, textures and surfaces of their own.
    const GpuBindings& GetBindings() const { return m_bindings; }
    SurfaceHandle GetBoundTarget(uint32_t slot) const { return slot < 4 ? m_targets[slot] : 0; }
    SurfaceHandle GetBoundDepthSurface() const { return m_boundDepth; }
    uint32_t GetDrawCount() const { return m_drawCount; }
    size_t GetBufferCount() const { return m_buffers.size(); }
    size_t GetTextureCount() const { return m_textures.size(); }
    size_t GetSurfaceCount() const;

private:
    struct GlTexture
    {
        TextureDesc desc;
        uint32_t name = 0;   // the OpenGL texture
        uint32_t target = 0; // 2D, cube map or 3D
        // A locked level by face × levels + level: its bytes, and whether unlocking writes
        // them back.
        struct Lock
        {
            std::vector<uint8_t> bytes;
            bool writeBack = false;
        };
        std::map<uint32_t, Lock> locks;
    };
    // Reads or writes one whole level (and face) of the texture; false on an OpenGL error.
    bool TransferLevel(const GlTexture& texture, uint32_t level, uint32_t face, uint8_t* bytes, bool upload);
    // Makes the OpenGL texture of a description with every level zero-filled; false on an
    // OpenGL error (the name is then deleted).
    bool MakeTexture(GlTexture& texture);
    // Locks and unlocks a level and face of a texture (a surface's own one among them).
    bool LockLevel(GlTexture& texture, uint32_t level, uint32_t face, const Rect* rect, uint32_t flags,
                   LockedRegion& locked);
    bool UnlockLevel(GlTexture& texture, uint32_t level, uint32_t face);

    struct GlBuffer
    {
        BufferDesc desc;
        uint32_t name = 0;
        // The locked range and its bytes; whether unlocking writes them back.
        bool locked = false;
        bool writeBack = false;
        uint32_t lockOffset = 0;
        std::vector<uint8_t> bytes;
    };
    // Sets the vertex attributes of the declaration from the streams, and the index buffer.
    void BindDrawInputs();
    uint32_t ProgramInUse() const;

    // A surface: a level (and face) of a texture, or one of its own: a one-level texture, or a
    // renderbuffer when multisampled; neither for a "NULL" target.
    struct GlSurface
    {
        SurfaceDesc desc;
        TextureHandle texture = 0;
        uint32_t level = 0;
        uint32_t face = 0;
        GlTexture own;
        uint32_t renderbuffer = 0;
    };
    SurfaceHandle AddSurface(GlSurface surface);
    // The OpenGL object of a surface of its own: a texture, or a renderbuffer with samples;
    // false on an OpenGL error.
    bool MakeSurfaceObjects(GlSurface& surface);
    // A surface of its own of the description (what names it in the log when it fails).
    SurfaceHandle MakeOwnSurface(const SurfaceDesc& desc, const char* what);
    void DeleteSurfaceObjects(GlSurface& surface);
    // Makes the back buffer and the automatic depth surface of the present parameters.
    void MakeBackBuffer();
    // Attaches a surface (0: none) to an attachment of the framebuffer bound for drawing or
    // reading; false when the surface holds no texels.
    bool Attach(uint32_t framebufferTarget, uint32_t attachment, SurfaceHandle surface);
    // Attaches the bound targets and depth surface to the drawing framebuffer.
    void ApplyTargets();
    // Copies a rectangle between two surfaces by a blit.
    bool Blit(SurfaceHandle source, const Rect& sourceRect, SurfaceHandle destination,
              const Rect& destinationRect, bool linear);
    const GlSurface* FindSurface(SurfaceHandle surface) const;

    void ApplySwapInterval();
    void ApplyScissor();
    void ApplyDepthBias();
    bool BuildCursorProgram();

    void* m_window;
    void* m_context = nullptr;
    PresentParameters m_parameters;
    Viewport m_viewport;
    Rect m_scissor;
    std::map<RenderState, uint32_t> m_states;
    std::map<QueryHandle, void*> m_fences;
    QueryHandle m_nextQuery = 1;
    std::map<DeclarationHandle, std::vector<VertexElement>> m_declarations;
    DeclarationHandle m_nextDeclaration = 1;
    uint32_t m_program = 0;
    uint32_t m_vertexArray = 0;
    uint32_t m_vertexBuffer = 0;
    // One white texel, drawn with when no 2D texture is bound to stage 0.
    uint32_t m_texture = 0;
    // Nearest-texel sampling for the screen triangles, leaving the textures' own state alone.
    uint32_t m_sampler = 0;
    // The textures bound to the eight stages.
    TextureHandle m_stageTextures[8] = {};
    std::map<TextureHandle, GlTexture> m_textures;
    TextureHandle m_nextTexture = 1;
    bool m_sceneOpen = false;
    std::map<BufferHandle, GlBuffer> m_buffers;
    BufferHandle m_nextBuffer = 1;
    GpuBindings m_bindings;
    uint32_t m_drawArray = 0;
    // The attribute locations the last draw enabled, one bit each.
    uint32_t m_enabledAttributes = 0;
    uint32_t m_drawCount = 0;
    // Handles 1 and 2 are the back buffer and the automatic depth surface.
    std::map<SurfaceHandle, GlSurface> m_surfaces;
    SurfaceHandle m_nextSurface = 16;
    SurfaceHandle m_targets[4] = {};
    SurfaceHandle m_boundDepth = 0;
    // The framebuffer drawn into, and the two that copies read from and write to.
    uint32_t m_framebuffer = 0;
    uint32_t m_readFramebuffer = 0;
    uint32_t m_copyFramebuffer = 0;
};
} // namespace Platform::Gpu
