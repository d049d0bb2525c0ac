// CRestoreContext: the first stage of every frame: one draw of the "Restore" effect that
// puts the device states back, queued whatever is displayed.
#pragma once

#include "Src/Gfx/RenderContext.h"

namespace ZorRenderer
{
class DrawGeometry;
}

namespace Gnar::Gfx
{
class CRestoreContext : public CRenderContext
{
public:
    explicit CRestoreContext(CRenderer& renderer);

    // The draw of "Restore.shader" over the screen quad with a default property, made once.
    bool Init() override;
    bool Resize(ZorRenderer::RenderThread&, uint32_t, uint32_t) override { return true; }
    // The draw, every frame, enabled or not, without camera.
    void Render(CRenderer& renderer, ZorRenderer::LOctreeRoot* const* roots) override;

    ZorRenderer::DrawGeometry* GetDrawGeometry() const { return m_pDrawGeometry; }

private:
    CRenderer& m_renderer;
    uint8_t m_bNeedsInit = 1;
    ZorRenderer::DrawGeometry* m_pDrawGeometry = nullptr;
};
} // namespace Gnar::Gfx
