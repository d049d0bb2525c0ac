// CRenderer: the game renderer over the render thread. It opens the game window, starts the
// render thread with the device drawing into that window (the null device when there is no
// display) and opens and presents a frame each time it is asked to render; render contexts
// come with the game graphics.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/InputLayout.h"
#include "ZorRenderer/RenderThread.h"

namespace Common
{
struct ProcessorTopology;
}

namespace Gnar::Gfx
{
class CRenderer
{
public:
    // The caption and system-menu styles, 0x00C80000.
    static constexpr uint32_t kWindowStyle =
        Platform::Gpu::WINDOW_STYLE_CAPTION | Platform::Gpu::WINDOW_STYLE_SYSMENU;
    static constexpr int kViewDeclarationCount = 13;
    static constexpr int kObjectDeclarationCount = 2;

    // The processor masks of the threads: applied only when use is set.
    struct SThreadMasks
    {
        uint64_t main = 0;
        uint64_t render = 0;
        uint64_t process = 0;
        uint64_t loading = 0;
        bool use = false;
    };

    // The start record of the device layer: the size, mode and presentation asked for, the
    // caption and system-menu style, the adapter search flag and the title "Vorlund"; every
    // other field zero.
    static ZorRenderer::RendererInitDesc MakeStartRecord(int width, int height, bool fullScreen,
                                                         bool verticalSync);
    // Only on two cores with hyper-threading (a core of more than one logical processor): the
    // main and loading threads on the first core, the render and process threads on the second.
    static SThreadMasks ComputeThreadMasks(const Common::ProcessorTopology& topology);
    // The shader globals every draw can read: the view's thirteen, in order, and the node's two.
    static const std::vector<ZorRenderer::InputElementDesc>& GetViewDeclarations();
    static const std::vector<ZorRenderer::InputElementDesc>& GetObjectDeclarations();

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
    // The current size: the start record's (0 before Init).
    uint16_t GetWidth() const { return m_initDesc.width; }
    uint16_t GetHeight() const { return m_initDesc.height; }

private:
    // Declared first: the render thread uses it until the thread has ended.
    std::unique_ptr<ZorRenderer::Renderer> m_pDevice;
    std::unique_ptr<ZorRenderer::RenderThread> m_pRenderThread;
    ZorRenderer::RendererInitDesc m_initDesc;
    bool m_bThreadStarted = false;
    float m_fTime = 0.0f;
    int m_iFrames = 0;
};
} // namespace Gnar::Gfx
