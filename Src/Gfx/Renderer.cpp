// The game renderer's start, frames and stop.
#include "Src/Gfx/Renderer.h"

#include <bit>
#include <chrono>
#include <cstring>
#include <iterator>
#include <pthread.h>
#include <sched.h>
#include <thread>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/System/ComputerInfo.h"
#include "Platform/Gpu/GpuWindow.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Game/ActorGame.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Config/Config.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Shader.h"
#include "Src/Game/Game.h"
#include "Src/Gfx/CSMContext.h"
#include "Src/Gfx/Camera.h"
#include "Src/Gfx/DebugView.h"
#include "Src/Gfx/DeferredContext.h"
#include "Src/Gfx/DeviceResetCallback.h"
#include "Src/Gfx/FogOfWarContext.h"
#include "Src/Gfx/ForwardAlphaContext.h"
#include "Src/Gfx/OmniSMContext.h"
#include "Src/Gfx/PostEffectContext.h"
#include "Src/Gfx/RestoreContext.h"
#include "Src/Gfx/ShadowLightManager.h"
#include "Src/Gfx/World.h"
#include "ZorGui/Screen.h"
#include "ZorGui/System.h"
#include "ZorRenderer/AbstractMaterial.h"
#include "ZorRenderer/AnimManager.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/Camera.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/Material.h"
#include "ZorRenderer/MaterialLibrary.h"
#include "ZorRenderer/RenderStep.h"
#include "ZorRenderer/TargetWorker.h"
#include "ZorRenderer/Texture.h"
#include "ZorRenderer/TextureDesc.h"

namespace Gnar::Gfx
{
namespace
{
// Drives the game's drawing from the calling thread and hands the work to the render thread. Init
// opens the window, starts the thread and needs a device; CreateRenderContexts then builds the
// stages, and the order in which they are added is the order in which a frame runs them. Render
// queues one frame: a pending resize and device resets first, then the sun state, the stages, the
// extra views and the GUI. Shutdown stops the threads before it frees the stages they draw for.
// The world, the session and the main camera come from the game and may be null.
constexpr char kTitle[] = "Vorlund";

// Pins the calling thread to the processors of the mask.
void PinCallingThread(uint64_t mask)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // Both bounds are needed: shifting a 64-bit mask by 64 or more is undefined, and a cpu_set_t
    // has room for CPU_SETSIZE processors. A mask of 0x5 selects processors 0 and 2.
    for (int cpu = 0; cpu < 64 && cpu < CPU_SETSIZE; ++cpu)
        if (mask >> cpu & 1)
            CPU_SET(cpu, &set);
    pthread_setaffinity_np(pthread_self(), sizeof(set), &set);
}

// Registers a step's name with the device layer, on the render thread.
class RegisterStepWorker : public ZorRenderer::PooledWorker<RegisterStepWorker, ZorRenderer::Renderer>
{
public:
    // Keeps the CRC and not the step, so the step need not live until the queued work runs.
    explicit RegisterStepWorker(uint32_t nameCrc) : m_uNameCrc(nameCrc) {}
    int GetQueue() const override { return QUEUE_UPDATE; }
    bool DoWork(ZorRenderer::Renderer& renderer) override
    {
        renderer.RegisterRenderStep(m_uNameCrc);
        return true;
    }

private:
    uint32_t m_uNameCrc;
};

CCamera* MainCamera()
{
    return CGame::GetInstance().GetMainCamera();
}

CWorld* World()
{
    return CGame::GetInstance().GetWorld();
}

const CActorSession* RunningSession()
{
    // Without a game actor there is no session; UpdateBloomAndSun accepts the null and leaves the
    // sun off.
    const CActorGame* game = CGame::GetInstance().GetGameActor();
    return game ? game->GetSession() : nullptr;
}

using ZorRenderer::InputElementDesc;

// The nine constants of the painter blocks.
std::vector<InputElementDesc> PainterLayout()
{
    // Shared by the army, unified and activ painter blocks. The team painter block spells out the
    // first three entries itself, so a change to those belongs in both places.
    return {InputElementDesc::Make("OUTLINE_COLOR", ZorRenderer::FORMAT_FLOAT3, 1),
            InputElementDesc::Make("OUTLINE_WIDTH", Platform::Gpu::FORMAT_R32F, 1),
            InputElementDesc::Make("PAINTCOLOR10", ZorRenderer::FORMAT_FLOAT3, 1),
            InputElementDesc::Make("EFFECT_COLOR", Platform::Gpu::FORMAT_A32B32G32R32F, 1),
            InputElementDesc::Make("USE_EFFECT_TEX", ZorRenderer::FORMAT_INT32, 1),
            InputElementDesc::Make("EFFECT_TEX_OPACITY", Platform::Gpu::FORMAT_R32F, 1),
            InputElementDesc::Make("EFFECT_PARAMS_1", Platform::Gpu::FORMAT_A32B32G32R32F, 1),
            InputElementDesc::Make("EFFECT_PARAMS_2", Platform::Gpu::FORMAT_A32B32G32R32F, 1),
            InputElementDesc::Make("EFFECT_COLOR_WEIGHT", Platform::Gpu::FORMAT_R32F, 1)};
}

// An abstract block declares its layout, a material creates its stream buffer from it.
void SetBlockLayout(ZorRenderer::AbstractMaterial& block, const std::vector<InputElementDesc>& layout)
{
    block.Declare(layout.data(), uint32_t(layout.size()));
}

void SetBlockLayout(ZorRenderer::Material& block, const std::vector<InputElementDesc>& layout)
{
    block.CreateStreamBuffer(layout.data(), uint32_t(layout.size()));
}

// A shared parameter block of the layout with the textures.
template <typename TBlock>
TBlock* PainterBlock(const std::vector<InputElementDesc>& layout,
                     std::initializer_list<ZorRenderer::Texture*> textures)
{
    // Returned as a raw pointer with no reference taken here; the caller has to hand it to an
    // owner, as InitPainterParams does with the material library.
    auto* block = new TBlock();
    // A block without constants gets no layout at all. For the others the overload decides:
    // Declare for an abstract block, CreateStreamBuffer for a material.
    if (!layout.empty())
        SetBlockLayout(*block, layout);
    for (ZorRenderer::Texture* texture : textures)
        block->AddTexture(texture);
    return block;
}
} // namespace

