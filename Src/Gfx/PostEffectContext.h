// CPostEffectContext: the glow and bloom stage. Here: the sun switch and the bloom settings of
// the displayed sun dungeon.
#pragma once

#include "Src/Gfx/RenderContext.h"

namespace Gnar::Gfx
{
class CPostEffectContext : public CRenderContext
{
public:
    // Luminance, middle grey, white cut-off, blur radius, blur fall-off, and the bound (x0, y0,
    // x1, y1) in world units.
    struct SBloomParams
    {
        float luminance = 0.0f;
        float middleGrey = 0.0f;
        float whiteCutoff = 0.0f;
        float blurRadius = 0.0f;
        float blurFalloff = 0.0f;
        float bound[4] = {};
    };

    explicit CPostEffectContext(CCamera* camera) : CRenderContext(camera) {}

    bool Resize(ZorRenderer::RenderThread&, uint32_t, uint32_t) override { return true; }
    void Render(CRenderer&, ZorRenderer::LOctreeRoot* const*) override {}
    void SetSunEnabled(bool enabled) { m_bSun = enabled ? 1 : 0; }
    bool IsSunEnabled() const { return m_bSun != 0; }
    void SetBloomParams(const SBloomParams& params) { m_bloom = params; }
    const SBloomParams& GetBloomParams() const { return m_bloom; }

private:
    uint8_t m_bSun = 0;
    SBloomParams m_bloom;
};
} // namespace Gnar::Gfx
