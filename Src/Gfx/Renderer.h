// CRenderer: the game renderer over the render thread. It opens the game window, starts the
// render thread with the device drawing into that window (the null device when there is no
// display), declares the shader globals, owns the seven render contexts in their fixed order
// (Restore, FogOfWar, OmniSM, CSM, Deferred, ForwardAlpha, PostProcess), the shadow-light
// manager and the extra views, and runs one frame through the contexts each time it renders.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "Src/Gfx/RenderView.h"
#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/InputLayout.h"
#include "ZorRenderer/RenderThread.h"

namespace Common
{
struct ProcessorTopology;
}

namespace ZorRenderer
{
class Bucket;
class Material;
class MaterialLibrary;
class RenderStep;
class Shader;
class Texture;
} // namespace ZorRenderer

namespace Gnar
{
class CActorSession;
}

namespace Gnar::Gfx
{
class CCSMContext;
class CWorld;
struct CDebugQuad;
class CDeferredContext;
class CFogOfWarContext;
class CForwardAlphaContext;
class COmniSMContext;
class CPostEffectContext;
class CRenderContext;
class CRestoreContext;
class CShadowLightManager;

class CRenderer
{
public:
    // The caption and system-menu styles, 0x00C80000.
    static constexpr uint32_t kWindowStyle =
        Platform::Gpu::WINDOW_STYLE_CAPTION | Platform::Gpu::WINDOW_STYLE_SYSMENU;
    static constexpr int kViewDeclarationCount = 13;
    static constexpr int kObjectDeclarationCount = 2;
    static constexpr int kMaxContexts = 32;
    static constexpr int kMaxDisplayedRoots = 8;

    // The shader names that materials are found and tested by, in the order of the table
    // ShaderName reads.
    enum class EShaderName : uint8_t
    {
        ArmyPainter,
        ArmyPainterAs,
        PropsPainter,
        PropsPainterAs,
        PropsPainterActiv,
        PropsPainterTeam,
        PropsPainterFwd,
        PropsPainterOffset,
        TreeBillboardActiv,
        UnifiedShaderAttach,
        UnifiedShaderAttachAs,
        ParticleAll,
        DecalNmap,
        DecalNmapBuild,
        DecalNmapBuildt,
        WaterLake,
        Glass,
        WeaponTrail,
        LightPoint,
        LightPointSm,
        LightPointSmHw,
        LightPointSmPcf,
        LightPointSmPois,
        LightAmbientCube,
        LightAmbientSunCube,
        Cloud,
        CloudBorder,
        Shield,
        SpiderWeb,
        Count
    };
    // The name of the table's entry ("army_painter" for ArmyPainter ...); "" past its end.
    static const char* ShaderName(EShaderName name);

    // The processor masks of the threads: applied only when use is set.
    struct SThreadMasks
    {
        uint64_t main = 0;
        uint64_t render = 0;
        uint64_t process = 0;
        uint64_t loading = 0;
        bool use = false;
    };

    // The start record of the device layer: the size, mode and presentation asked for, the
    // caption and system-menu style, the adapter search flag and the title "Vorlund"; every
    // other field zero.
    static ZorRenderer::RendererInitDesc MakeStartRecord(int width, int height, bool fullScreen,
                                                         bool verticalSync);
    // Only on two cores with hyper-threading (a core of more than one logical processor): the
    // main and loading threads on the first core, the render and process threads on the second.
    static SThreadMasks ComputeThreadMasks(const Common::ProcessorTopology& topology);
    // The shader globals every draw can read: the view's thirteen, in order, and the node's two.
    static const std::vector<ZorRenderer::InputElementDesc>& GetViewDeclarations();
    static const std::vector<ZorRenderer::InputElementDesc>& GetObjectDeclarations();
    // The named view globals in the order asked (unknown names left out).
    static std::vector<ZorRenderer::InputElementDesc>
    SelectViewDeclarations(std::initializer_list<const char*> names);

    CRenderer();
    ~CRenderer();
    CRenderer(const CRenderer&) = delete;
    CRenderer& operator=(const CRenderer&) = delete;

