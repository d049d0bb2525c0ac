// The render thread's window, message queue and cursor requests.
#include "ZorRenderer/RenderThread.h"

#include <chrono>
#include <thread>

#include "Common/Assert.h"

namespace ZorRenderer
{
bool RenderThread::Start(const Platform::CRenderWindow::Settings& settings)
{
    m_bRunning = m_kWindow.Start(settings);
    return m_bRunning;
}

void RenderThread::Stop()
{
    m_kWindow.Stop();
    m_bRunning = false;
}

void* RenderThread::WaitForWindowHandle()
{
    while (m_bRunning)
    {
        if (void* handle = m_kWindow.GetHandle())
            return handle;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return nullptr;
}

void RenderThread::SetMessageQueue(Common::IMessageQueue* queue)
{
    if (!m_kWindow.SetMessageQueue(queue))
        Common::EngineAssert(LOG_POS, "Message Queue shouldn't be redefined : risk of deadlock");
}

void RenderThread::SetCursor(const CursorSettings& settings)
{
    std::lock_guard<std::mutex> guard(m_cursorLock);
    m_kCursor = settings;
    ++m_iCursorRequests;
}

int RenderThread::GetCursorRequestCount() const
{
    std::lock_guard<std::mutex> guard(m_cursorLock);
    return m_iCursorRequests;
}

RenderThread::CursorSettings RenderThread::GetLastCursor() const
{
    std::lock_guard<std::mutex> guard(m_cursorLock);
    return m_kCursor;
}
} // namespace ZorRenderer