// Fills the part of the start record that follows from the wished settings alone; Init adds the
// window handle, the null-device flag and the thread affinities. The size is cut to 16 bits, so
// width and height must lie between 0 and 65535.
ZorRenderer::RendererInitDesc CRenderer::MakeStartRecord(int width, int height, bool fullScreen,
                                                         bool verticalSync)
{
    ZorRenderer::RendererInitDesc desc;
    desc.fullScreen = fullScreen ? 1 : 0;
    desc.windowStyle = kWindowStyle;
    desc.width = uint16_t(width);
    desc.height = uint16_t(height);
    desc.allowProfilingAdapter = 1;
    desc.verticalSync = verticalSync ? 1 : 0;
    // Widens the plain ASCII title to UTF-16 letter by letter. The array has 8 bytes, so i runs
    // from 0 to 6 and the terminator is not copied.
    for (size_t i = 0; i + 1 < sizeof(kTitle); ++i)
        desc.title[i] = char16_t(kTitle[i]);
    return desc;
}

// Splits the threads over two cores, and only on a machine with exactly two cores of which at
// least one runs several logical processors. Any other topology gets the record back without the
// use flag being set here, and Init then pins nothing.
CRenderer::SThreadMasks CRenderer::ComputeThreadMasks(const Common::ProcessorTopology& topology)
{
    SThreadMasks masks;
    bool hyperThreading = false;
    // Each mask lists the logical processors of one core, so more than one bit means
    // hyper-threading: 0b0011 counts 2, 0b0001 counts 1.
    for (int i = 0; i < topology.coreMasks.Count(); ++i)
        hyperThreading |= std::popcount(topology.coreMasks.GetAt(i)) > 1;
    // The core count and the number of masks are both checked, since the lines below read masks 0
    // and 1.
    if (!hyperThreading || topology.cores != 2 || topology.coreMasks.Count() != 2)
        return masks;
    // With core masks 0x3 and 0xC, the main and loading threads share processors 0 and 1, while
    // the render and process threads share 2 and 3. The two busy pairs thus do not compete for one
    // core.
    masks.main = masks.loading = topology.coreMasks.GetAt(0);
    masks.render = masks.process = topology.coreMasks.GetAt(1);
    masks.use = true;
    return masks;
}

const std::vector<ZorRenderer::InputElementDesc>& CRenderer::GetViewDeclarations()
{
    using ZorRenderer::InputElementDesc;
    // Built on the first call and shared from then on, so the returned reference and its data
    // pointer stay valid for later callers such as CreateRenderContexts.
    static const std::vector<InputElementDesc> s_declarations = {
        InputElementDesc::Make("VIEW", 20002, 1),
        InputElementDesc::Make("PROJECTION", 20002, 1),
        InputElementDesc::Make("VIEWINV", 20002, 1),
        InputElementDesc::Make("CAMPOS", 10115, 1),
        InputElementDesc::Make("VIEWPORTOFFSET", 115, 1),
        InputElementDesc::Make("QUADOFFSET", 115, 1),
        InputElementDesc::Make("HIGHCONTRAST", 114, 1),
        InputElementDesc::Make("TIME", 114, 1),
        InputElementDesc::Make("MAXANISOTROPY", 10021, 1),
        InputElementDesc::Make("SCREENSIZE", 115, 1),
        InputElementDesc::Make("WORLDBOUND", 116, 1),
        InputElementDesc::Make("VIEWPORTOFFSETSCALE", 116, 1),
        InputElementDesc::Make("QUADVIEWPORTOFFSETSCALE", 116, 1),
    };
    return s_declarations;
}

const std::vector<ZorRenderer::InputElementDesc>& CRenderer::GetObjectDeclarations()
{
    static const std::vector<ZorRenderer::InputElementDesc> s_declarations = []
    {
        // The list is filled by the camera class, so the lambda runs that call once, inside the
        // initialisation of the static, and later calls return the finished list.
        std::vector<ZorRenderer::InputElementDesc> declarations;
        ZorRenderer::Camera::DeclareObjectConstants(declarations);
        return declarations;
    }();
    return s_declarations;
}

CRenderer::CRenderer()
    : m_pDevice(std::make_unique<ZorRenderer::Renderer>()),
      m_pRenderThread(std::make_unique<ZorRenderer::RenderThread>())
{
    // The render thread gets a plain pointer to the device, which this object owns; the device
    // therefore has to outlive the thread's work, and Shutdown waits for that.
    m_pRenderThread->SetRenderer(m_pDevice.get());
    m_pRenderThread->SetAnimManager(&ZorRenderer::CAnimManager::GetInstance());
    // AddContext refuses more than kMaxContexts entries, so the list never has to grow beyond this
    // reservation.
    m_contexts.reserve(kMaxContexts);
}

CRenderer::~CRenderer()
{
    Shutdown();
}

// Picks view constants by name for a pass that needs only some of them. The result follows the
// order of the names asked for, not that of the full list; a name that is not declared is left out
// silently, and one given twice appears twice.
std::vector<InputElementDesc> CRenderer::SelectViewDeclarations(std::initializer_list<const char*> names)
{
    std::vector<InputElementDesc> selected;
    for (const char* name : names)
        for (const InputElementDesc& declaration : GetViewDeclarations())
            if (std::strcmp(declaration.name, name) == 0)
                selected.push_back(declaration);
    return selected;
}

