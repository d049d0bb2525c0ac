// CFogOfWarContext: the fog-of-war stage. Here: whether the fog is shown, whether the fog
// culler hides what lies in it, the blank texture the scene reads when no player's fog is
// shown (uploaded again after a device reset), and each player's two 128 x 128 byte planes,
// current vision then explored memory (255 fog, 0 seen), set back to fog when a scene ends.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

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

    static constexpr uint32_t kPlaneSide = 128;
    static constexpr uint32_t kPlanesBytes = 2 * kPlaneSide * kPlaneSide;
    // The player's planes, made all fog when missing.
    std::vector<uint8_t>* AddPlanes(uint8_t key);
    // The player's planes, null when it has none.
    std::vector<uint8_t>* GetPlanes(uint8_t key);
    // Every player's planes back to fog.
    void ResetPlanes();

private:
    CRenderer& m_renderer;
    CWorld* m_pWorld;
    uint8_t m_bFogShown = 0;
    uint8_t m_bCuller = 1;
    ZorRenderer::Texture* m_pBlank = nullptr;
    int m_iUploads = 0;
    // By player key, in key order.
    std::map<uint8_t, std::vector<uint8_t>> m_planes;
};
} // namespace Gnar::Gfx
