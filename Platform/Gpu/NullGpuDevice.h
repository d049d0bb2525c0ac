// NullGpuDevice: the null backend's device (see NullGpu.h).
#pragma once

#include <map>
#include <memory>
#include <vector>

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
    void DrawScreenTriangles(const ScreenVertex* vertices, uint32_t triangleCount,
                             const std::vector<uint32_t>* argbTexels, uint32_t texelWidth,
                             uint32_t texelHeight) override;
    bool ReadBackBuffer(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) override;

    // The elements of a declaration with its end marker, for tests.
    const std::vector<VertexElement>* GetDeclaration(DeclarationHandle declaration) const;
    // Signals every held query.
    void SignalQueries();
    const PresentParameters& GetPresentParameters() const { return m_parameters; }
    bool IsSceneOpen() const { return m_sceneOpen; }
    // The depth value of a pixel of the depth surface.
    float GetDepth(uint32_t x, uint32_t y) const;

private:
    void Trace(const std::string& line) { m_settings->Trace(line); }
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
};
} // namespace Platform::Gpu
