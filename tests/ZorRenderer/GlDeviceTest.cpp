// The OpenGL backend under a real X server (Xvfb in CI): the renderer opens its window, or
// draws into the game window, and frames made through the render thread's works are read
// back from the X server.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "RenderTestSupport.h"
#include "Support/WindowCapture.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DeviceWorker.h"
#include "ZorRenderer/Texture.h"

using namespace ZorRenderer;
using namespace RenderTest;

namespace
{
// Four distinct channels, so that any swap of two of them shows.
constexpr uint32_t kClearColour = 0x402060A0u;

size_t CountPixels(const std::vector<uint32_t>& pixels, uint32_t colour)
{
    return size_t(std::count(pixels.begin(), pixels.end(), colour));
}

bool SkipWithoutDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return !display || !*display;
}

// Frames of begin, clear and end (the next begin presents) until the X server shows a window
// content that shown accepts; false after ten seconds (the window maps asynchronously, late
// on a loaded machine).
bool RenderUntil(RenderThread& thread, Renderer& renderer, void* window, std::vector<uint32_t>& pixels,
                 const std::function<bool(const std::vector<uint32_t>&)>& shown)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int frame = 0; std::chrono::steady_clock::now() < deadline; ++frame)
    {
        std::atomic<bool> ran{false};
        thread.AddBeginSceneWork(0.016f, float(frame));
        thread.AddWork(MakeRenderWork([&renderer] { renderer.Clear(kClearColour, 1.0f, true, true); },
                                      RenderWorkerBase::QUEUE_RENDER));
        thread.AddEndSceneWork();
        thread.AddBeginSceneWork(0.016f, float(frame));
        thread.AddWork(MakeRenderWork([&ran] { ran = true; }, RenderWorkerBase::QUEUE_RENDER));
        thread.AddEndSceneWork();
        if (!WaitUntil([&ran] { return ran.load(); }))
            return false;
        if (TestSupport::CaptureWindow(window, pixels, 320, 240) && shown(pixels))
            return true;
    }
    return false;
}

bool AllCleared(const std::vector<uint32_t>& pixels)
{
    return CountPixels(pixels, kClearColour & 0xFFFFFFu) == pixels.size();
}
} // namespace

TEST(GlDeviceTest, ClearedFrameReachesTheWindow)
{
    if (SkipWithoutDisplay())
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
    EXPECT_TRUE(RenderUntil(thread, renderer, window, pixels, &AllCleared))
        << "pixels of the clear colour: " << CountPixels(pixels, kClearColour & 0xFFFFFFu) << " of "
        << pixels.size() << ", first pixel 0x" << std::hex << (pixels.empty() ? 0 : pixels[0]);
    // The same channels in another order are not the colour.
    EXPECT_EQ(CountPixels(pixels, 0xA06020u), 0u);
    EXPECT_EQ(CountPixels(pixels, 0x6020A0u), 0u);
}

TEST(GlDeviceTest, DeviceDrawsIntoTheGameWindowWithTheCursorsTexture)
{
    if (SkipWithoutDisplay())
        GTEST_SKIP() << "no X display to open the OpenGL window on (the test suite runs under xvfb-run)";

    constexpr uint32_t kCursorColour = 0xFF10E030u;
    BufferReference* reference = NewTextureReference(8, 8);
    Texture texture;
    texture.m_pRef = reference;
    Renderer renderer;
    RenderThread thread;
    thread.SetRenderer(&renderer);
    Platform::CRenderWindow::Settings settings;
    settings.width = 320;
    settings.height = 240;
    ASSERT_TRUE(thread.StartWindow(settings));
    void* window = thread.GetWindow().GetHandle();
    ASSERT_NE(window, nullptr);
    RendererInitDesc desc;
    desc.window = window;
    desc.width = 320;
    desc.height = 240;
    thread.SetInitDesc(desc);
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(thread.HasDevice());
    ASSERT_STREQ(renderer.GetGpuSystem()->GetBackendName(), "opengl");
    EXPECT_EQ(renderer.GetWindowHandle(), window);
    EXPECT_FALSE(renderer.OwnsWindow());
    EXPECT_EQ(thread.WaitForWindowHandle(), window);

    std::vector<uint32_t> pixels;
    ASSERT_TRUE(RenderUntil(thread, renderer, window, pixels, &AllCleared))
        << "pixels of the clear colour: " << CountPixels(pixels, kClearColour & 0xFFFFFFu) << " of "
        << pixels.size() << ", first pixel 0x" << std::hex << (pixels.empty() ? 0 : pixels[0]);

    // An 8 × 8 cursor with its hot spot at its corner, the pointer at 100, 100: exactly the
    // 64 pixels from there take the texels.
    RenderThread::CursorSettings cursor;
    cursor.texture = &texture;
    cursor.flag = true;
    const float rectangle[6] = {0.0f, 1.0f, 0.0f, 1.0f, 8.0f, 8.0f};
    std::copy(std::begin(rectangle), std::end(rectangle), cursor.rectangle);
    // The cursor's request makes the texture's OpenGL object; the texels are uploaded after.
    thread.SetCursor(cursor);
    BufferUpdatePtr texels = AllocateBufferUpdate(reference, 64 * 4);
    const std::vector<uint32_t> colours(64, kCursorColour);
    std::memcpy(texels->data, colours.data(), 64 * 4);
    thread.UpdateBuffer(std::move(texels));
    SDL_WarpMouseInWindow(static_cast<SDL_Window*>(window), 100, 100);
    const auto cursorShown = [](const std::vector<uint32_t>& shown)
    {
        for (uint32_t y = 100; y < 108; ++y)
            for (uint32_t x = 100; x < 108; ++x)
                if (shown[size_t(y) * 320 + x] != (kCursorColour & 0xFFFFFFu))
                    return false;
        return CountPixels(shown, kCursorColour & 0xFFFFFFu) == 64 &&
               CountPixels(shown, kClearColour & 0xFFFFFFu) == shown.size() - 64;
    };
    EXPECT_TRUE(RenderUntil(thread, renderer, window, pixels, cursorShown))
        << "pixels of the cursor colour: " << CountPixels(pixels, kCursorColour & 0xFFFFFFu)
        << ", the first at "
        << (std::find(pixels.begin(), pixels.end(), kCursorColour & 0xFFFFFFu) - pixels.begin());

    // The cursor lets the texture go before its reference does.
    thread.SetCursor(RenderThread::CursorSettings());
    std::atomic<bool> released{false};
    thread.AddWork(MakeRenderWork([&] { released = renderer.ReleaseReference(reference) == 0; },
                                  RenderWorkerBase::QUEUE_RELEASE, true));
    EXPECT_TRUE(WaitUntil([&] { return released.load(); }));
}
