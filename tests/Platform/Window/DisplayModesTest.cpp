// Display modes without a display: nothing is listed and SDL's video is never started.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "Platform/Window/DisplayModes.h"

TEST(DisplayModes, NoDisplayListsNothing)
{
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    EXPECT_FALSE(Platform::HasDisplay());
    const Platform::DisplayInfo info = Platform::QueryDisplayModes();
    EXPECT_TRUE(info.modes.empty());
    EXPECT_EQ(info.screenWidth, 0);
    EXPECT_EQ(info.screenHeight, 0);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);

    ::setenv("WAYLAND_DISPLAY", "wayland-9", 1);
    EXPECT_TRUE(Platform::HasDisplay());
    ::unsetenv("WAYLAND_DISPLAY");
}
