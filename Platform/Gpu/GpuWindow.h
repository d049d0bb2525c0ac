// The SDL window the OpenGL device draws into, with the window settings the renderer asks
// for (borderless pop-up, full screen, cursor confinement, no screen saver, no system
// cursor), and the pump that hands its events to the installed message queue.
#pragma once

#include <cstdint>

#include "Common/MessageQueue.h"

namespace Platform::Gpu
{
// The window styles the renderer creates its window with.
enum WindowStyle : uint32_t
{
    WINDOW_STYLE_POPUP = 0x80000000u,
    WINDOW_STYLE_CAPTION = 0x00C00000u,
    WINDOW_STYLE_SYSMENU = 0x00080000u,
};

// Asks SDL for the OpenGL 3.3 core, double-buffered, 24-bit depth and 8-bit stencil
// surfaces of the windows made from now on (SDL_WINDOW_OPENGL), here and for the game window.
void PrepareGlWindowAttributes();
// Keeps the OpenGL driver loaded for the rest of the program once an OpenGL window or context
// has loaded it. Unloading it (SDL does when its video stops, and between windows) strands the
// records it keeps of the windows and threads that used it, with no code left to free them, and
// reloads it for the next window.
void KeepGlDriverLoaded();
// Opens a window for OpenGL drawing; null (logged) when SDL cannot. An empty title gives
// "Vorlund". Starts SDL's video when needed.
void* CreateGpuWindow(const char* title, uint32_t width, uint32_t height, uint32_t style, bool fullScreen);
void DestroyGpuWindow(void* window);
// Places the window: full screen and confined cursor, or windowed at 0, 0.
void PlaceGpuWindow(void* window, uint32_t width, uint32_t height, uint32_t style, bool fullScreen);
void GetGpuWindowSize(void* window, uint32_t& width, uint32_t& height);
// The mouse position in the window's client area; 0, 0 without a window.
void GetGpuWindowCursor(void* window, int32_t& x, int32_t& y);

// The queue events go to; returns false (and keeps the first) when one is installed already.
bool InstallMessageQueue(Common::IMessageQueue* queue);
void UninstallMessageQueue();
// Takes one pending window event and hands the window message it makes to the queue; the window pump hook.
// Only the thread that opened the window pumps; on any other it does nothing.
void PumpGpuWindowMessage();
} // namespace Platform::Gpu
