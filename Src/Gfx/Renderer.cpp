// The game renderer's start, frames and stop.
#include "Src/Gfx/Renderer.h"

#include <chrono>
#include <thread>

namespace Gnar::Gfx
{
CRenderer::CRenderer() : m_pRenderThread(std::make_unique<ZorRenderer::RenderThread>()) {}

CRenderer::~CRenderer()
{
    Shutdown();
}

bool CRenderer::Init(int width, int height, bool fullScreen, bool)
{
    Platform::CRenderWindow::Settings settings;
    settings.width = width;
    settings.height = height;
    settings.fullScreen = fullScreen;
    return m_pRenderThread->StartWindow(settings);
}

void CRenderer::CreateRenderContexts() {}

void CRenderer::Render(float, float)
{
    ++m_iFrames;
    // Nothing is presented yet; a short wait stands in for the wait on the display, so the main
    // loop does not spin.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void CRenderer::Shutdown()
{
    m_pRenderThread->StopWindow();
}
} // namespace Gnar::Gfx