    // Opens the window and starts the render thread with its device, the material library,
    // the shared property, the GUI shader, the shadow-light manager and the "DIFFUSE" target
    // of the second camera. False when already started, and (logged) when the window or the
    // device cannot start.
    bool Init(int width, int height, bool fullScreen, bool verticalSync);
    // The application's renderer, else the one started last and not shut down (a tool's or a
    // test's own); null when none runs.
    static CRenderer* GetRunning();
    // Builds the ordered render contexts, the temporary screen targets and the full-screen
    // material, then the painter blocks; once the world and the main camera exist.
    void CreateRenderContexts();
    // One frame with the scaled and the raw frame time in milliseconds; whether its end was
    // queued.
    bool Render(float scaledMs, float rawMs);
    // Asks for a new size, applied at the start of the next frame.
    void RequestResize(uint16_t width, uint16_t height);
    // The device reset to the pending size, the contexts resized, the screen globals and the
    // main camera's projection following it.
    void Resize();
    // Drains and stops the render thread and frees everything ("Still having rendering data"
    // when views are left).
    void Shutdown();

    // A render target of the renderer's bucket with the slot name, one level.
    ZorRenderer::Texture* CreateRenderTarget(const char* name, uint32_t width, uint32_t height,
                                             int32_t format = Platform::Gpu::FORMAT_A8R8G8B8);
    // The compiled effect of the shader sheet from the bucket (the default one for null);
    // "Shader is not referenced in DataBase" and null for a sheet the databases lack.
    ZorRenderer::Shader* GetShader(ZorRenderer::Bucket* bucket, const char* sheetName);
    // Registers the parameter blocks the material library gives materials by shader name.
    void InitPainterParams();
    // The step's name registered with the device layer, on the render thread.
    void RegisterRenderStep(const ZorRenderer::RenderStep& step);

    // Extra views, keyed by their camera.
    void AddView(const CRenderView& view);
    void RemoveView(const CCamera* camera);
    void UpdateView(const CCamera* camera, const CRenderView& view);
    void EnableView(const CCamera* camera, bool active);
    int GetViewCount() const { return m_views.Count(); }
    CRenderViewList& GetViews() { return m_views; }
    // The sun and bloom of the displayed dungeons into the post-process, CSM and deferred
    // contexts ("Only 1 octree can be rendered with bloom at a time." for two).
    void UpdateBloomAndSun();
    void UpdateBloomAndSun(const CActorSession* session, const CWorld* world);

    ZorRenderer::RenderThread* GetRenderThread() { return m_pRenderThread.get(); }
    ZorRenderer::Renderer* GetDevice() { return m_pDevice.get(); }
    ZorRenderer::Bucket* GetBucket() const;
    void* GetRenderContext() { return nullptr; }
    int GetRenderedFrames() const { return m_iFrames; }
    // The current size: the start record's, the device's after a reset (0 before Init).
    uint16_t GetWidth() const { return m_initDesc.width; }
    uint16_t GetHeight() const { return m_initDesc.height; }
    uint16_t GetPendingWidth() const { return m_uPendingWidth; }
    uint16_t GetPendingHeight() const { return m_uPendingHeight; }
    bool IsResizePending() const { return m_bResizePending != 0; }

    // The contexts in list order.
    int GetContextCount() const { return int(m_contexts.size()); }
    CRenderContext* GetContext(int index) const;
    // Appends a context to the list (the list holds at most 32; not owned by the list).
    bool AddContext(CRenderContext* context);
    CRestoreContext* GetRestoreContext() const { return m_pRestore.get(); }
    CFogOfWarContext* GetFogOfWarContext() const { return m_pFogOfWar.get(); }
    COmniSMContext* GetOmniSMContext() const { return m_pOmniSM.get(); }
    CCSMContext* GetCSMContext() const { return m_pCSM.get(); }
    CDeferredContext* GetDeferredContext() const { return m_pDeferred.get(); }
    CForwardAlphaContext* GetForwardAlphaContext() const { return m_pForwardAlpha.get(); }
    CPostEffectContext* GetPostEffectContext() const { return m_pPostEffect.get(); }
    CShadowLightManager* GetShadowLightManager() const { return m_pShadowLights.get(); }
    ZorRenderer::Material* GetFullScreenMaterial() const { return m_pFullScreenMaterial; }
    ZorRenderer::Shader* GetGuiShader() const { return m_pGuiShader; }
    ZorRenderer::Texture* GetSecondCameraTexture() const { return m_pSecondCameraTexture; }
    // "TEMPSCREEN_DIV1", "_DIV2", "_DIV4" by the divisor 1, 2, 4.
    ZorRenderer::Texture* GetTempScreen(int divisor) const;
    int32_t GetOmniShadowBudget() const { return m_iOmniShadowBudget; }

