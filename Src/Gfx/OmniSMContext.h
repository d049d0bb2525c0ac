// COmniSMContext: the point-light shadow-map stage. Here: the number of shadow maps it is set
// up with; the shadow-light manager switches it on and off with the shadows.
#pragma once

#include "Src/Gfx/RenderContext.h"

namespace Gnar::Gfx
{
class COmniSMContext : public CRenderContext
{
public:
    COmniSMContext() = default;

    void Setup(int32_t mapCount) { m_iMapCount = mapCount < 0 ? 0 : mapCount; }
    int32_t GetMapCount() const { return m_iMapCount; }
    bool Resize(ZorRenderer::RenderThread&, uint32_t, uint32_t) override { return true; }
    void Render(CRenderer&, ZorRenderer::LOctreeRoot* const*) override {}

private:
    int32_t m_iMapCount = 0;
};
} // namespace Gnar::Gfx
