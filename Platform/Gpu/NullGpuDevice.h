// NullGpuDevice: the null backend's device (see NullGpu.h).
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "Platform/Gpu/GpuBindings.h"
#include "Platform/Gpu/GpuDevice.h"
#include "Platform/Gpu/NullGpu.h"

namespace Platform::Gpu
{
class NullGpuDevice : public IGpuDevice
{
public:
    NullGpuDevice(std::shared_ptr<NullGpuSettings> settings, const PresentParameters& parameters);

    PresentResult Present() override;
    bool BeginScene() override;
    bool EndScene() override;
    CooperativeLevel TestCooperativeLevel() override;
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
    void SetFvf(uint32_t fvf) override;
    void ClearShaders() override;
    void DrawScreenTriangles(const ScreenVertex* vertices, uint32_t triangleCount) override;
    bool ReadBackBuffer(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) override;
    BufferHandle CreateBuffer(const BufferDesc& desc) override;
    void* LockBuffer(BufferHandle buffer, uint32_t offset, uint32_t size, uint32_t flags) override;
    bool UnlockBuffer(BufferHandle buffer) override;
    void ReleaseBuffer(BufferHandle buffer) override;

    // The description and bytes of a live buffer (null when there is none), for tests.
    const BufferDesc* GetBufferDesc(BufferHandle buffer) const;
    const std::vector<uint8_t>* GetBufferBytes(BufferHandle buffer) const;
    size_t GetBufferCount() const { return m_buffers.size(); }

    // Textures and surfaces in memory (NullGpuDeviceImages.cpp).
    TextureHandle CreateTexture(const TextureDesc& desc) override;
    void ReleaseTexture(TextureHandle texture) override;
    bool LockTexture(TextureHandle texture, uint32_t level, uint32_t face, const Rect* rect, uint32_t flags,
                     LockedRegion& locked) override;
    bool UnlockTexture(TextureHandle texture, uint32_t level, uint32_t face) override;
    SurfaceHandle GetTextureSurface(TextureHandle texture, uint32_t level, uint32_t face) override;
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
    bool StretchRect(SurfaceHandle source, const Rect* sourceRect, SurfaceHandle destination,
                     const Rect* destinationRect, uint32_t filter) override;
    bool GetRenderTargetData(SurfaceHandle renderTarget, SurfaceHandle systemSurface) override;
    void SetTexture(uint32_t stage, TextureHandle texture) override;

    // For tests: a live texture's description, the surface bound to a slot and the depth
    // surface bound, and the number of live textures and surfaces.
    const TextureDesc* GetTextureDesc(TextureHandle texture) const;
    SurfaceHandle GetBoundTarget(uint32_t slot) const { return slot < 4 ? m_targets[slot] : 0; }
    SurfaceHandle GetBoundDepthSurface() const { return m_boundDepth; }
    size_t GetTextureCount() const { return m_textures.size(); }
    // Surfaces of their own (texture levels excluded), which their maker must release.
    size_t GetSurfaceCount() const;

    // The elements of a declaration with its end marker, for tests.
    const std::vector<VertexElement>* GetDeclaration(DeclarationHandle declaration) const;
    // Signals every held query.
    void SignalQueries();
    const PresentParameters& GetPresentParameters() const { return m_parameters; }
    bool IsSceneOpen() const { return m_sceneOpen; }
    // The depth value of a pixel of the depth surface.
    float GetDepth(uint32_t x, uint32_t y) const;

    // Effects and draws (NullGpuDeviceDraws.cpp).
    EffectPointer CreateEffect(const EffectDesc& desc, std::string* messages) override;
    bool SetVertexDeclaration(DeclarationHandle declaration) override;
    bool SetStreamSource(uint32_t stream, BufferHandle buffer, uint32_t offset, uint32_t stride) override;
    bool SetStreamSourceFreq(uint32_t stream, uint32_t setting) override;
    bool SetIndices(BufferHandle buffer) override;
    bool DrawPrimitive(uint32_t type, uint32_t start, uint32_t count) override;
    bool DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t vertices,
                              uint32_t startIndex, uint32_t count) override;
    void BeginEvent(uint32_t colour, const char16_t* name) override;
    void EndEvent() override;
    void SetMarker(uint32_t colour, const char16_t* name) override;
    // For tests: the frequency setting of a stream (1 until set), the buffer bound to it, and
    // the draws made.
    uint32_t GetStreamFrequency(uint32_t stream) const { return m_bindings.GetStreamFrequency(stream); }
    BufferHandle GetStreamBuffer(uint32_t stream) const { return m_bindings.GetStreamBuffer(stream); }
    uint32_t GetDrawCount() const { return m_drawCount; }

private:
    void Trace(const std::string& line) { m_settings->Trace(line); }
    // A trace line from a printf format.
    static std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
    void AllocateSurfaces();

    std::shared_ptr<NullGpuSettings> m_settings;
    PresentParameters m_parameters;
    std::vector<uint32_t> m_backBuffer;
    std::vector<float> m_depth;
    std::vector<uint8_t> m_stencil;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    bool m_hasDepth = false;
    bool m_sceneOpen = false;
    bool m_needsReset = false;
    Viewport m_viewport;
    Rect m_scissor;
    std::map<RenderState, uint32_t> m_states;
    // Query handle → signalled.
    std::map<QueryHandle, bool> m_queries;
    QueryHandle m_nextQuery = 1;
    struct Declaration
    {
        std::vector<VertexElement> elements;
        uint32_t references = 1;
    };
    std::map<DeclarationHandle, Declaration> m_declarations;
    DeclarationHandle m_nextDeclaration = 1;
    struct Buffer
    {
        BufferDesc desc;
        std::vector<uint8_t> bytes;
        bool locked = false;
    };
    // One image in memory: a texture level (and face) or a surface of its own.
    struct Image
    {
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t depth = 1;
        uint32_t format = FORMAT_UNKNOWN;
        uint32_t rowPitch = 0;
        uint32_t slicePitch = 0;
        std::vector<uint8_t> bytes;
        bool locked = false;
    };
    struct TextureData
    {
        TextureDesc desc;
        // Face-major: face × levels + level.
        std::vector<Image> images;
    };
    // A surface either owns its image or views one image of a texture.
    struct SurfaceData
    {
        SurfaceDesc desc;
        Image own;
        TextureHandle texture = 0;
        uint32_t image = 0;
    };
    static Image MakeImage(uint32_t width, uint32_t height, uint32_t depth, uint32_t format);
    Image* FindTextureImage(TextureHandle texture, uint32_t level, uint32_t face);
    // The texels behind a surface (the back buffer's pixels included); data null when none.
    struct View
    {
        uint8_t* data = nullptr;
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t format = FORMAT_UNKNOWN;
        uint32_t rowPitch = 0;
    };
    View ViewSurface(SurfaceHandle surface);
    Image* FindSurfaceImage(SurfaceHandle surface);
    SurfaceHandle AddSurface(SurfaceData surface, const char* what);
    std::map<TextureHandle, TextureData> m_textures;
    std::map<SurfaceHandle, SurfaceData> m_surfaces;
    TextureHandle m_nextTexture = 1;
    // Handles 1 and 2 are the back buffer and the depth surface.
    SurfaceHandle m_nextSurface = 16;
    SurfaceHandle m_targets[4] = {};
    SurfaceHandle m_boundDepth = 0;
    std::map<BufferHandle, Buffer> m_buffers;
    BufferHandle m_nextBuffer = 1;
    GpuBindings m_bindings;
    uint32_t m_drawCount = 0;
    uint32_t m_nextEffect = 1;
};
} // namespace Platform::Gpu
