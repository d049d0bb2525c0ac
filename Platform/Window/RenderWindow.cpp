// The window thread: SDL start-up (dummy driver without a display), the window, the event pump.
#include "Platform/Window/RenderWindow.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <thread>

#include "Common/Logger.h"
#include "Platform/Gpu/GpuWindow.h"
#include "Platform/Window/DisplayModes.h"
#include "Platform/Window/MessageWindow.h"
#include "Platform/Window/SdlEventTranslator.h"

namespace Platform
{
namespace
{
constexpr int kStartPending = 0;
constexpr int kStartDone = 1;
constexpr int kStartFailed = 2;
// The pump polls and naps rather than blocking in SDL's event wait: while that wait runs, an
// event queued by another thread wakes it through the window, and at shut-down that wake-up can
// reach the window just destroyed, an X error that ends the program.
constexpr std::chrono::milliseconds kPumpIdle{2};
} // namespace

CRenderWindow::~CRenderWindow()
{
    Stop();
}

bool CRenderWindow::Start(const Settings& settings)
{
    if (m_thread.joinable())
        return false;
    m_bStop = false;
    m_iStartState = kStartPending;
    m_thread = std::thread(&CRenderWindow::Run, this, settings);
    std::unique_lock<std::mutex> lock(m_startLock);
    m_started.wait(lock, [this] { return m_iStartState != kStartPending; });
    if (m_iStartState == kStartDone)
        return true;
    lock.unlock();
    m_thread.join();
    return false;
}

void CRenderWindow::Stop()
{
    if (!m_thread.joinable())
        return;
    m_bStop = true;
    m_thread.join();
}

bool CRenderWindow::SetMessageQueue(Common::IMessageQueue* queue)
{
    std::lock_guard<std::mutex> guard(m_queueLock);
    if (m_pQueue)
        return false;
    m_pQueue = queue;
    return true;
}

void CRenderWindow::GetCursorPosition(int& x, int& y) const
{
    x = m_iCursorX.load();
    y = m_iCursorY.load();
}

void CRenderWindow::Run(Settings settings)
{
    const bool opened = Open(settings);
    {
        std::lock_guard<std::mutex> guard(m_startLock);
        m_iStartState = opened ? kStartDone : kStartFailed;
    }
    m_started.notify_all();
    if (!opened)
    {
        SDL_TLSCleanup();
        return;
    }
    while (!m_bStop)
        Pump();
    Close();
}

bool CRenderWindow::Open(const Settings& settings)
{
    m_bHeadless = !HasDisplay();
    if (m_bHeadless)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        LogMessage(LOG_POS, "SDL video start-up failed: %s", SDL_GetError());
        return false;
    }
    Uint32 flags = m_bHeadless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (settings.fullScreen && !m_bHeadless)
        flags |= SDL_WINDOW_FULLSCREEN;
    // With a display the renderer's OpenGL device draws into this window.
    if (!m_bHeadless)
    {
        Gpu::PrepareGlWindowAttributes();
        flags |= SDL_WINDOW_OPENGL;
    }
    m_pWindow = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 settings.width, settings.height, flags);
    if (!m_pWindow && (flags & SDL_WINDOW_OPENGL))
    {
        LogMessage(LOG_POS, "The window cannot take OpenGL (%s); it opens without", SDL_GetError());
        flags &= ~Uint32(SDL_WINDOW_OPENGL);
        m_pWindow = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     settings.width, settings.height, flags);
    }
    if (m_pWindow && (flags & SDL_WINDOW_OPENGL))
        Gpu::KeepGlDriverLoaded();
    if (!m_pWindow)
    {
        LogMessage(LOG_POS, "Window creation failed: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_StartTextInput();
    m_pHandle = m_pWindow;
    return true;
}

void CRenderWindow::Close()
{
    m_pHandle = nullptr;
    m_bFocus = false;
    SDL_StopTextInput();
    SDL_DestroyWindow(m_pWindow);
    m_pWindow = nullptr;
    // SDL counts the starts of its video: the render device's graphics system holds one of its
    // own, so SDL goes only when no part of the program uses it any more.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
    // SDL keeps per-thread records for threads it did not start; this thread ends now.
    SDL_TLSCleanup();
}

void CRenderWindow::Deliver(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    std::lock_guard<std::mutex> guard(m_queueLock);
    if (m_pQueue)
        m_pQueue->HandleMessage(m_pHandle.load(), message, wParam, lParam);
}

void CRenderWindow::Pump()
{
    SDL_Event event;
    if (!SDL_PollEvent(&event))
    {
        std::this_thread::sleep_for(kPumpIdle);
        return;
    }
    do
    {
        const SdlTranslation translation = CSdlEventTranslator::Translate(event, m_iCursorX, m_iCursorY);
        if (translation.hasRaw && translation.raw.type == RawInput::kMouse)
        {
            m_iCursorX = translation.raw.mouse.cursorX;
            m_iCursorY = translation.raw.mouse.cursorY;
        }
        if (translation.hasWindowMessage)
        {
            const WindowMessage& message = translation.windowMessage;
            if (message.message == kWmActivate)
                m_bFocus = LowWord(static_cast<intptr_t>(message.wParam)) != kWaInactive;
            Deliver(message.message, message.wParam, message.lParam);
        }
        // Raw reports reach the input window only while the window has the focus, as raw input
        // reaches the foreground application only.
        if (translation.hasRaw && m_bFocus)
            CMessageWindow::PostRawInput(translation.raw);
        if (translation.hasText && m_bFocus)
            CMessageWindow::PostKeyboardText(translation.textUnit);
    } while (SDL_PollEvent(&event));
}
} // namespace Platform
