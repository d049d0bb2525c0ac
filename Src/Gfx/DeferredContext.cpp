// CDeferredContext: the scene targets, the scene step and the gamma correction at the end.
#include "Src/Gfx/DeferredContext.h"

#include <cmath>

#include "Common/Logger.h"
#include "Src/Config/Config.h"
#include "Src/Gfx/Camera.h"
#include "Src/Gfx/Renderer.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/Material.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/TargetWorker.h"
#include "ZorRenderer/Texture.h"

namespace Gnar::Gfx
{
namespace
{
// Draws the scene into an off-screen target and brings FINALSCENE to the screen through a gamma
// pass. The constructor makes the targets, and Init builds the pass and the step on top of them;
// until then Render and EndFrame return without drawing. In a frame Render comes first and
// EndFrame last. An output override redirects Render alone: EndFrame still shows FINALSCENE.
struct TargetSpec
{
    const char* name;
    int32_t format;
};
// The order must match ETarget, because the same index picks the entry here and the texture in
// m_apTargets; a swapped row would give a target the wrong name and format.
constexpr TargetSpec kTargets[] = {
    {"GDEPTH", Platform::Gpu::FORMAT_R32F},      {"GALBEDO", Platform::Gpu::FORMAT_A8R8G8B8},
    {"GNORMAL", Platform::Gpu::FORMAT_A8R8G8B8}, {"LIGHTACCU", Platform::Gpu::FORMAT_A16B16G16R16F},
    {"SCENET", Platform::Gpu::FORMAT_A8R8G8B8},  {"FINALSCENE", Platform::Gpu::FORMAT_A8R8G8B8},
};
} // namespace

CDeferredContext::CDeferredContext(CRenderer& renderer, CCamera* camera, CWorld* world)
    : CRenderContext(camera), m_renderer(renderer), m_pWorld(world)
{
    for (int i = 0; i < TARGET_COUNT; ++i)
        m_apTargets[i] = renderer.CreateRenderTarget(kTargets[i].name, renderer.GetWidth(),
                                                     renderer.GetHeight(), kTargets[i].format);
}

CDeferredContext::~CDeferredContext()
{
    // Gives back the count taken in Init, which exists only if Init built the pass.
    if (m_pGammaMaterial)
        m_pGammaMaterial->Release();
}

bool CDeferredContext::Init()
{
    // This flag and the null test on the step let Init run again without building either twice.
    if (m_bNeedsPasses)
    {
        m_pGammaMaterial = new ZorRenderer::Material();
        m_pGammaMaterial->AddRef();
        const ZorRenderer::InputElementDesc gamma =
            ZorRenderer::InputElementDesc::Make("GAMMA", Platform::Gpu::FORMAT_R32F, 1);
        m_pGammaMaterial->CreateStreamBuffer(&gamma, 1);
        // Has to follow CreateStreamBuffer: SetGamma returns early while the material's buffer has
        // no layout.
        SetGamma(CConfig::GetInstance().m_fGamma);
        std::vector<ZorRenderer::InputElementDesc> layout = CRenderer::SelectViewDeclarations(
            {"VIEWPORTOFFSET", "QUADOFFSET", "VIEWPORTOFFSETSCALE", "QUADVIEWPORTOFFSETSCALE"});
        // GAMMA joins the view values in the property's layout, under the same declaration that
        // the material's buffer was made with.
        layout.push_back(gamma);
        ZorRenderer::Property* property = CreatePassProperty(*m_renderer.GetBucket(), layout);
        // The closing null ends each list, since no count is passed along with it.
        ZorRenderer::PropertyModifier* const modifiers[] = {m_pGammaMaterial, nullptr};
        ZorRenderer::Texture* const textures[] = {m_apTargets[FINALSCENE], nullptr};
        m_pGammaPass.reset(CreateScreenPass(m_renderer, "GammaCorrection.shader", m_renderer.GetWidth(),
                                            m_renderer.GetHeight(), property, modifiers, textures));
        m_bNeedsPasses = 0;
    }
    if (!m_pMainStep)
    {
        ZorRenderer::RenderStep::Params params;
        params.name = "Deferred";
        params.id = kStepId;
        params.target = m_apTargets[FINALSCENE];
        params.clearColour = true;
        params.clearDepth = true;
        params.depth = 1.0f;
        params.useSharedCulling = true;
        params.publishCulling = true;
        m_pMainStep = std::make_unique<ZorRenderer::RenderStep>(params);
        m_renderer.RegisterRenderStep(*m_pMainStep);
    }
    return true;
}

bool CDeferredContext::Resize(ZorRenderer::RenderThread& renderThread, uint32_t width, uint32_t height)
{
    for (ZorRenderer::Texture* target : m_apTargets)
        if (target)
            renderThread.ResizeTexture(target, width, height);
    if (m_pGammaPass)
        ResizeScreenPass(m_renderer, width, height, *m_pGammaPass);
    return true;
}

void CDeferredContext::Render(CRenderer& renderer, ZorRenderer::LOctreeRoot* const* roots)
{
    // Only the first root is tested: a null there means that nothing is displayed.
    if (!m_bEnabled || !m_pMainStep || !m_pCamera || !roots || !roots[0])
        return;
    // A copy, so that the override changes the target for this call only and the registered step
    // keeps FINALSCENE.
    ZorRenderer::RenderStep step = *m_pMainStep;
    step.SetRenderTarget(GetOutputTarget(), 0);
    renderer.GetRenderThread()->AddRenderTreeWork(roots, m_pCamera->GetCamera(), {}, step,
                                                  GetUpdateAnimations(), 1, {}, {}, m_uStepMask);
}

void CDeferredContext::EndFrame(CRenderer& renderer)
{
    if (!m_pGammaPass)
        return;
    ZorRenderer::RenderTargetRequest request;
    renderer.GetRenderThread()->SetRenderTarget(request);
    renderer.GetRenderThread()->AddRenderImmediateWork(m_pGammaPass->m_pDrawGeometry);
}

ZorRenderer::Texture* CDeferredContext::GetOutputTarget() const
{
    return m_pOutputOverride ? m_pOutputOverride : m_apTargets[FINALSCENE];
}

void CDeferredContext::SetGamma(float gamma)
{
    if (!m_pGammaMaterial || !m_pGammaMaterial->GetStreamBuffer().GetLayout())
        return;
    // Gamma 0.5 gives 0.5 and so GAMMA 1, no change; gamma 0 gives 0.125 and GAMMA 3, darker;
    // gamma 1 gives 0.875 and GAMMA of about 0.19, brighter.
    const float argument = 0.75f * (gamma - 0.5f) + 0.5f;
    // Written as a negated test so that a NaN also ends here, as it fails every comparison.
    if (!(argument > 0.0f))
    {
        LogMessage(LOG_POS, "Gamma %g has no correction: GAMMA stays %g", double(gamma),
                   double(GetGammaConstant()));
        return;
    }
    const float value = std::log(argument) / std::log(0.5f);
    m_pGammaMaterial->GetStreamBuffer().SetValue("GAMMA", &value, 1, 0);
    m_pGammaMaterial->Touch();
}

float CDeferredContext::GetGammaConstant() const
{
    // Stays 0 when there is no material, so 0 before Init is not a gamma that was set.
    float value = 0.0f;
    if (m_pGammaMaterial)
        m_pGammaMaterial->GetStreamBuffer().GetValue("GAMMA", &value, 1, 0);
    return value;
}

ZorRenderer::Texture* CDeferredContext::GetTarget(const char* name) const
{
    // Compares the text, case included. The name must not be null, as the string comparison reads
    // it.
    for (int i = 0; i < TARGET_COUNT; ++i)
        if (std::string(kTargets[i].name) == name)
            return m_apTargets[i];
    return nullptr;
}
} // namespace Gnar::Gfx
