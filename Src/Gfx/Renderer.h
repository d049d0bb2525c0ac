// CRenderer: the game renderer over the render thread. It opens the game window, starts the
// render thread with the device drawing into that window (the null device when there is no
// display) and opens and presents a frame each time it is asked to render; render contexts
// come with the game graphics.
#pragma once

#include <memory>

#include "ZorRenderer/DX9/DX9Renderer.h"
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

    // Opens the window and starts the render thread with its device; false (logged) when the
    // window or the device cannot start.
    bool Init(int width, int height, bool fullScreen, bool verticalSync);
    // Builds the ordered render contexts; once the world and the main camera exist.
    void CreateRenderContexts();
    // One frame with the scaled and the raw frame time in milliseconds.
    void Render(float scaledMs, float rawMs);
    // Releases the device, waits for the render thread to end and closes the window.
    void Shutdown();

    ZorRenderer::RenderThread* GetRenderThread() { return m_pRenderThread.get(); }
    ZorRenderer::Renderer* GetDevice() { return m_pDevice.get(); }
    void* GetRenderContext() { return nullptr; }
    int GetRenderedFrames() const { return m_iFrames; }

private:
    // Declared first: the render thread uses it until the thread has ended.
    std::unique_ptr<ZorRenderer::Renderer> m_pDevice;
    std::unique_ptr<ZorRenderer::RenderThread> m_pRenderThread;
    bool m_bThreadStarted = false;
    float m_fTime = 0.0f;
    int m_iFrames = 0;
};
} // namespace Gnar::Gfx
