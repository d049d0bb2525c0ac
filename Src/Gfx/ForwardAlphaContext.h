// CForwardAlphaContext: the forward alpha and outline stage. Here: the switch of its decals
// pass, which the render views turn off while they draw.
#pragma once

#include "Src/Gfx/RenderContext.h"

namespace Gnar::Gfx
{
class CForwardAlphaContext : public CRenderContext
{
public:
    explicit CForwardAlphaContext(CCamera* camera) : CRenderContext(camera) {}

    bool Resize(ZorRenderer::RenderThread&, uint32_t, uint32_t) override { return true; }
    void Render(CRenderer&, ZorRenderer::LOctreeRoot* const*) override {}
    void SetDecalsEnabled(bool enabled) { m_bDecals = enabled ? 1 : 0; }
    bool AreDecalsEnabled() const { return m_bDecals != 0; }

private:
    uint8_t m_bDecals = 1;
};
} // namespace Gnar::Gfx
