// Reading a game window back from the X server (Xvfb in CI): what the player would see, after
// the device presented it.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <vector>

namespace TestSupport
{
// Every pixel of the window's top-left width × height, 0xRRGGBB, row by row from the top;
// false when the window is not an X11 one or cannot be read. The window is raised above the
// others first: callers capture again after the next frame when the picture is not yet right.
inline bool CaptureWindow(void* sdlWindow, std::vector<uint32_t>& pixels, uint32_t width, uint32_t height)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // Tests running side by side share the X server: the window goes on top first, so that
    // the next frame presented shows in it and not under another test's window.
    XRaiseWindow(display, info.info.x11.window);
    XSync(display, False);
    XImage* image = XGetImage(display, info.info.x11.window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image)
    {
        XCloseDisplay(display);
        return false;
    }
    pixels.resize(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            pixels[size_t(y) * width + x] = uint32_t(XGetPixel(image, int(x), int(y))) & 0xFFFFFFu;
    XDestroyImage(image);
    XCloseDisplay(display);
    return true;
}
} // namespace TestSupport

// Xlib's short macros would clash with the engine's own names.
#undef Bool
#undef None
#undef Status
#undef Success
#undef Always
