// CRenderWindow: the game's one window, owned by a thread of its own that creates it, pumps
// its SDL events, hands window events to the message queue and raw input to the input window.
// Without a display SDL's dummy driver stands in: the window exists but shows nothing.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "Common/MessageQueue.h"

struct SDL_Window;

namespace Platform
{
class CRenderWindow
{
public:
    struct Settings
    {
        int width = 1280;
        int height = 720;
        bool fullScreen = false;
        std::string title = "Vorlund";
    };

    CRenderWindow() = default;
    ~CRenderWindow();
    CRenderWindow(const CRenderWindow&) = delete;
    CRenderWindow& operator=(const CRenderWindow&) = delete;

    // Starts the window thread and waits until it has made the window; false when SDL or the
    // window cannot start (the thread has ended then) or the thread already runs.
    bool Start(const Settings& settings);
    // Ends the thread, closing the window; nothing when it does not run.
    void Stop();

    // The window handle; null until the thread has made the window. Any thread.
    void* GetHandle() const { return m_pHandle.load(); }
    // The queue that gets every window message from now on; false (the first stays) when one
    // is already set.
    bool SetMessageQueue(Common::IMessageQueue* queue);
    // True while the window has the keyboard focus (and so is the foreground window).
    bool HasFocus() const { return m_bFocus.load(); }
    // The pointer in client coordinates, as last reported to the window.
    void GetCursorPosition(int& x, int& y) const;
    // True when the dummy driver stands in for a display.
    bool IsHeadless() const { return m_bHeadless; }

private:
    void Run(Settings settings);
    bool Open(const Settings& settings);
    void Pump();
    void Close();
    void Deliver(uint32_t message, uintptr_t wParam, intptr_t lParam);

    std::thread m_thread;
    std::atomic<void*> m_pHandle{nullptr};
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bFocus{false};
    std::atomic<int> m_iCursorX{0};
    std::atomic<int> m_iCursorY{0};
    std::mutex m_queueLock;
    Common::IMessageQueue* m_pQueue = nullptr;
    SDL_Window* m_pWindow = nullptr;
    bool m_bHeadless = false;
    // Start's outcome, written by the thread before it signals.
    std::mutex m_startLock;
    std::condition_variable m_started;
    int m_iStartState = 0;
};
} // namespace Platform
