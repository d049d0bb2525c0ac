// CRenderContext: one stage of the game's frame. It owns its render targets, steps and screen
// passes and queues its drawing on the render thread; the game renderer keeps the contexts in
// their fixed order and runs Update then Render on each every frame.
#pragma once

#include <cstdint>
#include <memory>

#include "ZorRenderer/RenderStep.h"

namespace ZorRenderer
{
class LOctreeRoot;
class RenderThread;
} // namespace ZorRenderer

namespace Gnar::Gfx
{
class CCamera;
class CRenderer;

class CRenderContext
{
public:
    static constexpr int kNameLength = 256;

    explicit CRenderContext(CCamera* camera = nullptr);
    virtual ~CRenderContext();
    CRenderContext(const CRenderContext&) = delete;
    CRenderContext& operator=(const CRenderContext&) = delete;

    virtual bool Init() { return true; }
    // The base reports "Implementation missing !" and answers true.
    virtual bool Resize(ZorRenderer::RenderThread& renderThread, uint32_t width, uint32_t height);
    // When enabled: the roots culled and drawn through the main step with the context's camera,
    // frustum culling on, every step bit set. The roots end with a null entry.
    virtual void Render(CRenderer& renderer, ZorRenderer::LOctreeRoot* const* roots);
    virtual void Update(float) {}

    // The name (cut to 255 characters) and its key, the CRC-32 of the name.
    void SetName(const char* name);
    const char* GetName() const { return m_szName; }
    uint32_t GetNameKey() const { return m_uNameKey; }
    void SetUpdateAnimations(bool update) { m_bUpdateAnimations = update ? 1 : 0; }
    bool GetUpdateAnimations() const { return m_bUpdateAnimations != 0; }
    void SetEnabled(bool enabled) { m_bEnabled = enabled ? 1 : 0; }
    bool IsEnabled() const { return m_bEnabled != 0; }
    CCamera* GetCamera() const { return m_pCamera; }
    ZorRenderer::RenderStep* GetMainStep() const { return m_pMainStep.get(); }

protected:
    uint8_t m_bUpdateAnimations = 0;
    char m_szName[kNameLength] = {};
    uint32_t m_uNameKey = 0;
    CCamera* m_pCamera;
    std::unique_ptr<ZorRenderer::RenderStep> m_pMainStep;
    uint8_t m_bEnabled = 1;
};
} // namespace Gnar::Gfx
