// The OpenGL backend under a real X server (Xvfb in CI): the renderer opens its window, and a
// frame cleared through the render thread's works is read back from the X server.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <string>

#include "RenderTestSupport.h"
#include "ZorRenderer/DeviceWorker.h"

using namespace ZorRenderer;
using namespace RenderTest;

namespace
{
// Four distinct channels, so that any swap of two of them shows.
constexpr uint32_t kClearColour = 0x402060A0u;

// Every pixel of the window as the X server shows it, 0xRRGGBB.
bool CaptureWindow(void* sdlWindow, std::vector<uint32_t>& pixels, uint32_t width, uint32_t height)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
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

size_t CountPixels(const std::vector<uint32_t>& pixels, uint32_t colour)
{
    return size_t(std::count(pixels.begin(), pixels.end(), colour));
}
} // namespace

TEST(GlDeviceTest, ClearedFrameReachesTheWindow)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no X display to open the OpenGL window on (the test suite runs under xvfb-run)";

    Renderer renderer;
    RenderThread thread;
    thread.SetRenderer(&renderer);
    RendererInitDesc desc;
    desc.width = 320;
    desc.height = 240;
    desc.windowStyle = Platform::Gpu::WINDOW_STYLE_CAPTION | Platform::Gpu::WINDOW_STYLE_SYSMENU;
    desc.verticalSync = 0;
    thread.SetInitDesc(desc);
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(thread.HasDevice());
    ASSERT_STREQ(renderer.GetGpuSystem()->GetBackendName(), "opengl");
    void* window = thread.WaitForWindowHandle();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(static_cast<SDL_Window*>(window)), "Vorlund");
    uint32_t width = 0;
    uint32_t height = 0;
    Platform::Gpu::GetGpuWindowSize(window, width, height);
    EXPECT_EQ(width, 320u);
    EXPECT_EQ(height, 240u);

    std::vector<uint32_t> pixels;
    bool cleared = false;
    // Frames until the server shows the cleared frame (the window maps asynchronously).
    for (int frame = 0; frame < 200 && !cleared; ++frame)
    {
        std::atomic<bool> ran{false};
        thread.AddBeginSceneWork(0.016f, float(frame));
        thread.AddWork(MakeRenderWork([&renderer] { renderer.Clear(kClearColour, 1.0f, true, true); },
                                      RenderWorkerBase::QUEUE_RENDER));
        thread.AddEndSceneWork();
        // The next begin presents the cleared frame.
        thread.AddBeginSceneWork(0.016f, float(frame));
        thread.AddWork(MakeRenderWork([&ran] { ran = true; }, RenderWorkerBase::QUEUE_RENDER));
        thread.AddEndSceneWork();
        ASSERT_TRUE(WaitUntil([&ran] { return ran.load(); }));
        ASSERT_TRUE(CaptureWindow(window, pixels, 320, 240));
        cleared = CountPixels(pixels, kClearColour & 0xFFFFFFu) == pixels.size();
    }
    EXPECT_TRUE(cleared) << "pixels of the clear colour: " << CountPixels(pixels, kClearColour & 0xFFFFFFu)
                         << " of " << pixels.size() << ", first pixel 0x" << std::hex
                         << (pixels.empty() ? 0 : pixels[0]);
    // The same channels in another order are not the colour.
    EXPECT_EQ(CountPixels(pixels, 0xA06020u), 0u);
    EXPECT_EQ(CountPixels(pixels, 0x6020A0u), 0u);
}
