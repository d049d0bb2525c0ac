// The renderer's SDL window and its event pump.
#include "Platform/Gpu/GpuWindow.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <cstring>

#include "Common/Logger.h"
#include "Platform/Window/SdlEventTranslator.h"

namespace Platform::Gpu
{
namespace
{
// Opens, places and destroys the SDL window used for OpenGL drawing, and passes its events to one
// installed queue. Creation sets the GL attributes, makes the window, pins the driver, then
// records the window and its thread in atomics. The pump compares its own thread with the recorded
// one, translates a single event and hands the result to the queue along with the recorded window.
// Window handles travel as void pointers, so callers need no SDL types.
std::atomic<Common::IMessageQueue*> s_queue{nullptr};
// The thread that opened the window: SDL's events are pumped on it alone.
std::atomic<SDL_threadID> s_windowThread{0};
std::atomic<SDL_Window*> s_window{nullptr};

// Full screen wins over the pop-up style, so the two flags are never combined: style 0x80000000
// gives a borderless window only when fullScreen is false.
uint32_t WindowFlags(uint32_t style, bool fullScreen)
{
    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (fullScreen)
        flags |= SDL_WINDOW_FULLSCREEN;
    else if (style & WINDOW_STYLE_POPUP)
        flags |= SDL_WINDOW_BORDERLESS;
    return flags;
}

int KeepDriverLoaded(dl_phdr_info* info, size_t, void*)
{
    // RTLD_NOLOAD opens only what is already in memory, so this never loads a driver;
    // RTLD_NODELETE then marks it to stay when SDL drops its own handle.
    if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}
} // namespace

void KeepGlDriverLoaded()
{
    dl_iterate_phdr(&KeepDriverLoaded, nullptr);
    // SDL loads Mesa's EGL vendor library while it makes each OpenGL window after the first,
    // and unloads it at once, stranding what it allocated; loaded once here, it stays. Other
    // drivers have no such library, and nothing is loaded then.
    static void* const eglVendor = dlopen("libEGL_mesa.so.0", RTLD_NOW | RTLD_NODELETE);
    (void)eglVendor;
}

void PrepareGlWindowAttributes()
{
    // SDL reads these attributes when it makes a window or context, so they must be set before
    // SDL_CreateWindow; later changes leave an open window as it is.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

void* CreateGpuWindow(const char* title, uint32_t width, uint32_t height, uint32_t style, bool fullScreen)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        LogFormat("Cannot create window: %s\n", SDL_GetError());
        return nullptr;
    }
    PrepareGlWindowAttributes();
    SDL_Window* window =
        SDL_CreateWindow(title && *title ? title : "Vorlund", SDL_WINDOWPOS_UNDEFINED,
                         SDL_WINDOWPOS_UNDEFINED, int(width), int(height), WindowFlags(style, fullScreen));
    if (!window)
    {
        LogFormat("Cannot create window: %s\n", SDL_GetError());
        return nullptr;
    }
    // Comes after creation because SDL may load the driver only while making the window, and the
    // search finds only loaded objects.
    KeepGlDriverLoaded();
    s_windowThread.store(SDL_ThreadID());
    s_window.store(window);
    SDL_DisableScreenSaver();
    SDL_ShowCursor(SDL_DISABLE);
    if (fullScreen)
        SDL_SetWindowGrab(window, SDL_TRUE);
    return window;
}

void DestroyGpuWindow(void* window)
{
    if (!window)
        return;
    SDL_Window* expected = static_cast<SDL_Window*>(window);
    // Forgets the recorded window only if it is the one being destroyed, so closing an older
    // window leaves a newer one recorded.
    s_window.compare_exchange_strong(expected, nullptr);
    SDL_DestroyWindow(static_cast<SDL_Window*>(window));
}

void PlaceGpuWindow(void* window, uint32_t width, uint32_t height, uint32_t style, bool fullScreen)
{
    auto* sdlWindow = static_cast<SDL_Window*>(window);
    if (!sdlWindow)
        return;
    SDL_SetWindowFullscreen(sdlWindow, fullScreen ? SDL_WINDOW_FULLSCREEN : 0);
    SDL_SetWindowBordered(sdlWindow, (!fullScreen && !(style & WINDOW_STYLE_POPUP)) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowSize(sdlWindow, int(width), int(height));
    if (!fullScreen)
        SDL_SetWindowPosition(sdlWindow, 0, 0);
    SDL_SetWindowGrab(sdlWindow, fullScreen ? SDL_TRUE : SDL_FALSE);
}

void GetGpuWindowSize(void* window, uint32_t& width, uint32_t& height)
{
    int w = 0;
    int h = 0;
    if (window)
        SDL_GetWindowSize(static_cast<SDL_Window*>(window), &w, &h);
    width = uint32_t(w);
    height = uint32_t(h);
}

void GetGpuWindowCursor(void* window, int32_t& x, int32_t& y)
{
    x = 0;
    y = 0;
    // SDL reports the mouse relative to the window with focus, so coordinates taken while another
    // window has it would not belong to this one.
    if (!window || SDL_GetMouseFocus() != static_cast<SDL_Window*>(window))
        return;
    int mouseX = 0;
    int mouseY = 0;
    SDL_GetMouseState(&mouseX, &mouseY);
    x = mouseX;
    y = mouseY;
}

bool InstallMessageQueue(Common::IMessageQueue* queue)
{
    Common::IMessageQueue* expected = nullptr;
    return s_queue.compare_exchange_strong(expected, queue);
}

void UninstallMessageQueue()
{
    s_queue.store(nullptr);
}

void PumpGpuWindowMessage()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO) || s_windowThread.load() != SDL_ThreadID())
        return;
    SDL_Event event;
    // The event is taken off SDL's queue before the message queue is checked, so events arriving
    // with none installed are dropped rather than saved up.
    if (!SDL_PollEvent(&event))
        return;
    Common::IMessageQueue* queue = s_queue.load();
    if (!queue)
        return;
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    const SdlTranslation translation = CSdlEventTranslator::Translate(event, x, y);
    if (translation.hasWindowMessage)
        queue->HandleMessage(s_window.load(), translation.windowMessage.message,
                             translation.windowMessage.wParam, translation.windowMessage.lParam);
}
} // namespace Platform::Gpu
