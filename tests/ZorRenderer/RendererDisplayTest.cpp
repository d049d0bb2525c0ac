// The renderer's display-mode switch for full screen, the cursor texture's device object and
// the debug interface, on the null backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "Support/LogCapture.h"
#include "ZorRenderer/Texture.h"

using namespace ZorRenderer;
using namespace Platform::Gpu;
using namespace RenderTest;

namespace
{
// Picks the mode-change lines out of the trace in the order they were made. Searching backwards
// from position 0 can only match at the start, so rfind serves as a starts-with test.
std::vector<std::string> ModeChanges(const NullGpuSettings& settings)
{
    std::vector<std::string> changes;
    for (const std::string& line : settings.GetTrace())
        if (line.rfind("ChangeDisplaySettings", 0) == 0)
            changes.push_back(line);
    return changes;
}

RendererInitDesc Desc(uint16_t width, uint16_t height, bool fullScreen)
{
    RendererInitDesc desc;
    desc.width = width;
    desc.height = height;
    desc.fullScreen = fullScreen ? 1 : 0;
    return desc;
}
} // namespace

TEST(RendererDisplayTest, FullScreenSwitchesToItsModeWhenTheTestPasses)
{
    struct Case
    {
        const char* name;
        uint16_t width, height;
        bool fullScreen;
        uint32_t adapters;
        bool acceptTest, acceptSwitch;
        // The complete list of expected calls, in order; an empty list means that the display must
        // not be touched, not even by a test call.
        std::vector<std::string> changes;
        bool logged;
        uint32_t desktopWidthAfter;
    };
    // A trace line names the adapter, the size and whether the call only tests the mode or
    // switches to it. Each switch is preceded by its own test.
    const std::string test = "ChangeDisplaySettings 0 1280x720 test";
    const std::string full = "ChangeDisplaySettings 0 1280x720 fullscreen";
    // The desktop starts at 1920x1080, a ratio of about 1.78. 1280x720 has the same ratio and is
    // switched to; 1280x1024 is 1.25 and gets no call. 1600x900 has the right shape but is not
    // listed. With two adapters the first is tested and switched before the second is tried.
    const std::vector<Case> cases = {
        {"listed mode of the desktop's shape", 1280, 720, true, 1, true, true, {test, full}, false, 1280},
        {"every adapter",
         1280,
         720,
         true,
         2,
         true,
         true,
         {test, full, "ChangeDisplaySettings 1 1280x720 test", "ChangeDisplaySettings 1 1280x720 fullscreen"},
         false,
         1280},
        {"test refused: no switch, no report", 1280, 720, true, 1, false, true, {test}, false, 1920},
        {"switch refused", 1280, 720, true, 1, true, false, {test, full}, true, 1920},
        {"another shape than the desktop", 1280, 1024, true, 1, true, true, {}, false, 1920},
        {"the desktop's own size", 1920, 1080, true, 1, true, true, {}, false, 1920},
        {"a size the adapter does not list", 1600, 900, true, 1, true, true, {}, false, 1920},
        {"windowed", 1280, 720, false, 1, true, true, {}, false, 1920},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Common::CLogCapture log;
        // Each case needs a fresh renderer and null system, because a successful switch changes
        // the desktop size that the next case would be judged against.
        Renderer renderer;
        auto settings = UseNullSystem(renderer);
        settings->adapterCount = c.adapters;
        settings->acceptModeTest = c.acceptTest;
        settings->acceptModeSwitch = c.acceptSwitch;
        ASSERT_TRUE(renderer.Init(Desc(c.width, c.height, c.fullScreen)));
        EXPECT_EQ(ModeChanges(*settings), c.changes);
        // Only a refused switch is logged. A refused test ends the attempt quietly, and in both
        // cases the desktop keeps its width of 1920.
        EXPECT_EQ(log.Contains("Could not change display settings"), c.logged);
        EXPECT_EQ(settings->desktop.width, c.desktopWidthAfter);
    }
}

TEST(RendererDisplayTest, ResetWithANewPresentModeForcesTheSwitchAtTheDesktopSize)
{
    Renderer renderer;
    auto settings = UseNullSystem(renderer);
    // Full screen at the desktop's own size switches nothing, so the trace is still empty and
    // later mode lines can only come from a reset.
    ASSERT_TRUE(renderer.Init(Desc(1920, 1080, true)));
    EXPECT_TRUE(ModeChanges(*settings).empty());
    ASSERT_TRUE(renderer.ResetDevice(0, 0, 2, 2));
    EXPECT_TRUE(ModeChanges(*settings).empty());
    // This differs from the reset above only in the last argument, and it makes the test and the
    // switch happen although the size is still the desktop's 1920x1080. The zero width and height
    // leave the size as it was.
    ASSERT_TRUE(renderer.ResetDevice(0, 0, 2, 0));
    EXPECT_EQ(ModeChanges(*settings),
              (std::vector<std::string>{"ChangeDisplaySettings 0 1920x1080 test",
                                        "ChangeDisplaySettings 0 1920x1080 fullscreen"}));
}