// Brings up the window, the render thread and the device, then the resources that need a bucket.
// It answers false at the first step that fails. The stages are not built here:
// CreateRenderContexts does that afterwards.
bool CRenderer::Init(int width, int height, bool fullScreen, bool verticalSync)
{
    // The flag stays set until Shutdown, so a second call without a Shutdown in between is
    // refused.
    if (m_bThreadStarted)
        return false;
    Platform::CRenderWindow::Settings settings;
    settings.width = width;
    settings.height = height;
    settings.fullScreen = fullScreen;
    // The window comes before the start record, because the record carries its handle and its
    // headless state.
    if (!m_pRenderThread->StartWindow(settings))
        return false;
    const Platform::CRenderWindow& window = m_pRenderThread->GetWindow();
    ZorRenderer::RendererInitDesc desc = MakeStartRecord(width, height, fullScreen, verticalSync);
    desc.window = window.GetHandle();
    // The dummy window of a headless run shows nothing: the null device stands in.
    desc.nullDevice = window.IsHeadless() ? 1 : 0;
    Common::ProcessorTopology topology;
    // Affinity is optional: when the topology cannot be read, or does not suit, the threads run
    // unpinned.
    if (Common::CComputerInfo::GetProcessorTopology(topology))
    {
        const SThreadMasks masks = ComputeThreadMasks(topology);
        if (masks.use)
        {
            // The calling thread is pinned here directly; the other three masks travel in the
            // record, to be used where those threads live.
            PinCallingThread(masks.main);
            desc.renderThreadAffinity = uint32_t(masks.render);
            desc.processThreadAffinity = uint32_t(masks.process);
            desc.loadingThreadAffinity = uint32_t(masks.loading);
            desc.useAffinity = 1;
        }
    }
    // Kept after the start as the renderer's own record of size and window mode; Resize and
    // FollowDeviceReset bring it up to date.
    m_initDesc = desc;
    // The pending size starts as the real one, so that a Resize without an earlier request works
    // with a valid size.
    m_uPendingWidth = desc.width;
    m_uPendingHeight = desc.height;
    // The record has to be set before Start, which makes the device from it.
    m_pRenderThread->SetInitDesc(desc);
    m_bThreadStarted = m_pRenderThread->Start();
    // The start returns once the device was made or refused: a device that cannot start ends
    // the start-up instead of being waited for.
    if (!m_bThreadStarted || !m_pRenderThread->HasDevice())
    {
        // The thread may be running here even though no device was made. m_bThreadStarted then
        // stays true, which is what makes Shutdown stop and wait for it.
        LogMessage(LOG_POS, "The render device cannot start");
        return false;
    }
    // Takes the present count as the baseline, so that the first frame does not report resets from
    // the start-up as new.
    m_uDeviceResets = m_pRenderThread->GetDeviceResetCount();
    m_pMaterialLibrary = m_pRenderThread->CreateMaterialLibrary();
    m_pGuiShader = GetShader(nullptr, "Gui.shader");
    m_iOmniShadowBudget = CConfig::GetInstance().m_iOmniShadowNumber;
    // The same budget later sizes the OmniSM stage in CreateRenderContexts, so the light manager
    // and the shadow maps agree on the number.
    m_pShadowLights = std::make_unique<CShadowLightManager>(m_iOmniShadowBudget);
    m_pShadowLights->Reset();
    ZorRenderer::Bucket::TextureOptions options;
    options.renderTarget = true;
    options.bindDepth = true;
    m_pSecondCameraTexture =
        GetBucket()->CreateTexture(ZorRenderer::TextureDesc("DIFFUSE", "DIFFUSE"),
                                   Platform::Gpu::FORMAT_A8R8G8B8, GetWidth(), GetHeight(), 1, options);
    // A new target is bound at once: the back buffer goes back in its place.
    m_pRenderThread->SetRenderTarget(ZorRenderer::RenderTargetRequest());
    // Set last, after every step has succeeded, so GetRunning never returns a renderer through
    // this pointer whose start failed.
    s_pRunning = this;
    return true;
}

// Finds the renderer even before the game has been given one: the game's pointer is preferred, and
// the one noted by Init stands in while that is null. The result is null before a successful Init
// and after Shutdown, unless the game still supplies one.
CRenderer* CRenderer::GetRunning()
{
    if (CRenderer* game = CGame::GetInstance().GetRenderer())
        return game;
    return s_pRunning;
}

ZorRenderer::Bucket* CRenderer::GetBucket() const
{
    return m_pRenderThread->GetDefaultBucket();
}

// Makes a colour target in the default bucket. The one name serves for both parts of the texture
// description, so GetTarget-style names such as TEMPSCREEN_DIV1 are given once.
ZorRenderer::Texture* CRenderer::CreateRenderTarget(const char* name, uint32_t width, uint32_t height,
                                                    int32_t format)
{
    ZorRenderer::Bucket::TextureOptions options;
    options.renderTarget = true;
    return GetBucket()->CreateTexture(ZorRenderer::TextureDesc(name, name), format, width, height, 1,
                                      options);
}

// Resolves a shader through the data sheets: the sheet row names the effect and its defines, and
// the bucket supplies the shader for that pair. A missing row or a row without an effect name
// asserts and gives null, so callers must be ready for null.
ZorRenderer::Shader* CRenderer::GetShader(ZorRenderer::Bucket* bucket, const char* sheetName)
{
    const CDataSheet_Shader* sheet =
        Gnar::GetSheet<CDataSheet_Shader>(DataSheetManager::GetActive(), sheetName ? sheetName : "");
    if (!sheet || sheet->EffectName.IsNull())
    {
        Common::ShowAssert("Shader is not referenced in DataBase");
        return nullptr;
    }
    // A null bucket means the default one, which exists once the render thread has its device;
    // Init calls in this way for the GUI shader.
    if (!bucket)
        bucket = GetBucket();
    return bucket->GetShader(sheet->EffectName.Get(), sheet->Defines.IsNull() ? "" : sheet->Defines.Get(), 1);
}

void CRenderer::RegisterRenderStep(const ZorRenderer::RenderStep& step)
{
    // Goes through the work queue instead of touching the device here, since the registration
    // belongs on the render thread.
    m_pRenderThread->AddWork(new RegisterStepWorker(step.GetNameCrc()));
}

// Appends a stage to the frame. The list holds plain pointers while the unique_ptr members own the
// stages, so an entry must not outlive its member. Null and a full list are both refused with the
// same message.
bool CRenderer::AddContext(CRenderContext* context)
{
    if (!context || m_contexts.size() >= size_t(kMaxContexts))
    {
        Common::ShowAssert("Cannot add more elements");
        return false;
    }
    m_contexts.push_back(context);
    return true;
}

CRenderContext* CRenderer::GetContext(int index) const
{
    return index >= 0 && index < GetContextCount() ? m_contexts[size_t(index)] : nullptr;
}

// Maps the divisor to its slot: 1, 2 and 4 give slots 0, 1 and 2, and any other value gives null.
// The slots are filled by CreateRenderContexts.
ZorRenderer::Texture* CRenderer::GetTempScreen(int divisor) const
{
    switch (divisor)
    {
    case 1:
        return m_apTempScreens[0];
    case 2:
        return m_apTempScreens[1];
    case 4:
        return m_apTempScreens[2];
    default:
        return nullptr;
    }
}

