// The OpenGL graphics system: SDL's display modes and the device of a window.
#include "Platform/Gpu/GlGpu.h"

#include <SDL.h>

#include "Common/Logger.h"
#include "Platform/Gpu/GlGpuDevice.h"

namespace Platform::Gpu
{
// Presents SDL's displays as graphics adapters, lists and sets their modes, and creates the OpenGL
// device for a window. The constructor starts SDL's video subsystem and records the outcome in
// m_ready; mode changes, device creation and the release in the destructor all depend on it.
GlGpuSystem::GlGpuSystem()
{
    m_ready = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!m_ready)
        LogFormat("OpenGL system cannot start: %s\n", SDL_GetError());
}

GlGpuSystem::~GlGpuSystem()
{
    // SDL counts the starts of a subsystem, so only a start that succeeded may be paired with a
    // quit.
    if (!m_ready)
        return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last subsystem gone, SDL frees what it keeps for the whole program. Otherwise (the
    // game window still open on its own thread) only what SDL keeps for this thread goes: the
    // render thread ends after the system.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
    else
        SDL_TLSCleanup();
}

uint32_t GlGpuSystem::GetAdapterCount() const
{
    const int displays = SDL_GetNumVideoDisplays();
    // SDL reports a failure as a negative count, which would turn into a huge number if converted
    // directly.
    return displays > 0 ? uint32_t(displays) : 0;
}

std::string GlGpuSystem::GetAdapterDescription(uint32_t adapter) const
{
    const char* name = SDL_GetDisplayName(int(adapter));
    return name ? name : "";
}

std::vector<DisplayMode> GlGpuSystem::EnumAdapterModes(uint32_t adapter, uint32_t format) const
{
    std::vector<DisplayMode> modes;
    // Modes are offered under this one format; a request for another gets an empty list.
    if (format != FORMAT_X8R8G8B8)
        return modes;
    const int count = SDL_GetNumDisplayModes(int(adapter));
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode mode;
        // Modes under 24 bits per pixel, such as 16-bit ones, are dropped. The rest carry the
        // requested format, not SDL's own.
        if (SDL_GetDisplayMode(int(adapter), i, &mode) == 0 && SDL_BITSPERPIXEL(mode.format) >= 24)
            modes.push_back(
                DisplayMode{uint32_t(mode.w), uint32_t(mode.h), uint32_t(mode.refresh_rate), format});
    }
    return modes;
}

DisplayMode GlGpuSystem::GetAdapterDisplayMode(uint32_t adapter) const
{
    SDL_DisplayMode mode;
    // A failure shows as a size of zero, with the format still set.
    if (SDL_GetDesktopDisplayMode(int(adapter), &mode) != 0)
        return DisplayMode{0, 0, 0, FORMAT_X8R8G8B8};
    return DisplayMode{uint32_t(mode.w), uint32_t(mode.h), uint32_t(mode.refresh_rate), FORMAT_X8R8G8B8};
}

bool GlGpuSystem::HasHardwareTransformAndLight(uint32_t, DeviceType) const
{
    return true;
}

bool GlGpuSystem::CheckDeviceFormat(uint32_t, DeviceType, uint32_t, FormatUsage, uint32_t format) const
{
    // OpenGL 3.3 has depth-stencil textures and framebuffers without colour.
    return format != FORMAT_UNKNOWN;
}

bool GlGpuSystem::ChangeDisplayMode(uint32_t adapter, void* window, const DisplayMode& mode, bool testOnly)
{
    if (!m_ready)
        return false;
    SDL_DisplayMode wanted{};
    wanted.w = int(mode.width);
    wanted.h = int(mode.height);
    wanted.refresh_rate = int(mode.refreshRate);
    SDL_DisplayMode closest{};
    // SDL may answer with a larger mode: with 1024x768 as the nearest fit, a wish for 1000x700 is
    // refused here. The refresh rate is not compared, so it can differ from the wish.
    if (!SDL_GetClosestDisplayMode(int(adapter), &wanted, &closest) || closest.w != wanted.w ||
        closest.h != wanted.h)
        return false;
    if (testOnly)
        return true;
    auto* sdlWindow = static_cast<SDL_Window*>(window);
    // The mode belongs to the display the window is on, so a window on another display is refused.
    if (!sdlWindow || SDL_GetWindowDisplayIndex(sdlWindow) != int(adapter))
        return false;
    // The mode is set first because going fullscreen is what applies it.
    return SDL_SetWindowDisplayMode(sdlWindow, &closest) == 0 &&
           SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN) == 0;
}

std::unique_ptr<IGpuDevice> GlGpuSystem::CreateDevice(uint32_t, DeviceType type, void* window, uint32_t,
                                                      PresentParameters& parameters)
{
    if (!m_ready || !window || type == DeviceType::NullReference)
        return nullptr;
    auto device = std::make_unique<GlGpuDevice>(window, parameters);
    // The constructor cannot return a failure, so the device is asked afterwards; one that is not
    // ready is destroyed on return.
    if (!device->IsReady())
        return nullptr;
    return device;
}
} // namespace Platform::Gpu
