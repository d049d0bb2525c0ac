// RenderThread: the thread that owns the game window. Here it starts the window thread, answers
// the window handle, hands the window a message queue and takes cursor requests.
#pragma once

#include <cstdint>
#include <mutex>

#include "Common/MessageQueue.h"
#include "Platform/Window/RenderWindow.h"

namespace ZorRenderer
{
class Texture;

class RenderThread
{
public:
    // What a set-cursor request carries to the render thread.
    struct CursorSettings
    {
        Texture* texture = nullptr;
        bool flag = false;
        int32_t first = 0;
        int32_t second = 0;
        float rectangle[6] = {};
    };

    RenderThread() = default;
    ~RenderThread() { Stop(); }
    RenderThread(const RenderThread&) = delete;
    RenderThread& operator=(const RenderThread&) = delete;

    // Starts the thread, which makes the window; false when it cannot.
    bool Start(const Platform::CRenderWindow::Settings& settings);
    void Stop();

    // The window handle, polling every 20 ms until the thread has made the window; null at
    // once when the thread does not run.
    void* WaitForWindowHandle();
    // Hands the queue to the window; a second queue is refused with an assertion.
    void SetMessageQueue(Common::IMessageQueue* queue);
    // Queues the cursor change for the render thread.
    void SetCursor(const CursorSettings& settings);

    Platform::CRenderWindow& GetWindow() { return m_kWindow; }
    // The cursor requests taken so far, and the last one.
    int GetCursorRequestCount() const;
    CursorSettings GetLastCursor() const;

private:
    Platform::CRenderWindow m_kWindow;
    bool m_bRunning = false;
    mutable std::mutex m_cursorLock;
    CursorSettings m_kCursor;
    int m_iCursorRequests = 0;
};
} // namespace ZorRenderer
