// The game renderer's start, frames and stop.
#include "Src/Gfx/Renderer.h"

#include <chrono>
#include <thread>

#include "Common/Logger.h"
#include "Platform/Gpu/GpuWindow.h"
#include "ZorRenderer/AnimManager.h"

namespace Gnar::Gfx
{
CRenderer::CRenderer()
    : m_pDevice(std::make_unique<ZorRenderer::Renderer>()),
      m_pRenderThread(std::make_unique<ZorRenderer::RenderThread>())
{
    m_pRenderThread->SetRenderer(m_pDevice.get());
    m_pRenderThread->SetAnimManager(&ZorRenderer::CAnimManager::GetInstance());
}

CRenderer::~CRenderer()
{
    Shutdown();
}

bool CRenderer::Init(int width, int height, bool fullScreen, bool verticalSync)
{
    Platform::CRenderWindow::Settings settings;
    settings.width = width;
    settings.height = height;
    settings.fullScreen = fullScreen;
    if (!m_pRenderThread->StartWindow(settings))
        return false;
    const Platform::CRenderWindow& window = m_pRenderThread->GetWindow();
    ZorRenderer::RendererInitDesc desc;
    desc.window = window.GetHandle();
    desc.windowStyle = Platform::Gpu::WINDOW_STYLE_CAPTION | Platform::Gpu::WINDOW_STYLE_SYSMENU;
    desc.width = uint16_t(width);
    desc.height = uint16_t(height);
    desc.fullScreen = fullScreen ? 1 : 0;
    desc.verticalSync = verticalSync ? 1 : 0;
    // The dummy window of a headless run shows nothing: the null device stands in.
    desc.nullDevice = window.IsHeadless() ? 1 : 0;
    m_pRenderThread->SetInitDesc(desc);
    m_bThreadStarted = m_pRenderThread->Start();
    if (m_bThreadStarted && m_pRenderThread->HasDevice())
        return true;
    LogMessage(LOG_POS, "The render device cannot start");
    return false;
}

void CRenderer::CreateRenderContexts() {}

void CRenderer::Render(float scaledMs, float rawMs)
{
    ++m_iFrames;
    m_fTime += scaledMs / 1000.0f;
    if (m_bThreadStarted && m_pRenderThread->HasDevice())
    {
        m_pRenderThread->AddBeginSceneWork(rawMs / 1000.0f, m_fTime);
        m_pRenderThread->AddEndSceneWork();
    }
    // The null device presents at once; a short wait stands in for the wait on the display,
    // so the main loop does not spin.
    if (!m_pDevice->GetWindowHandle())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void CRenderer::Shutdown()
{
    if (m_bThreadStarted)
    {
        m_pRenderThread->Release();
        while (m_pRenderThread->IsRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        m_bThreadStarted = false;
        // No thread loads or samples any more: every skeleton set goes.
        ZorRenderer::CAnimManager::GetInstance().ReleaseAll();
    }
    m_pRenderThread->StopWindow();
}
} // namespace Gnar::Gfx
