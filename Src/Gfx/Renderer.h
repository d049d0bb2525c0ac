// CRenderer: the game renderer over the render thread. So far it starts the render thread (which
// makes the window) and counts the frames it is asked to render; render contexts and the device
// come with the game graphics.
#pragma once

#include <memory>

#include "ZorRenderer/RenderThread.h"

namespace Gnar::Gfx
{
class CRenderer
{
public:
    CRenderer();
    ~CRenderer();
    CRenderer(const CRenderer&) = delete;
    CRenderer& operator=(const CRenderer&) = delete;

    // Starts the render thread with the window; false when it cannot start.
    bool Init(int width, int height, bool fullScreen, bool verticalSync);
    // Builds the ordered render contexts; once the world and the main camera exist.
    void CreateRenderContexts();
    // One frame with the scaled and the raw frame time in milliseconds.
    void Render(float scaledMs, float rawMs);
    // Waits for the render thread to drain and stops it.
    void Shutdown();

    ZorRenderer::RenderThread* GetRenderThread() { return m_pRenderThread.get(); }
    void* GetRenderContext() { return nullptr; }
    int GetRenderedFrames() const { return m_iFrames; }

private:
    std::unique_ptr<ZorRenderer::RenderThread> m_pRenderThread;
    int m_iFrames = 0;
};
} // namespace Gnar::Gfx
