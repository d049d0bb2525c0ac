// CDeferredContext: the opaque scene. It owns the scene targets (GDEPTH R32F, GALBEDO,
// GNORMAL, LIGHTACCU A16B16G16R16F, SCENET, FINALSCENE), draws the displayed octrees through
// its "Deferred" step (id 5) into its output, FINALSCENE unless a render view overrides it, and
// at the end of the frame draws FINALSCENE to the screen through the gamma correction pass.
#pragma once

#include <memory>

#include "Src/Gfx/RenderContext.h"
#include "Src/Gfx/ScreenPass.h"

namespace ZorRenderer
{
class Material;
class Texture;
} // namespace ZorRenderer

namespace Gnar::Gfx
{
class CWorld;

class CDeferredContext : public CRenderContext
{
public:
    static constexpr uint32_t kStepId = 5;
    // Every bit but the sun's two shadow passes (23, 24).
    static constexpr uint32_t kInitialStepMask = ~0x1800000u;
    static constexpr uint32_t kSunBits = 0x1800000u;
    static constexpr uint32_t kSunShadowBit = 0x800000u;
    static constexpr uint32_t kSSAOBit = 0x40000u;

    // The six targets at the renderer's size.
    CDeferredContext(CRenderer& renderer, CCamera* camera, CWorld* world);
    ~CDeferredContext() override;

    // The GAMMA material at the configuration's "Gamma", the gamma correction pass and the
    // "Deferred" step: FINALSCENE cleared to (0, 0, 0, 0) and depth 1, culled and kept.
    bool Init() override;
    // Every target and the pass to the new size.
    bool Resize(ZorRenderer::RenderThread& renderThread, uint32_t width, uint32_t height) override;
    // Nothing when disabled or nothing is displayed; else the roots through the step into the
    // output with the step mask.
    void Render(CRenderer& renderer, ZorRenderer::LOctreeRoot* const* roots) override;
    // FINALSCENE to the default target (not cleared) through the gamma correction pass.
    void EndFrame(CRenderer& renderer);

    // The override when set, else FINALSCENE.
    ZorRenderer::Texture* GetOutputTarget() const;
    void SetOutputOverride(ZorRenderer::Texture* target) { m_pOutputOverride = target; }
    ZorRenderer::Texture* GetOutputOverride() const { return m_pOutputOverride; }
    // GAMMA = ln(0.75 (x - 0.5) + 0.5) / ln 0.5; a gamma at or below -1/6 has no logarithm and
    // keeps the last value (logged).
    void SetGamma(float gamma);
    float GetGammaConstant() const;

    uint32_t GetStepMask() const { return m_uStepMask; }
    void SetStepBits(uint32_t bits) { m_uStepMask |= bits; }
    void ClearStepBits(uint32_t bits) { m_uStepMask &= ~bits; }

    // By name: "GDEPTH", "GALBEDO", "GNORMAL", "LIGHTACCU", "SCENET", "FINALSCENE"; null else.
    ZorRenderer::Texture* GetTarget(const char* name) const;
    ScreenPass* GetGammaPass() const { return m_pGammaPass.get(); }

private:
    enum ETarget
    {
        GDEPTH,
        GALBEDO,
        GNORMAL,
        LIGHTACCU,
        SCENET,
        FINALSCENE,
        TARGET_COUNT
    };

    CRenderer& m_renderer;
    CWorld* m_pWorld;
    ZorRenderer::Texture* m_apTargets[TARGET_COUNT] = {};
    ZorRenderer::Texture* m_pOutputOverride = nullptr;
    ZorRenderer::Material* m_pGammaMaterial = nullptr;
    std::unique_ptr<ScreenPass> m_pGammaPass;
    uint8_t m_bNeedsPasses = 1;
    uint32_t m_uStepMask = kInitialStepMask;
};
} // namespace Gnar::Gfx
