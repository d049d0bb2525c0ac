// Device and frame works.
#include "ZorRenderer/DeviceWorker.h"

#include "Platform/Gpu/GpuWindow.h"
#include "Platform/Window/PumpHook.h"

namespace ZorRenderer
{
namespace
{
constexpr uint32_t kLossWaitMs = 100;

void NotifyLost()
{
    if (RenderThread* thread = RenderThread::GetInstance())
        thread->NotifyBucketsLostDevice();
}

void NotifyReset()
{
    if (RenderThread* thread = RenderThread::GetInstance())
        thread->NotifyBucketsResetDevice();
}
} // namespace

bool InitRendererWorker::DoWork(Renderer& renderer)
{
    // The renderer's own window is pumped by this thread; the game window has its own thread.
    if (renderer.Init(m_desc) && renderer.OwnsWindow())
        Platform::SetWindowPumpHook(&Platform::Gpu::PumpGpuWindowMessage);
    return true;
}

// Makes at most one recovery attempt and reports the work as done either way, so a device that
// stays lost costs this frame and the next frame's work tries again.
bool BeginSceneWorker::DoWork(Renderer& renderer)
{
    if (renderer.PresentAndBeginScene(m_frameDelta, m_frameTime))
        return true;
    renderer.Sleep(kLossWaitMs);
    if (!renderer.CheckCooperativeLevel())
        return true;
    // Buckets hear of the loss before the reset, and of the reset only after it succeeds. If
    // ResetDevice fails, the next attempt announces the loss again, so a bucket can get several
    // losses before one reset.
    NotifyLost();
    if (!renderer.ResetDevice(0, 0, 2, 2))
        return true;
    NotifyReset();
    // Opens the frame that failed above; a second failure is left to the next frame's work.
    renderer.PresentAndBeginScene(m_frameDelta, m_frameTime);
    return true;
}

bool EndSceneWorker::DoWork(Renderer& renderer)
{
    renderer.EndScene();
    return true;
}

// Unlike BeginSceneWorker, this holds the render thread until a reset succeeds, so works queued
// behind it wait.
bool UpdateDeviceWorker::DoWork(Renderer& renderer)
{
    // A renderer whose device was never created has nothing to reset, and the loop below has no
    // other way out than a successful reset.
    if (!renderer.GetDevice())
        return true;
    for (;;)
    {
        while (!renderer.CheckCooperativeLevel())
            renderer.Sleep(kLossWaitMs);
        // Sent on each pass, since a failed reset goes back to waiting for the device.
        NotifyLost();
        if (renderer.ResetDevice(m_width, m_height, m_windowMode, m_presentMode))
            break;
    }
    NotifyReset();
    return true;
}

bool SetViewportWorker::DoWork(Renderer& renderer)
{
    renderer.SetViewport(m_top, m_left, m_bottom, m_right);
    return true;
}

bool SetScissorTestWorker::DoWork(Renderer& renderer)
{
    renderer.SetScissorTest(m_left, m_top, m_right, m_bottom);
    return true;
}

bool SetCursorWorker::DoWork(Renderer& renderer)
{
    renderer.SetCursor(m_cursor.texture, m_cursor.hotSpotX, m_cursor.hotSpotY, m_cursor.visible,
                       m_cursor.topV, m_cursor.bottomV, m_cursor.leftU, m_cursor.rightU, m_cursor.width,
                       m_cursor.height);
    return true;
}

bool ResetFlagsWorker::DoWork(Renderer& renderer)
{
    renderer.ResetFlags();
    return true;
}
} // namespace ZorRenderer
