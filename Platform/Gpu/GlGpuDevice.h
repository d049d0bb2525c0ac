// GlGpuDevice: the OpenGL 3.3 core device of one SDL window: clears, viewport, scissor, the
// render states set directly, fences as event queries, presents with the swap interval, the
// cursor drawn by a small built-in GLSL program, and 2D, cube and volume textures whose locked
// levels are read from and written back to the OpenGL texture.
#pragma once

#include <map>
#include <memory>
#include <vector>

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
    SurfaceHandle GetBackBuffer() override { return 1; }
    SurfaceHandle GetDepthStencilSurface() override { return m_parameters.autoDepthStencil ? 2 : 0; }
    void ReleaseSurface(SurfaceHandle) override {}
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
    void DrawScreenTriangles(const ScreenVertex* vertices, uint32_t triangleCount,
                             const std::vector<uint32_t>* argbTexels, uint32_t texelWidth,
                             uint32_t texelHeight) override;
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

    void ApplySwapInterval();
    void ApplyScissor();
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
    uint32_t m_texture = 0;
    std::map<TextureHandle, GlTexture> m_textures;
    TextureHandle m_nextTexture = 1;
};
} // namespace Platform::Gpu
