// The display modes of the primary display and its current (desktop) size, read from SDL2.
#pragma once

#include <vector>

namespace Platform
{
struct DisplayMode
{
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int refreshRate = 0;
    // The fixed-output setting of the mode (scaling by the display); always 0 here.
    int fixedOutput = 0;
};

struct DisplayInfo
{
    std::vector<DisplayMode> modes;
    // The screen size in pixels; 0 when there is no display.
    int screenWidth = 0;
    int screenHeight = 0;
};

// True when the environment names a display to connect to.
bool HasDisplay();
// Every mode the primary display reports, in SDL's order; empty without a display.
DisplayInfo QueryDisplayModes();
} // namespace Platform
