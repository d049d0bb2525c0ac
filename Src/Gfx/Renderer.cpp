// The game renderer's start, frames and stop.
#include "Src/Gfx/Renderer.h"

#include <bit>
#include <chrono>
#include <pthread.h>
#include <sched.h>
#include <thread>

#include "Common/Logger.h"
#include "Common/System/ComputerInfo.h"
#include "Platform/Gpu/GpuWindow.h"
#include "ZorRenderer/AnimManager.h"
#include "ZorRenderer/Camera.h"

namespace Gnar::Gfx
{
namespace
{
constexpr char kTitle[] = "Vorlund";

// Pins the calling thread to the processors of the mask.
void PinCallingThread(uint64_t mask)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < 64 && cpu < CPU_SETSIZE; ++cpu)
        if (mask >> cpu & 1)
            CPU_SET(cpu, &set);
    pthread_setaffinity_np(pthread_self(), sizeof(set), &set);
}
} // namespace

ZorRenderer::RendererInitDesc CRenderer::MakeStartRecord(int width, int height, bool fullScreen,
                                                         bool verticalSync)
{
    ZorRenderer::RendererInitDesc desc;
    desc.fullScreen = fullScreen ? 1 : 0;
    desc.windowStyle = kWindowStyle;
    desc.width = uint16_t(width);
    desc.height = uint16_t(height);
    desc.allowProfilingAdapter = 1;
    desc.verticalSync = verticalSync ? 1 : 0;
    for (size_t i = 0; i + 1 < sizeof(kTitle); ++i)
        desc.title[i] = char16_t(kTitle[i]);
    return desc;
}

CRenderer::SThreadMasks CRenderer::ComputeThreadMasks(const Common::ProcessorTopology& topology)
{
    SThreadMasks masks;
    bool hyperThreading = false;
    for (int i = 0; i < topology.coreMasks.Count(); ++i)
        hyperThreading |= std::popcount(topology.coreMasks.GetAt(i)) > 1;
    if (!hyperThreading || topology.cores != 2 || topology.coreMasks.Count() != 2)
        return masks;
    masks.main = masks.loading = topology.coreMasks.GetAt(0);
    masks.render = masks.process = topology.coreMasks.GetAt(1);
    masks.use = true;
    return masks;
}

const std::vector<ZorRenderer::InputElementDesc>& CRenderer::GetViewDeclarations()
{
    using ZorRenderer::InputElementDesc;
    static const std::vector<InputElementDesc> s_declarations = {
        InputElementDesc::Make("VIEW", 20002, 1),
        InputElementDesc::Make("PROJECTION", 20002, 1),
        InputElementDesc::Make("VIEWINV", 20002, 1),
        InputElementDesc::Make("CAMPOS", 10115, 1),
        InputElementDesc::Make("VIEWPORTOFFSET", 115, 1),
        InputElementDesc::Make("QUADOFFSET", 115, 1),
        InputElementDesc::Make("HIGHCONTRAST", 114, 1),
        InputElementDesc::Make("TIME", 114, 1),
        InputElementDesc::Make("MAXANISOTROPY", 10021, 1),
        InputElementDesc::Make("SCREENSIZE", 115, 1),
        InputElementDesc::Make("WORLDBOUND", 116, 1),
        InputElementDesc::Make("VIEWPORTOFFSETSCALE", 116, 1),
        InputElementDesc::Make("QUADVIEWPORTOFFSETSCALE", 116, 1),
    };
    return s_declarations;
}

const std::vector<ZorRenderer::InputElementDesc>& CRenderer::GetObjectDeclarations()
{
    static const std::vector<ZorRenderer::InputElementDesc> s_declarations = []
    {
        std::vector<ZorRenderer::InputElementDesc> declarations;
        ZorRenderer::Camera::DeclareObjectConstants(declarations);
        return declarations;
    }();
    return s_declarations;
}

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
    ZorRenderer::RendererInitDesc desc = MakeStartRecord(width, height, fullScreen, verticalSync);
    desc.window = window.GetHandle();
    // The dummy window of a headless run shows nothing: the null device stands in.
    desc.nullDevice = window.IsHeadless() ? 1 : 0;
    Common::ProcessorTopology topology;
    if (Common::CComputerInfo::GetProcessorTopology(topology))
    {
        const SThreadMasks masks = ComputeThreadMasks(topology);
        if (masks.use)
        {
            PinCallingThread(masks.main);
            desc.renderThreadAffinity = uint32_t(masks.render);
            desc.processThreadAffinity = uint32_t(masks.process);
            desc.loadingThreadAffinity = uint32_t(masks.loading);
            desc.useAffinity = 1;
        }
    }
    m_initDesc = desc;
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