// Builds the stages in the fixed order Restore, FogOfWar, OmniSM, CSM, Deferred, ForwardAlpha,
// PostProcess. Each call of named appends to the list that Render walks, so moving a block here
// changes the order of drawing.
void CRenderer::CreateRenderContexts()
{
    // A filled list means the stages already stand; building them twice would free the old ones
    // while their pointers were still listed.
    if (!m_bThreadStarted || !m_contexts.empty())
        return;
    CWorld* world = World();
    CCamera* camera = MainCamera();
    // Naming and adding go together, so that a stage is never in the list without its name and
    // key.
    const auto named = [this](CRenderContext& context, const char* name)
    {
        context.SetName(name);
        AddContext(&context);
    };
    m_pRestore = std::make_unique<CRestoreContext>(*this);
    named(*m_pRestore, "Restore");
    m_pFogOfWar = std::make_unique<CFogOfWarContext>(*this, world);
    m_pFogOfWar->Init();
    m_pFogOfWar->SetCullerEnabled(false);
    m_pFogOfWar->Enable(false);
    named(*m_pFogOfWar, "FogOfWar");
    m_pOmniSM = std::make_unique<COmniSMContext>();
    m_pOmniSM->Setup(m_iOmniShadowBudget);
    named(*m_pOmniSM, "OmniSM");
    // The light manager turns the OmniSM stage on and off through this pointer, so it must let go
    // before the stage is deleted; see the order in Shutdown.
    if (m_pShadowLights)
        m_pShadowLights->SetOmniContext(m_pOmniSM.get());
    const uint32_t width = GetWidth();
    const uint32_t height = GetHeight();
    m_apTempScreens[0] = CreateRenderTarget("TEMPSCREEN_DIV1", width, height);
    // The shifts round down: at 1366 by 768 the half target is 683 by 384 and the quarter target
    // 341 by 192.
    m_apTempScreens[1] = CreateRenderTarget("TEMPSCREEN_DIV2", width >> 1, height >> 1);
    m_apTempScreens[2] = CreateRenderTarget("TEMPSCREEN_DIV4", width >> 2, height >> 2);
    m_pCSM = std::make_unique<CCSMContext>();
    m_pCSM->Setup();
    named(*m_pCSM, "CSM");
    m_pDeferred = std::make_unique<CDeferredContext>(*this, camera, world);
    m_pDeferred->SetUpdateAnimations(true);
    named(*m_pDeferred, "Deferred");
    // Borrowed from the deferred stage, which has to exist first.
    m_pSceneTarget = m_pDeferred->GetTarget("SCENET");
    m_pDepthTarget = m_pDeferred->GetTarget("GDEPTH");
    m_pForwardAlpha = std::make_unique<CForwardAlphaContext>(camera);
    named(*m_pForwardAlpha, "ForwardAlpha");
    m_pPostEffect = std::make_unique<CPostEffectContext>(camera);
    named(*m_pPostEffect, "PostProcess");

    m_pFullScreenMaterial = new ZorRenderer::Material();
    // This reference is the renderer's own; Shutdown gives it back with Release.
    m_pFullScreenMaterial->AddRef();
    // The stream buffer has to exist before the values below are set, as they are stored by
    // constant name in it.
    m_pFullScreenMaterial->CreateStreamBuffer(GetViewDeclarations().data(),
                                              uint32_t(GetViewDeclarations().size()));
    // Half a pixel in texture units: at 1920 by 1080 about 0.00026 and 0.00046. Resize computes
    // both vectors again.
    m_pFullScreenMaterial->SetVec2("VIEWPORTOFFSET", 0.5f / float(width), 0.5f / float(height));
    m_pFullScreenMaterial->SetVec2("SCREENSIZE", float(width), float(height));
    // Offset 0, 0 and scale 1, 1: the passes cover the whole target.
    const float wholeScale[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    m_pFullScreenMaterial->SetVec4("VIEWPORTOFFSETSCALE", wholeScale);
    m_pFullScreenMaterial->SetVec4("QUADVIEWPORTOFFSETSCALE", wholeScale);
    const int32_t anisotropy = CConfig::GetInstance().m_iMaxAnisotropy;
    m_pFullScreenMaterial->GetStreamBuffer().SetValue("MAXANISOTROPY", &anisotropy, 1, 0);
    m_pRenderThread->SetGlobalMaterial(m_pFullScreenMaterial);

    // Runs only when all stages and the global material exist, so an Init may rely on the other
    // stages.
    for (CRenderContext* context : m_contexts)
        context->Init();
    // Comes last because the painter blocks take textures from the deferred and fog stages.
    InitPainterParams();
}

// Turns the enum into the name under which a shader's block is registered. The table is in enum
// order; a value outside it gives an empty name.
const char* CRenderer::ShaderName(EShaderName name)
{
    static constexpr const char* kNames[] = {"army_painter",
                                             "army_painter_as",
                                             "props_painter",
                                             "props_painter_as",
                                             "props_painter_activ",
                                             "props_painter_team",
                                             "props_painter_fwd",
                                             "props_painter_offset",
                                             "tree_billboard_activ",
                                             "unifiedshaderattach",
                                             "unifiedshaderattach_as",
                                             "particle_all",
                                             "decal_nmap",
                                             "decal_nmap_build",
                                             "decal_nmap_buildt",
                                             "water_lake",
                                             "glass",
                                             "weapon_trail",
                                             "light_point",
                                             "light_point_sm",
                                             "light_point_sm_hw",
                                             "light_point_sm_pcf",
                                             "light_point_sm_pois",
                                             "light_ambient_cube",
                                             "light_ambient_sun_cube",
                                             "cloud",
                                             "cloud_border",
                                             "shield",
                                             "spider_web"};
    // Catches a missing or surplus name but not a swapped pair, so a new enum value needs its name
    // at the same position.
    static_assert(std::size(kNames) == size_t(EShaderName::Count));
    const size_t index = size_t(name);
    return index < std::size(kNames) ? kNames[index] : "";
}

// Creates the shared parameter blocks and registers them by shader name. Shaders listed together
// get the same block, so a value set for one holds for all of them; separate blocks, such as those
// of the army and the unified painters, keep their values apart even with the same layout.
void CRenderer::InitPainterParams()
{
    if (!m_pDeferred || !m_pFogOfWar)
        return;
    // Looked up once and put into the blocks as texture pointers, so the blocks go on referring to
    // these very targets.
    ZorRenderer::Texture* depth = m_pDeferred->GetTarget("GDEPTH");
    ZorRenderer::Texture* normal = m_pDeferred->GetTarget("GNORMAL");
    ZorRenderer::Texture* light = m_pDeferred->GetTarget("LIGHTACCU");
    ZorRenderer::Texture* scene = m_pDeferred->GetTarget("SCENET");
    ZorRenderer::Texture* fog = m_pFogOfWar->GetBlankTexture();
    // Each block is registered under every one of its names; the library holds it.
    using E = EShaderName;
    const auto add = [this](ZorRenderer::PropertyModifier* block, std::initializer_list<EShaderName> names)
    {
        for (const EShaderName name : names)
            m_pRenderThread->AddMaterial(ShaderName(name), block);
    };
    // Two spellings of one helper: abstract makes a block that only declares its constants,
    // material one that has a stream buffer of its own.
    const auto abstract = &PainterBlock<ZorRenderer::AbstractMaterial>;
    const auto material = &PainterBlock<ZorRenderer::Material>;
    add(abstract(PainterLayout(), {}), {E::ArmyPainter, E::ArmyPainterAs});
    add(abstract(PainterLayout(), {}), {E::UnifiedShaderAttach, E::UnifiedShaderAttachAs});
    add(material({}, {depth}), {E::ParticleAll});
    add(material({InputElementDesc::Make("LIGHTDIRECTION", ZorRenderer::FORMAT_FLOAT3, 1),
                  InputElementDesc::Make("LIGHTCOLOR", Platform::Gpu::FORMAT_A32B32G32R32F, 1)},
                 {depth, scene, fog}),
        {E::WaterLake, E::Glass, E::Shield});
    add(material({}, {depth}), {E::DecalNmap, E::DecalNmapBuild, E::DecalNmapBuildt});
    add(abstract({InputElementDesc::Make("TRAILTRANSFORMS", ZorRenderer::FORMAT_MATRIX4X2, 19),
                  InputElementDesc::Make("CURRENTTIME", Platform::Gpu::FORMAT_R32F, 1),
                  InputElementDesc::Make("OPACITY", Platform::Gpu::FORMAT_R32F, 1),
                  InputElementDesc::Make("SUBDIVISION_COUNT", ZorRenderer::FORMAT_INT32, 1)},
                 {}),
        {E::WeaponTrail});
    add(material({}, {depth, normal}),
        {E::LightPoint, E::LightPointSm, E::LightPointSmHw, E::LightPointSmPcf, E::LightPointSmPois});
    add(material({}, {depth, normal, light}), {E::LightAmbientCube, E::LightAmbientSunCube});
    add(abstract(PainterLayout(), {fog}), {E::PropsPainterActiv, E::TreeBillboardActiv});
    add(abstract({InputElementDesc::Make("OUTLINE_COLOR", ZorRenderer::FORMAT_FLOAT3, 1),
                  InputElementDesc::Make("OUTLINE_WIDTH", Platform::Gpu::FORMAT_R32F, 1),
                  InputElementDesc::Make("PAINTCOLOR10", ZorRenderer::FORMAT_FLOAT3, 1)},
                 {}),
        {E::PropsPainterTeam});
    add(abstract({InputElementDesc::Make("FORWARD_OPACITY", Platform::Gpu::FORMAT_R32F, 1)}, {light}),
        {E::PropsPainterFwd});
    add(abstract({}, {depth}), {E::Cloud, E::CloudBorder});
    add(abstract({}, {fog}), {E::SpiderWeb});
}

// Only notes the wish; the next Render carries it out at a fixed point of the frame. Several
// requests between two frames collapse into the last one.
void CRenderer::RequestResize(uint16_t width, uint16_t height)
{
    m_uPendingWidth = width;
    m_uPendingHeight = height;
    m_bResizePending = 1;
}

// Spreads a new size in this order: device, own record, stages, global material, camera, GUI. It
// works from the pending size, and a zero width or height is ignored, which also keeps the
// divisions below valid.
void CRenderer::Resize()
{
    if (!m_bThreadStarted || m_uPendingWidth == 0 || m_uPendingHeight == 0)
        return;
    // The last two arguments are the record's flags turned round: full screen 1 is passed as 0,
    // and vertical sync 1 is passed as 0.
    m_pRenderThread->UpdateDevice(m_uPendingWidth, m_uPendingHeight, m_initDesc.fullScreen ? 0 : 1,
                                  m_initDesc.verticalSync ? 0 : 1);
    // The passes take their half-pixel offsets from the size the device is being reset to;
    // the reset, once seen, confirms it.
    m_initDesc.width = m_uPendingWidth;
    m_initDesc.height = m_uPendingHeight;
    // A stage that does not override Resize falls through to the base, which asserts, so a new
    // stage needs its own version.
    for (CRenderContext* context : m_contexts)
        context->Resize(*m_pRenderThread, m_uPendingWidth, m_uPendingHeight);
    if (m_pFullScreenMaterial)
    {
        m_pFullScreenMaterial->SetVec2("SCREENSIZE", float(m_uPendingWidth), float(m_uPendingHeight));
        m_pFullScreenMaterial->SetVec2("VIEWPORTOFFSET", 0.5f / float(m_uPendingWidth),
                                       0.5f / float(m_uPendingHeight));
    }
    // The shape of the screen may have changed, so the main camera rebuilds its projection.
    if (CCamera* camera = MainCamera())
        camera->ResetProjection();
    if (ZorGui::System* gui = ZorGui::System::GetInstance())
        gui->GetScreen().SetSize(m_uPendingWidth, m_uPendingHeight);
}

// Notices resets made on the render thread by comparing counters, since no call comes back from
// there. Several resets between two frames lead to one notification.
void CRenderer::FollowDeviceReset()
{
    const uint32_t resets = m_pRenderThread->GetDeviceResetCount();
    if (resets == m_uDeviceResets)
        return;
    m_uDeviceResets = resets;
    const Platform::Gpu::PresentParameters& present = m_pDevice->GetPresentParameters();
    // A zero in the present parameters gives no usable size, so the old record stays.
    if (present.width && present.height)
    {
        m_initDesc.width = uint16_t(present.width);
        m_initDesc.height = uint16_t(present.height);
    }
    m_initDesc.fullScreen = present.windowed ? 0 : 1;
    // Sent after the record is up to date, so that a callback asking for the size sees the new
    // one.
    CDeviceResetCallback::NotifyAll();
}

void CRenderer::UpdateBloomAndSun()
{
    UpdateBloomAndSun(RunningSession(), World());
}

// Sets the sun and bloom state from the dungeons on display. Everything is first switched off and
// then on again for a displayed dungeon with a sun, so a missing session, world or sun simply
// leaves it off. It is called for the main view and again for each extra view, whose octree set
// differs.
void CRenderer::UpdateBloomAndSun(const CActorSession* session, const CWorld* world)
{
    if (!m_pPostEffect || !m_pCSM || !m_pDeferred)
        return;
    m_pPostEffect->SetSunEnabled(false);
    m_pCSM->SetEnabled(false);
    m_pDeferred->ClearStepBits(CDeferredContext::kSunBits);
    if (!session || !world)
        return;
    int suns = 0;
    for (const CActorDungeon* dungeon : session->GetDungeons())
    {
        // Both conditions count: a sun dungeon that is loaded but not displayed must not light the
        // scene.
        if (!dungeon || dungeon->GetLighting().m_bHasSun != 1 ||
            !world->IsOctreeDisplayed(dungeon->GetOctreeIndex()))
            continue;
        const CDungeonLighting& lighting = dungeon->GetLighting();
        ++suns;
        // The post effect, the CSM stage and the deferred sun bits are switched together; Render
        // asserts when the last two disagree.
        m_pPostEffect->SetSunEnabled(true);
        m_pCSM->SetEnabled(true);
        m_pDeferred->SetStepBits(CDeferredContext::kSunBits);
        CPostEffectContext::SBloomParams bloom;
        bloom.luminance = lighting.m_afBloom[0];
        bloom.middleGrey = lighting.m_afBloom[1];
        bloom.whiteCutoff = lighting.m_afBloom[2];
        bloom.blurRadius = lighting.m_afBloom[3];
        bloom.blurFalloff = lighting.m_afBloom[4];
        bloom.bound[0] = lighting.m_afGroundOrigin[0];
        bloom.bound[1] = lighting.m_afGroundOrigin[1];
        // The bound is stored as corners, the lighting as origin and size: origin 10, 20 with size
        // 100, 50 gives 10, 20, 110, 70.
        bloom.bound[2] = lighting.m_afGroundOrigin[0] + float(lighting.m_auGroundSize[0]);
        bloom.bound[3] = lighting.m_afGroundOrigin[1] + float(lighting.m_auGroundSize[1]);
        m_pPostEffect->SetBloomParams(bloom);
        m_pCSM->SetSunDirection(lighting.m_afSunDirection[0], lighting.m_afSunDirection[1],
                                lighting.m_afSunDirection[2]);
    }
    // Checked after the loop, so several suns give one report per call; each pass has overwritten
    // the settings of the one before.
    if (suns > 1)
        Common::ShowAssert(
            "Only 1 octree can be rendered with bloom at a time. The last sun dungeon's settings are kept.");
}

// Queues one frame and answers whether it did. scaledMs drives the scene time, rawMs the GUI and
// the shadow lights; the animation manager and the begin-scene work take both.
bool CRenderer::Render(float scaledMs, float rawMs)
{
    ++m_iFrames;
    // Milliseconds to seconds: a frame of 16 ms adds 0.016.
    m_fTime += scaledMs / 1000.0f;
    ZorGui::System* gui = ZorGui::System::GetInstance();
    if (gui)
        gui->SetFrameTime(&rawMs);
    // The clocks and animations move on before the device check, so game time does not stand still
    // while there is no device.
    ZorRenderer::CAnimManager::GetInstance().Step(scaledMs, rawMs);
    if (!m_bThreadStarted || !m_pRenderThread->HasDevice())
        return false;
    // Scene 0 is the main view; RenderExtraViews passes the scene index of each extra view's
    // octree instead.
    if (m_pShadowLights)
        m_pShadowLights->Update(rawMs, MainCamera(), 0);
    if (m_bResizePending)
    {
        // Cleared before the call, so a request that arrives during Resize is kept for the next
        // frame.
        m_bResizePending = 0;
        Resize();
    }
    // After the resize and before any scene work, so listeners have reacted before this frame
    // draws.
    FollowDeviceReset();
    m_pRenderThread->AddBeginSceneWork(rawMs * 0.001f, scaledMs * 0.001f);
    // One place more than can be filled, all null at first: the stages read up to the first null
    // entry.
    ZorRenderer::LOctreeRoot* roots[kMaxDisplayedRoots + 1] = {};
    if (CWorld* world = World())
        world->GetDisplayedOctreeRoots(roots);
    if (m_pDeferred)
        m_pDeferred->SetOutputOverride(nullptr);
    // Must precede the stages, which read the sun switch, the step bits and the bloom settings set
    // here.
    UpdateBloomAndSun();
    for (CRenderContext* context : m_contexts)
    {
        // Update and Render alternate stage by stage, so a stage has already queued its drawing
        // when the next one updates.
        context->Update(scaledMs);
        context->Render(*this, roots);
    }
    if (m_bDebugViews)
        RenderDebugViews();
    // Compared before the extra views, which run the sun update again for their own octrees.
    if (m_pDeferred && m_pCSM &&
        ((m_pDeferred->GetStepMask() & CDeferredContext::kSunShadowBit) != 0) != m_pCSM->IsEnabled())
        Common::ShowAssert("CSM flags are incorrect");
    if (m_views.Count() > 0)
        RenderExtraViews(rawMs, roots);
    m_pRenderThread->ClearMainDefaultCullers();
    if (m_pDeferred)
    {
        // The GUI is drawn over the finished scene, so its target is bound again after the extra
        // views may have left another one.
        ZorRenderer::RenderTargetRequest request;
        request.texture = m_pDeferred->GetTarget("FINALSCENE");
        for (float& channel : request.clear.colour)
            channel = 1.0f;
        request.clear.depth = 1.0f;
        m_pRenderThread->SetRenderTarget(request);
    }
    // A reset loses what was drawn into the targets. The GUI redraw and the fog upload wait until
    // a present has succeeded, so that they are not done for a device that is not yet back.
    if (m_pDevice->WasDeviceReset() && m_pDevice->DidLastPresentSucceed())
    {
        if (gui)
            gui->RedrawAll();
        m_pRenderThread->ResetFlags();
        if (m_pFogOfWar)
            m_pFogOfWar->Upload();
        LogMessage(LOG_POS, "***** Redrawing GUI *****");
    }
    if (m_bGuiUpdate && gui)
        gui->Update();
    // Ends the deferred stage after the GUI update, so that what the GUI queued lies before it,
    // and before the end-scene work closes the frame.
    if (m_pDeferred)
        m_pDeferred->EndFrame(*this);
    m_pRenderThread->AddEndSceneWork();
    // The null device presents at once; a short wait stands in for the wait on the display,
    // so the main loop does not spin.
    if (!m_pDevice->GetWindowHandle())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// Draws each active view by borrowing the main camera and running all stages again into the view's
// texture. The camera, SSAO, decals and shadows are saved first and put back afterwards. The roots
// array is reused and holds the last view's roots on return.
void CRenderer::RenderExtraViews(float rawMs, ZorRenderer::LOctreeRoot* (&roots)[kMaxDisplayedRoots + 1])
{
    CCamera* camera = MainCamera();
    CWorld* world = World();
    if (!camera || !world || !m_pDeferred)
        return;
    // A reference into the main camera, so writing to it moves the camera; position and target are
    // therefore copied before the loop.
    ZorRenderer::CameraPositionVisitor& visitor = camera->GetPositionVisitor();
    const Common::FixedVector3 position = visitor.m_position;
    const Common::FixedVector3 target = visitor.m_target;
    const float aspect = camera->GetCamera()->GetAspect();
    // Holds either the bit or 0, so giving it to SetStepBits after the loop brings SSAO back only
    // where it was on.
    const uint32_t ssao = m_pDeferred->GetStepMask() & CDeferredContext::kSSAOBit;
    m_pDeferred->ClearStepBits(CDeferredContext::kSSAOBit);
    const bool decals = m_pForwardAlpha && m_pForwardAlpha->AreDecalsEnabled();
    if (m_pForwardAlpha)
        m_pForwardAlpha->SetDecalsEnabled(false);
    const bool shadows = m_pShadowLights && m_pShadowLights->AreShadowsEnabled();
    if (m_pShadowLights)
        m_pShadowLights->EnableShadows(true);
    // A size of 0 counts as 1, so the viewport division stays defined.
    const float width = float(GetWidth() ? GetWidth() : 1);
    const float height = float(GetHeight() ? GetHeight() : 1);
    int rendered = 0;
    for (int i = 0; i < m_views.Count(); ++i)
    {
        // The reference is held across both callbacks, so they must not add or remove views:
        // either may move the entries.
        const CRenderView& view = m_views.At(i);
        if (!view.m_bActive)
            continue;
        ++rendered;
        if (!view.m_pTexture)
            Common::ShowAssert("No texture to render in");
        if (view.m_iOctree < 0)
            Common::ShowAssert("No octree to render");
        // The viewport is given as fractions of the screen: a left edge of 480 on a width of 1920
        // becomes 0.25.
        m_pRenderThread->SetViewport(float(view.m_iLeft) / width, float(view.m_iTop) / height,
                                     float(view.m_iRight) / width, float(view.m_iBottom) / height, 0.0f,
                                     1.0f);
        if (view.m_pCamera)
        {
            // Only position and target are taken over; field of view and clip planes are the fixed
            // ones of CCamera.
            ZorRenderer::CameraPositionVisitor& source = view.m_pCamera->GetPositionVisitor();
            visitor.m_position = source.m_position;
            SetCameraLookAt(source.m_target, visitor);
        }
        const int32_t viewHeight = view.m_iBottom - view.m_iTop;
        // A view of 300 by 200 gets 1.5. Without a height the main camera's aspect is used, which
        // avoids dividing by zero.
        const float viewAspect =
            viewHeight ? float(view.m_iRight - view.m_iLeft) / float(viewHeight) : aspect;
        camera->GetCamera()->SetPerspective(viewAspect, CCamera::kFieldOfView, CCamera::kNear, CCamera::kFar);
        camera->Apply();
        // The callback's answer is kept for m_after, so a pair can pass a state from one to the
        // other; without m_before it is 0.
        const int32_t value = view.m_before ? view.m_before() : 0;
        m_pDeferred->SetOutputOverride(view.m_pTexture);
        // Off only when the main view displays this octree and had shadows on; on in every other
        // case. It has to be asked before PushOctreeSet, which changes what counts as displayed.
        if (m_pShadowLights)
            m_pShadowLights->EnableShadows(!(world->IsOctreeDisplayed(view.m_iOctree) && shadows));
        world->PushOctreeSet(view.m_iOctree);
        // The former list may be longer than the new one; clearing all places keeps the end marked
        // by a null.
        for (ZorRenderer::LOctreeRoot*& root : roots)
            root = nullptr;
        world->GetDisplayedOctreeRoots(roots);
        if (m_pShadowLights)
        {
            const int32_t scene = m_pShadowLights->GetSceneIndex(view.m_iOctree < 0 ? 0 : view.m_iOctree);
            m_pShadowLights->Update(rawMs, camera, scene);
        }
        // Runs after the push, so it sees the dungeon of this view and not that of the main one.
        UpdateBloomAndSun();
        // Render without Update: the stages have been updated in this frame, and a second time
        // would advance them twice.
        for (CRenderContext* context : m_contexts)
            context->Render(*this, roots);
        // The main view's set is back before m_after runs, so that callback works with the normal
        // world state.
        world->PopOctreeSet();
        world->OnOctreeSetChanged();
        if (view.m_after)
            view.m_after(value);
    }
    m_pDeferred->SetStepBits(ssao);
    if (m_pForwardAlpha)
        m_pForwardAlpha->SetDecalsEnabled(decals);
    if (m_pShadowLights)
        m_pShadowLights->EnableShadows(shadows);
    // With no active view the loop has not touched the viewport or the camera, so there is nothing
    // to put back.
    if (rendered == 0)
        return;
    m_pRenderThread->SetViewport(0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f);
    // The position goes in before the look-at, as for each view, and Apply comes after the
    // projection so that it takes up both.
    visitor.m_position = position;
    SetCameraLookAt(target, visitor);
    camera->GetCamera()->SetPerspective(aspect, CCamera::kFieldOfView, CCamera::kNear, CCamera::kFar);
    camera->Apply();
    m_pDeferred->SetOutputOverride(nullptr);
}

const CDebugQuad* CRenderer::GetDebugQuad(int index) const
{
    return index >= 0 && index < kDebugQuads ? m_apDebugQuads[index].get() : nullptr;
}

// Lays small quads of the intermediate targets over the final scene. A quad is built once, in the
// first frame in which its texture is there and, where asked for, ready; from then on it is only
// placed again.
void CRenderer::RenderDebugViews()
{
    if (!m_pDeferred)
        return;
    ZorRenderer::RenderTargetRequest request;
    request.texture = m_pDeferred->GetTarget("FINALSCENE");
    for (float& channel : request.clear.colour)
        channel = 1.0f;
    m_pRenderThread->SetRenderTarget(request);
    // Row by row: the defines, the target, and whether the quad waits for the target to be ready.
    struct SDebugView
    {
        const char* defines;
        ZorRenderer::Texture* texture;
        bool waits;
    };
    ZorRenderer::Texture* fog = m_pFogOfWar ? m_pFogOfWar->GetBlankTexture() : nullptr;
    // Several rows show one target through different colour functions. The index is the quad's
    // place in the grid and its number in GetDebugQuad; a row with a null texture leaves its place
    // empty.
    const SDebugView views[kDebugQuads] = {
        {"DEBUG_SAMPLER=GDEPTH;COLOR_FUNC=UseDepth", m_pDeferred->GetTarget("GDEPTH"), true},
        {"DEBUG_SAMPLER=GALBEDO", m_pDeferred->GetTarget("GALBEDO"), false},
        {"DEBUG_SAMPLER=GNORMAL;COLOR_FUNC=UseNMap", m_pDeferred->GetTarget("GNORMAL"), true},
        {"DEBUG_SAMPLER=GNORMAL;COLOR_FUNC=UseB", m_pDeferred->GetTarget("GNORMAL"), false},
        {"DEBUG_SAMPLER=LIGHTACCU", m_pDeferred->GetTarget("LIGHTACCU"), false},
        {"DEBUG_SAMPLER=LIGHTACCU;COLOR_FUNC=UseA", m_pDeferred->GetTarget("LIGHTACCU"), true},
        {"DEBUG_SAMPLER=SCENET", m_pDeferred->GetTarget("SCENET"), true},
        {"DEBUG_SAMPLER=GNORMAL;COLOR_FUNC=UseA", m_pDeferred->GetTarget("GNORMAL"), true},
        {"DEBUG_SAMPLER=FOGOFWAR", fog, true},
        {"DEBUG_SAMPLER=SCENET;COLOR_FUNC=UseA", m_pDeferred->GetTarget("SCENET"), true},
        // The post-process outline-and-bloom and glow targets: none in this post-process stage.
        {"DEBUG_SAMPLER=OUTLINE_AND_BLOOM", nullptr, true},
        {"DEBUG_SAMPLER=GLOWINTENSITY", nullptr, true},
    };
    for (int i = 0; i < kDebugQuads; ++i)
    {
        const SDebugView& view = views[i];
        if (!m_apDebugQuads[i] && view.texture && (!view.waits || view.texture->IsReady()))
            m_apDebugQuads[i] = CreateDebugQuad(*this, view.defines, view.texture);
        // Four to a row, 300 apart and 256 in size: quad 6 lies in column 2 of row 1, at 600, 300.
        if (m_apDebugQuads[i])
            PlaceDebugView(*this, *m_apDebugQuads[i], float(300 * (i % 4)), float(300 * (i / 4)), 0.0f,
                           256.0f);
    }
}

// The camera is the key for RemoveView, UpdateView and EnableView. Nothing here looks for a second
// view with the same camera; the lookups would find the first.
void CRenderer::AddView(const CRenderView& view)
{
    if (!view.m_pCamera)
        Common::ShowAssert("Camera must not be null");
    m_views.Add(view);
}

void CRenderer::RemoveView(const CCamera* camera)
{
    const int index = m_views.IndexOf(camera);
    // An unknown camera is ignored, so removing a view twice does no harm.
    if (index >= 0)
        m_views.RemoveAt(index);
}

// Replaces the whole record, including the active flag and the callbacks, so the caller must fill
// in all of it. EnableView changes the flag alone.
void CRenderer::UpdateView(const CCamera* camera, const CRenderView& view)
{
    if (!camera || camera != view.m_pCamera)
        Common::ShowAssert("Wrong arguments : camera must not be null");
    if (CRenderView* found = m_views.Find(camera))
        *found = view;
}

void CRenderer::EnableView(const CCamera* camera, bool active)
{
    if (CRenderView* found = m_views.Find(camera))
        found->m_bActive = active ? 1 : 0;
}

void CRenderer::DeleteContexts()
{
    // The list goes first, as its plain pointers would otherwise outlast the stages deleted below.
    m_contexts.clear();
    m_pOmniSM.reset();
    m_pDeferred.reset();
    m_pFogOfWar.reset();
    m_pRestore.reset();
    m_pPostEffect.reset();
    m_pForwardAlpha.reset();
    m_pCSM.reset();
}

// Undoes Init and CreateRenderContexts. The destructor calls it too, so the steps guard themselves
// with the started flag, empty pointers and a null material, and an explicit call beforehand does
// not free anything twice.
void CRenderer::Shutdown()
{
    if (s_pRunning == this)
        s_pRunning = nullptr;
    if (m_views.Count() > 0)
    {
        // The owners of the views should have removed them by now; what is left is reported and
        // dropped.
        Common::ShowAssert("Still having rendering data");
        // Removing entry 0 moves the last one into its place, so the loop ends when the count
        // reaches 0.
        while (m_views.Count() > 0)
            m_views.RemoveAt(0);
    }
    if (m_bThreadStarted)
    {
        m_pRenderThread->Release();
        // Release only asks the thread to end; the loop looks every 10 ms until it has.
        while (m_pRenderThread->IsRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // A clip may still be in the process thread's hands until it has run out.
        m_pRenderThread->WaitForWorkerThreads();
        m_bThreadStarted = false;
        // No thread loads or samples any more: every skeleton set goes.
        ZorRenderer::CAnimManager::GetInstance().ReleaseAll();
    }
    // While the stages still exist, since the manager holds a pointer to the OmniSM stage.
    if (m_pShadowLights)
        m_pShadowLights->Release();
    m_pShadowLights.reset();
    DeleteContexts();
    for (std::unique_ptr<CDebugQuad>& quad : m_apDebugQuads)
        quad.reset();
    if (m_pFullScreenMaterial)
        m_pFullScreenMaterial->Release();
    m_pFullScreenMaterial = nullptr;
    // The window goes last, after the threads have stopped that drew into it.
    m_pRenderThread->StopWindow();
}
} // namespace Gnar::Gfx