TEST(RendererDisplayTest, CursorMakesItsTexturesDeviceObjectAndDrawsWithIt)
{
    Renderer renderer;
    auto settings = UseNullSystem(renderer);
    ASSERT_TRUE(renderer.Init(Desc(320, 240, false)));
    // The unique pointer owns the reference; the texture below only points at it.
    std::unique_ptr<BufferReference> owned(NewTextureReference(2, 3));
    BufferReference& reference = *owned;
    Texture texture;
    texture.m_pRef = &reference;
    settings->ClearTrace();
    ASSERT_TRUE(renderer.SetCursor(&texture, 0, 0, true, 0.0f, 1.0f, 0.0f, 1.0f, 2.0f, 3.0f));
    ASSERT_NE(reference.m_deviceTexture, 0u);
    // The handle stored in the reference must be the one the device handed out, hence the id in
    // the expected text.
    EXPECT_EQ(
        settings->CountTraced("CreateTexture " + std::to_string(reference.m_deviceTexture) + " kind=0 2x3x"),
        1u);
    // A second request finds the device object made.
    ASSERT_TRUE(renderer.SetCursor(&texture, 0, 0, true, 0.0f, 1.0f, 0.0f, 1.0f, 2.0f, 3.0f));
    EXPECT_EQ(settings->CountTraced("CreateTexture"), 1u);

    // A 2D texture without a layout makes no device object: the call fails and the cursor
    // keeps the texture, hot spot and size it had; only the visible flag is taken.
    BufferReference unmade;
    unmade.m_flags = BBF_RESOURCE_TEXTURE | BBF_RESOURCE_2D;
    Texture broken;
    broken.m_pRef = &unmade;
    Common::CLogCapture log;
    // Hot spot, coordinates and size all differ from the first call, so any value taken over by
    // the failed call would show in the vertices checked below.
    EXPECT_FALSE(renderer.SetCursor(&broken, 9, 9, true, 0.5f, 0.5f, 0.5f, 0.5f, 64.0f, 64.0f));
    EXPECT_TRUE(log.Contains("Input layout has to be created first"));
    settings->ClearTrace();
    renderer.PresentAndBeginScene(0.016f, 0.0f);
    renderer.EndScene();
    const std::vector<std::string> trace = settings->GetTrace();
    // The draw must directly follow the binding of the first texture. With hot spot 0 and width 2
    // the corners lie at 0 - 0.5 = -0.5 and -0.5 + 2 = 1.5; the failed call's hot spot of 9 would
    // have given -9.5.
    const auto bound =
        std::find(trace.begin(), trace.end(), "SetTexture 0 " + std::to_string(reference.m_deviceTexture));
    ASSERT_NE(bound, trace.end());
    ASSERT_NE(bound + 1, trace.end());
    EXPECT_EQ(bound[1].rfind("DrawPrimitiveUP TRIANGLELIST 2 (-0.5 -0.5 0 0) (1.5 -0.5 1 0)", 0), 0u)
        << bound[1];

    // The call fails again because of the texture, yet the cursor is hidden: a false return does
    // not mean that nothing changed.
    EXPECT_FALSE(renderer.SetCursor(&broken, 0, 0, false, 0.0f, 1.0f, 0.0f, 1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(renderer.IsCursorVisible());

    // A texture without a reference draws the cursor plain, with no texture bound.
    Texture plain;
    ASSERT_TRUE(renderer.SetCursor(&plain, 0, 0, true, 0.0f, 1.0f, 0.0f, 1.0f, 2.0f, 3.0f));
    settings->ClearTrace();
    renderer.PresentAndBeginScene(0.016f, 0.0f);
    renderer.EndScene();
    EXPECT_TRUE(settings->Traced("SetTexture 0 0"));
    EXPECT_TRUE(settings->Traced("DrawPrimitiveUP TRIANGLELIST 2 (-0.5 -0.5 0 0)"));
    // The device object goes while the device still exists. The reference itself is freed later by
    // its unique pointer.
    renderer.ReleaseDeviceBuffer(&reference);
    renderer.Release();
}

TEST(RendererDisplayTest, DebugInterfaceLivesFromInitToRelease)
{
    Renderer renderer;
    UseNullSystem(renderer);
    // The debug interface is null both before Init and after Release, so a caller has to check it
    // at either end of the renderer's life.
    EXPECT_EQ(renderer.GetDebug(), nullptr);
    ASSERT_TRUE(renderer.Init(NullDeviceDesc()));
    EXPECT_NE(renderer.GetDebug(), nullptr);
    renderer.Release();
    EXPECT_EQ(renderer.GetDebug(), nullptr);
}
