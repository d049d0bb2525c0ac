// The display modes of the primary display, read from SDL2.
#include "Platform/Window/DisplayModes.h"

#include <SDL.h>

#include <cstdlib>

namespace Platform
{
namespace
{
bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

DisplayMode FromSdl(const SDL_DisplayMode& mode)
{
    DisplayMode result;
    result.width = mode.w;
    result.height = mode.h;
    // Padded formats count their whole pixel, as the 32-bit desktop modes did.
    result.bitsPerPixel = int(SDL_BYTESPERPIXEL(mode.format)) * 8;
    result.refreshRate = mode.refresh_rate;
    return result;
}
} // namespace

bool HasDisplay()
{
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

DisplayInfo QueryDisplayModes()
{
    DisplayInfo info;
    if (!HasDisplay() || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return info;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0)
            info.modes.push_back(FromSdl(mode));
    }
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0)
    {
        info.screenWidth = desktop.w;
        info.screenHeight = desktop.h;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return info;
}
} // namespace Platform
