// CFogOfWarContext: the fog-of-war stage. Here: whether the fog is shown, whether the fog
// culler hides what lies in it, and the blank texture the scene reads when no player's fog is
// shown, uploaded again after a device reset.
#pragma once

#include "Src/Gfx/RenderContext.h"

namespace ZorRenderer
{
class Texture;
}

namespace Gnar::Gfx
{
class CWorld;

class CFogOfWarContext : public CRenderContext
{
public:
    static constexpr uint32_t kBlankSize = 4;
    static constexpr uint32_t kBlankTexel = 0xFFFFFFFFu;

    CFogOfWarContext(CRenderer& renderer, CWorld* world);

    // The blank texture, once; true.
    bool Init() override;
    bool Resize(ZorRenderer::RenderThread&, uint32_t, uint32_t) override { return true; }
    void Render(CRenderer&, ZorRenderer::LOctreeRoot* const*) override {}

    // Shows or hides the fog.
    void Enable(bool enabled) { m_bFogShown = enabled ? 1 : 0; }
    bool IsFogShown() const { return m_bFogShown != 0; }
    void SetCullerEnabled(bool enabled) { m_bCuller = enabled ? 1 : 0; }
    bool IsCullerEnabled() const { return m_bCuller != 0; }
    // The blank texels sent to the device again.
    void Upload();
    ZorRenderer::Texture* GetBlankTexture() const { return m_pBlank; }
    int GetUploadCount() const { return m_iUploads; }

private:
    CRenderer& m_renderer;
    CWorld* m_pWorld;
    uint8_t m_bFogShown = 0;
    uint8_t m_bCuller = 1;
    ZorRenderer::Texture* m_pBlank = nullptr;
    int m_iUploads = 0;
};
} // namespace Gnar::Gfx