    void SetGuiUpdate(bool update) { m_bGuiUpdate = update ? 1 : 0; }
    bool IsGuiUpdate() const { return m_bGuiUpdate != 0; }
    // The twelve debug views of the intermediate targets, drawn while on.
    void SetDebugViews(bool on) { m_bDebugViews = on ? 1 : 0; }
    bool AreDebugViewsOn() const { return m_bDebugViews != 0; }
    static constexpr int kDebugQuads = 12;
    const CDebugQuad* GetDebugQuad(int index) const;
    void SetHardwareShadowVeto(bool veto) { m_bNoHardwareShadow = veto ? 1 : 0; }
    bool IsHardwareShadowVetoed() const { return m_bNoHardwareShadow != 0; }

private:
    // The last renderer started and not shut down.
    inline static CRenderer* s_pRunning = nullptr;

    void RenderExtraViews(float rawMs, ZorRenderer::LOctreeRoot* (&roots)[kMaxDisplayedRoots + 1]);
    void FollowDeviceReset();
    void DeleteContexts();
    void RenderDebugViews();

    ZorRenderer::RendererInitDesc m_initDesc;
    uint16_t m_uPendingWidth = 0;
    uint16_t m_uPendingHeight = 0;
    uint8_t m_bResizePending = 0;
    uint32_t m_uDeviceResets = 0;
    int32_t m_iOmniShadowBudget = 0;
    // Declared before the thread: the render thread uses it until the thread has ended.
    std::unique_ptr<ZorRenderer::Renderer> m_pDevice;
    std::unique_ptr<ZorRenderer::RenderThread> m_pRenderThread;
    ZorRenderer::Shader* m_pGuiShader = nullptr;
    ZorRenderer::MaterialLibrary* m_pMaterialLibrary = nullptr;
    // One count held by the renderer; the shared property holds another.
    ZorRenderer::Material* m_pFullScreenMaterial = nullptr;
    ZorRenderer::Texture* m_pSceneTarget = nullptr;
    ZorRenderer::Texture* m_pDepthTarget = nullptr;
    ZorRenderer::Texture* m_apTempScreens[3] = {};
    std::vector<CRenderContext*> m_contexts;
    std::unique_ptr<CRestoreContext> m_pRestore;
    std::unique_ptr<CCSMContext> m_pCSM;
    std::unique_ptr<CFogOfWarContext> m_pFogOfWar;
    std::unique_ptr<CDeferredContext> m_pDeferred;
    std::unique_ptr<CPostEffectContext> m_pPostEffect;
    std::unique_ptr<COmniSMContext> m_pOmniSM;
    std::unique_ptr<CForwardAlphaContext> m_pForwardAlpha;
    std::unique_ptr<CShadowLightManager> m_pShadowLights;
    uint8_t m_bGuiUpdate = 1;
    uint8_t m_bNoHardwareShadow = 0;
    uint8_t m_bDebugViews = 0;
    std::unique_ptr<CDebugQuad> m_apDebugQuads[kDebugQuads];
    ZorRenderer::Texture* m_pSecondCameraTexture = nullptr;
    CRenderViewList m_views;
    bool m_bThreadStarted = false;
    float m_fTime = 0.0f;
    int m_iFrames = 0;
};
} // namespace Gnar::Gfx
