// The device layer on the null backend: start-up, present parameters, the mode list, format
// checks, the frame rate, query pacing, viewport, scissor, clear, cursor and device loss.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/Assert.h"
#include "Platform/Gpu/NullGpuDevice.h"
#include "Platform/Gpu/NullGpuEffect.h"
#include "RenderTestSupport.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/ShaderDefines.h"

using namespace ZorRenderer;
using namespace Platform::Gpu;
using namespace RenderTest;

namespace
{
// A windowed 320×240 device of the null backend (not the 1×1 null-reference one).
RendererInitDesc WindowedDesc(uint16_t width = 320, uint16_t height = 240)
{
    RendererInitDesc desc;
    desc.width = width;
    desc.height = height;
    return desc;
}

// The cast holds only for a renderer set up with the null system, and only between Init and
// Release, since the pointer is dereferenced without a check.
NullGpuDevice& NullDevice(Renderer& renderer)
{
    return *static_cast<NullGpuDevice*>(renderer.GetDevice());
}

// Every device loss and reset the effects of the buckets hear, in order, by bucket name: each
// bucket's shader library holds one traced null effect.
class DeviceLog
{
public:
    void Watch(Bucket& bucket, const std::shared_ptr<NullGpuSettings>& settings)
    {
        m_pSettings = settings;
        // The id comes from the number of names before this one is added: the first bucket gets
        // 1000, the second 1001. Entries rebuilds the id from the name's index, so computing it
        // after the push would shift every match by one.
        const uint32_t id = uint32_t(1000 + m_names.size());
        m_names.push_back(bucket.GetName());
        EffectDesc desc;
        bucket.GetShaderLibrary().RegisterEffect(EffectPointer(new NullGpuEffect(settings, desc, id)));
    }
    // Walks the trace and translates the matching lines, so the result keeps the order across
    // buckets. Clearing the trace empties this log as well. Watch must have been called before, as
    // it sets the settings read here.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> entries;
        for (const std::string& line : m_pSettings->GetTrace())
            for (size_t i = 0; i < m_names.size(); ++i)
            {
                const std::string effect = "Effect " + std::to_string(1000 + i) + " ";
                if (line == effect + "OnLostDevice")
                    entries.push_back("lost " + m_names[i]);
                if (line == effect + "OnResetDevice")
                    entries.push_back("reset " + m_names[i]);
            }
        return entries;
    }

private:
    std::shared_ptr<NullGpuSettings> m_pSettings;
    std::vector<std::string> m_names;
};
} // namespace

TEST(RendererTest, NullDeviceHasNoWindowNoDepthAndNoViewport)
{
    Renderer renderer;
    auto settings = UseNullSystem(renderer);
    ASSERT_TRUE(renderer.Init(NullDeviceDesc()));
    EXPECT_EQ(renderer.GetWindowHandle(), nullptr);
    const PresentParameters& parameters = renderer.GetPresentParameters();
    EXPECT_EQ(parameters.width, 1u);
    EXPECT_EQ(parameters.height, 1u);
    EXPECT_EQ(parameters.backBufferCount, 1u);
    EXPECT_TRUE(parameters.windowed);
    EXPECT_FALSE(parameters.autoDepthStencil);
    EXPECT_EQ(parameters.swapEffect, SwapEffect::Copy);
    EXPECT_EQ(parameters.backBufferFormat, uint32_t(FORMAT_X8R8G8B8));
    EXPECT_TRUE(settings->Traced("CreateDevice 0 NULLREF 0x20 window=none 1x1"));
    // Neither the back buffer nor a viewport may be asked for on this device, while a windowed one
    // sets its viewport during Init.
    EXPECT_FALSE(settings->Traced("GetBackBuffer"));
    EXPECT_FALSE(settings->Traced("SetViewport"));
    EXPECT_EQ(renderer.GetDevice()->GetDepthStencilSurface(), 0u);
}

TEST(RendererTest, PresentParametersFollowTheStartDescription)
{
    struct Case
    {
        uint8_t verticalSync;
        uint8_t multisample;
        uint32_t samples;
        PresentInterval interval;
        uint32_t multisampleType;
    };
    // Sample counts 2, 4, 8 and 16 are passed on as the multisample type. A count of 6 falls back
    // to 0, and so does 4 when multisampling is off. The second row turns vertical sync off and so
    // presents immediately.
    const Case cases[] = {
        {1, 1, 2, PresentInterval::One, 2}, {0, 1, 4, PresentInterval::Immediate, 4},
        {1, 1, 8, PresentInterval::One, 8}, {1, 1, 16, PresentInterval::One, 16},
        {1, 1, 6, PresentInterval::One, 0}, {1, 0, 4, PresentInterval::One, 0},
    };
    for (const Case& c : cases)
    {
        Renderer renderer;
        auto settings = UseNullSystem(renderer);
        RendererInitDesc desc = WindowedDesc();
        desc.verticalSync = c.verticalSync;
        desc.multisample = c.multisample;
        desc.multisampleCount = c.samples;
        ASSERT_TRUE(renderer.Init(desc));
        const PresentParameters& parameters = renderer.GetPresentParameters();
        EXPECT_EQ(parameters.width, 320u);
        EXPECT_EQ(parameters.height, 240u);
        EXPECT_EQ(parameters.backBufferFormat, uint32_t(FORMAT_A8R8G8B8));
        EXPECT_EQ(parameters.backBufferCount, 1u);
        EXPECT_EQ(parameters.swapEffect, SwapEffect::Discard);
        EXPECT_TRUE(parameters.windowed);
        EXPECT_TRUE(parameters.autoDepthStencil);
        EXPECT_EQ(parameters.autoDepthStencilFormat, uint32_t(FORMAT_D24S8));
        EXPECT_EQ(parameters.flags, PRESENTFLAG_DISCARD_DEPTHSTENCIL);
        EXPECT_EQ(parameters.refreshRate, 0u);
        EXPECT_EQ(parameters.presentationInterval, c.interval);
        EXPECT_EQ(parameters.multisampleType, c.multisampleType) << c.samples;
        EXPECT_EQ(parameters.multisampleQuality, 0u);
        // A windowed device gets its viewport and a black clear of target, depth and stencil.
        EXPECT_TRUE(settings->Traced("SetViewport 0 0 320 240 0 1"));
        EXPECT_TRUE(settings->Traced("Clear 7 0x00000000 1 0"));
        EXPECT_TRUE(settings->Traced("CreateDevice 0 HAL 0x40"));
    }
}

TEST(RendererTest, ModeListKeepsLargeModesAndTheBestRateUpToSixty)
{
    Renderer renderer;
    auto settings = UseNullSystem(renderer);
    // 800x600 and 1280x600 are dropped as too small. 1024x768 comes at 50, 60 and 75 and keeps 60,
    // the best rate not above sixty. 1280x720 exists only at 75 and keeps it rather than vanish
    // from the list. 1920x1080 keeps 50 over 30. Three modes remain.
    settings->modes = {{800, 600, 60},  {1024, 768, 50}, {1024, 768, 60},  {1024, 768, 75},
                       {1280, 600, 60}, {1280, 720, 75}, {1920, 1080, 50}, {1920, 1080, 30}};
    RendererInitDesc desc = WindowedDesc();
    desc.fullScreen = 1;
    desc.verticalSync = 1;
    desc.width = 1024;
    desc.height = 768;
    ASSERT_TRUE(renderer.Init(desc));
    const auto& modes = renderer.GetDisplayModes();
    ASSERT_EQ(modes.size(), 3u);
    EXPECT_EQ(modes[0].width, 1024u);
    EXPECT_EQ(modes[0].refreshRate, 60u);
    EXPECT_EQ(modes[1].width, 1280u);
    EXPECT_EQ(modes[1].height, 720u);
    EXPECT_EQ(modes[1].refreshRate, 75u);
    EXPECT_EQ(modes[2].refreshRate, 50u);
    // Full screen with vertical sync takes the rate of its mode.
    EXPECT_EQ(renderer.GetPresentParameters().refreshRate, 60u);
    EXPECT_FALSE(renderer.GetPresentParameters().windowed);
}

TEST(RendererTest, LargestModeReplacesTheWindowedSize)
{
    Renderer renderer;
    auto settings = UseNullSystem(renderer);
    // Width and height are maximised separately: 1600 comes from the first mode and 1024 from the
    // second, so the result of 1600x1024 is not itself a listed mode.
    settings->modes = {{1600, 900, 60}, {1280, 1024, 60}};
    RendererInitDesc desc = WindowedDesc();
    desc.useLargestMode = 1;
    ASSERT_TRUE(renderer.Init(desc));
    EXPECT_EQ(renderer.GetPresentParameters().width, 1600u);
    EXPECT_EQ(renderer.GetPresentParameters().height, 1024u);
}

TEST(RendererTest, FormatChecksSetTheShadowAndNullTargetFlags)
{
    {
        Renderer renderer;
        auto settings = UseNullSystem(renderer);
        // The define is global and outlives a renderer, so one left by an earlier test would spoil
        // the check that Init sets none when shadows are supported.
        RemoveGlobalDefine("_NoHardwareShadow_");
        ASSERT_TRUE(renderer.Init(WindowedDesc()));
        EXPECT_TRUE(renderer.HasHardwareShadow());
        EXPECT_TRUE(renderer.HasNullTarget());
        std::string value;
        EXPECT_FALSE(FindGlobalDefine("_NoHardwareShadow_", value));
        EXPECT_TRUE(settings->Traced("CheckDeviceFormat 0 22 DEPTHSTENCIL TEXTURE 75"));
        EXPECT_TRUE(settings->Traced("CheckDeviceFormat 0 22 RENDERTARGET SURFACE 1280070990"));
    }
    Renderer renderer;
    auto settings = UseNullSystem(renderer);
    // Both refusals must be in place before Init, which runs the format checks and stores their
    // results.
    settings->acceptDepthStencilTexture = false;
    settings->acceptNullTarget = false;
    ASSERT_TRUE(renderer.Init(WindowedDesc()));
    EXPECT_FALSE(renderer.HasHardwareShadow());
    EXPECT_FALSE(renderer.HasNullTarget());
    std::string value;
    ASSERT_TRUE(FindGlobalDefine("_NoHardwareShadow_", value));
    EXPECT_EQ(value, "1");
    // Taken out again, or tests that run later in this process would find the define set.
    RemoveGlobalDefine("_NoHardwareShadow_");
}

TEST(RendererTest, FrameRateComesFromTheLast32Frames)
{
    Renderer renderer;
    UseNullSystem(renderer);
    uint64_t now = 1000;
    renderer.SetClock([&now] { return now; });
    ASSERT_TRUE(renderer.Init(WindowedDesc()));
    // The clock is driven by hand, 16 ms a frame. 32 frames span 31 gaps, which is 496 ms, and
    // 32000 / 496 is about 64.52. The expected 64.5 goes with that figure and not with 1000 / 16 =
    // 62.5.
    for (int frame = 0; frame < 32; ++frame)
    {
        now += 16;
        ASSERT_TRUE(renderer.PresentAndBeginScene(0.016f, float(frame)));
        renderer.EndScene();
    }
    EXPECT_FLOAT_EQ(renderer.GetFramesPerSecond(), 64.5f);
    EXPECT_EQ(renderer.GetFrameCount(), 32);
    EXPECT_FLOAT_EQ(renderer.GetFrameDelta(), 0.016f);
    // Frame time is simply the last value passed in, 31 for the final round, and is not summed up
    // by the renderer.
    EXPECT_FLOAT_EQ(renderer.GetFrameTime(), 31.0f);
}

TEST(RendererTest, EndSceneWithEveryQueryBusyIssuesNoneAndStillEnds)
{
    Renderer renderer;
    auto settings = UseNullSystem(renderer);
    // Held queries do not signal by themselves, so each of the eight frames leaves one more slot
    // taken.
    settings->holdQueries = true;
    uint64_t now = 0;
    // The clock moves on at every read, so a spin on busy queries gives up.
    renderer.SetClock([&now] { return now += 100; });
    ASSERT_TRUE(renderer.Init(WindowedDesc()));
    for (int frame = 0; frame < 8; ++frame)
    {
        renderer.PresentAndBeginScene(0.016f, 0.0f);
        renderer.EndScene();
    }
    EXPECT_EQ(renderer.GetUsedQuerySlots(), 8);
    // From here the trace covers the ninth frame alone. It finds no free slot, so it must neither
    // create nor issue a query, and it still has to close the scene.
    settings->ClearTrace();
    renderer.PresentAndBeginScene(0.016f, 0.0f);
    renderer.EndScene();
    EXPECT_FALSE(settings->Traced("CreateQuery"));
    EXPECT_FALSE(settings->Traced("IssueEnd"));
    EXPECT_TRUE(settings->Traced("EndScene"));
    EXPECT_FALSE(renderer.IsSceneOpen());
    EXPECT_EQ(renderer.GetBusyQueryCount(), 8u);

    // Signalled queries are released and the slots fill again.
    NullDevice(renderer).SignalQueries();
    renderer.PresentAndBeginScene(0.016f, 0.0f);
    renderer.EndScene();
    EXPECT_EQ(renderer.GetUsedQuerySlots(), 0);
}

TEST(RendererTest, PresentWithoutADeviceOrWithAnOpenSceneIsReported)
{
    Common::CLogCapture logs;
    Renderer renderer;
    EXPECT_FALSE(renderer.PresentAndBeginScene(0.016f, 0.0f));
    EXPECT_TRUE(logs.Contains("Renderer not initialized ! can't swap."));
    UseNullSystem(renderer);
    ASSERT_TRUE(renderer.Init(WindowedDesc()));
    EXPECT_TRUE(renderer.PresentAndBeginScene(0.016f, 0.0f));
    // The scene from the line above is still open. The call reports that and returns true all the
    // same, but the frame is not counted a second time.
    EXPECT_TRUE(renderer.PresentAndBeginScene(0.016f, 0.0f));
    EXPECT_TRUE(logs.Contains("Scene not closed."));
    EXPECT_EQ(renderer.GetFrameCount(), 1);
}

TEST(RendererTest, ClearWritesTheViewportCutByTheScissor)
{
    Renderer renderer;
    UseNullSystem(renderer);
    ASSERT_TRUE(renderer.Init(WindowedDesc(8, 4)));
    renderer.Clear(0x11223344u, 1.0f, true, false);
    // The arguments run top, left, bottom, right. On the 8x4 target the left edge is 0.5 * 8 = 4,
    // so the viewport covers columns 4 to 7.
    renderer.SetViewport(0.0f, 0.5f, 1.0f, 1.0f); // the right half
    renderer.SetScissorTest(4, 0, 8, 2);          // its upper half
    renderer.Clear(0xAABBCCDDu, 0.25f, true, true);
    std::vector<uint32_t> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
    ASSERT_TRUE(renderer.GetDevice()->ReadBackBuffer(pixels, width, height));
    ASSERT_EQ(width, 8u);
    ASSERT_EQ(height, 4u);
    // The scissor's right and bottom edges are exclusive, so viewport and scissor together leave
    // columns 4 to 7 of rows 0 and 1. These 8 of the 32 pixels take the second colour; the rest
    // must keep the first.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            EXPECT_EQ(pixels[y * width + x], x >= 4 && y < 2 ? 0xAABBCCDDu : 0x11223344u) << x << "," << y;
    // The depth clear is cut the same way: pixel 5, 1 lies inside the rectangle and 1, 1 outside
    // it.
    EXPECT_FLOAT_EQ(NullDevice(renderer).GetDepth(5, 1), 0.25f);
    EXPECT_FLOAT_EQ(NullDevice(renderer).GetDepth(1, 1), 1.0f);
    // Neither flag: nothing.
    const size_t clears =
        static_cast<NullGpuSystem*>(renderer.GetGpuSystem())->GetSettings().CountTraced("Clear");
    renderer.Clear(0, 1.0f, false, false);
    EXPECT_EQ(static_cast<NullGpuSystem*>(renderer.GetGpuSystem())->GetSettings().CountTraced("Clear"),
              clears);
}

TEST(RendererTest, VisibleCursorIsDrawnAsTwoTrianglesAtTheEndOfTheScene)
{
    Renderer renderer;
    auto settings = UseNullSystem(renderer);
    // Before Init there is no device, and the cursor request fails.
    EXPECT_FALSE(renderer.SetCursor(nullptr, 0, 0, true, 0, 1, 0, 1, 32, 32));
    ASSERT_TRUE(renderer.Init(WindowedDesc()));
    // Hot spot 2, 3 and size 16x8 give left = 0 - 2 - 0.5 = -2.5, top = 0 - 3 - 0.5 = -3.5, right
    // = -2.5 + 16 = 13.5 and bottom = -3.5 + 8 = 4.5. The first coordinate pair, 0 to 1, runs down
    // the texture and the second, 0.25 to 0.75, runs across it.
    ASSERT_TRUE(renderer.SetCursor(nullptr, 2, 3, true, 0.0f, 1.0f, 0.25f, 0.75f, 16.0f, 8.0f));
    renderer.PresentAndBeginScene(0.016f, 0.0f);
    renderer.EndScene();
    EXPECT_TRUE(settings->Traced("SetFVF 0x104"));
    // The cursor is laid over the finished scene, so blending has to be on and the depth test off.
    EXPECT_TRUE(settings->Traced("SetRenderState ALPHABLENDENABLE 1"));
    EXPECT_TRUE(settings->Traced("SetRenderState SRCBLEND 5"));
    EXPECT_TRUE(settings->Traced("SetRenderState DESTBLEND 6"));
    EXPECT_TRUE(settings->Traced("SetRenderState ZENABLE 0"));
    EXPECT_TRUE(settings->Traced("SetRenderState CULLMODE 1"));
    // No window: the cursor sits at 0, 0 less the hot spot and half a pixel.
    EXPECT_TRUE(settings->Traced(
        "DrawPrimitiveUP TRIANGLELIST 2 (-2.5 -3.5 0.25 0) (13.5 -3.5 0.75 0) (-2.5 4.5 0.25 1) "
        "(13.5 -3.5 0.75 0) (13.5 4.5 0.75 1) (-2.5 4.5 0.25 1)"));
    renderer.SetCursor(nullptr, 2, 3, false, 0.0f, 1.0f, 0.25f, 0.75f, 16.0f, 8.0f);
    settings->ClearTrace();
    renderer.PresentAndBeginScene(0.016f, 0.0f);
    renderer.EndScene();
    EXPECT_FALSE(settings->Traced("DrawPrimitiveUP"));
    // The texture stages are still unbound at the end of a scene that draws no cursor.
    EXPECT_TRUE(settings->Traced("SetTexture 7 null"));
}

TEST(RendererTest, ResetStatesUnbindsWhatItIsAskedTo)
{
    Renderer renderer;
    auto settings = UseNullSystem(renderer);
    renderer.ResetStates(true, true); // no device: nothing
    ASSERT_TRUE(renderer.Init(WindowedDesc()));
    settings->ClearTrace();
    renderer.ResetStates(true, false);
    // The whole trace is compared, so order counts and an extra call fails too. The first flag
    // gives 3 + 16 + 1 = 20 lines, the second one line for each of 8 stages. The render thread
    // tests count "SetFVF 0x2" and "SetTexture 7 null" as signs of these two halves.
    std::vector<std::string> expected{"SetFVF 0x2", "SetVertexShader null", "SetPixelShader null"};
    for (int stream = 0; stream < 16; ++stream)
        expected.push_back("SetStreamSource " + std::to_string(stream) + " null");
    expected.push_back("SetIndices null");
    EXPECT_EQ(settings->GetTrace(), expected);
    settings->ClearTrace();
    renderer.ResetStates(false, true);
    expected.clear();
    for (int stage = 0; stage < 8; ++stage)
        expected.push_back("SetTexture " + std::to_string(stage) + " null");
    EXPECT_EQ(settings->GetTrace(), expected);
}

TEST(RendererTest, RenderStepsTakeOneBitEach)
{
    Renderer renderer;
    EXPECT_EQ(renderer.RegisterRenderStep(0xAAAA), 0u);
    EXPECT_EQ(renderer.RegisterRenderStep(0x1111), 1u);
    // A key seen before gets its old number back, so registering it again uses up no further bit.
    EXPECT_EQ(renderer.RegisterRenderStep(0xAAAA), 0u);
    EXPECT_EQ(renderer.GetRenderSteps().Count(), 2);
}

TEST(RendererTest, SecondMessageQueueIsRefused)
{
    struct Queue : Common::IMessageQueue
    {
        intptr_t HandleMessage(void*, uint32_t, uintptr_t, intptr_t) override { return 0; }
    } first, second;
    Common::CLogCapture logs;
    // The hook is static and shared by all renderers, so this first call stays quiet only if no
    // earlier test left a queue behind.
    Renderer::SetMessageQueue(&first);
    EXPECT_FALSE(logs.Contains("Message Queue shouldn't be redefined : risk of deadlock"));
    Renderer::SetMessageQueue(&second);
    EXPECT_TRUE(logs.Contains("Message Queue shouldn't be redefined : risk of deadlock"));
    // A released renderer gives the hook back.
    Renderer renderer;
    renderer.Release();
    logs.Clear();
    Renderer::SetMessageQueue(&second);
    EXPECT_FALSE(logs.Contains("Message Queue shouldn't be redefined"));
    // The queues are locals of this test. The hook must be given back before they go out of scope,
    // or it would keep pointing at one of them.
    renderer.Release();
}

namespace
{
// A render thread on a windowed null-backend device whose sleeps are recorded, not slept.
class DeviceWorkTest : public ::testing::Test
{
protected:
    // The null system, the recorded sleep and the description are set before Start, because Start
    // creates the device from them. The default bucket is watched before "Level", which fixes the
    // order of the names in the device log.
    void SetUp() override
    {
        m_settings = UseNullSystem(m_renderer);
        m_renderer.SetSleep(
            [this](uint32_t ms)
            {
                m_sleeps.push_back(ms);
                // The hook gets the number of sleeps so far and runs on the thread that would have
                // slept, so a test can change the device in the middle of a wait.
                if (m_onSleep)
                    m_onSleep(m_sleeps.size());
            });
        m_thread = std::make_unique<RenderThread>();
        m_thread->SetRenderer(&m_renderer);
        m_thread->SetInitDesc(WindowedDesc());
        ASSERT_TRUE(m_thread->Start());
        m_log.Watch(*m_thread->GetDefaultBucket(), m_settings);
        m_bucket = m_thread->CreateBucket("Level");
        m_log.Watch(*m_bucket, m_settings);
    }
    void TearDown() override
    {
        // The bucket goes while the thread still runs, and the flush gives the render thread a
        // frame in which to carry out the deletion.
        m_thread->DeleteBucket(m_bucket);
        Flush();
        m_thread.reset();
    }

    // One frame: begin, end, then a flush so that the frame ran.
    void Frame()
    {
        // Ending the scene also ends a producer frame, and Flush ends another, so one call here
        // moves the producer on by two.
        m_thread->AddBeginSceneWork(0.016f, 1.0f);
        m_thread->AddEndSceneWork();
        Flush();
    }
    void Flush()
    {
        // The end callback writes to this local from the render thread, so the function waits for
        // it before returning. Works queued earlier for update and render have run by then.
        std::atomic<bool> ran{false};
        EndFrame(*m_thread, [&ran] { ran = true; });
        ASSERT_TRUE(WaitUntil([&ran] { return ran.load(); }));
    }

    // Declared before the thread, and so destroyed after it.
    Renderer m_renderer;
    std::shared_ptr<NullGpuSettings> m_settings;
    std::unique_ptr<RenderThread> m_thread;
    Bucket* m_bucket = nullptr;
    DeviceLog m_log;
    std::vector<uint32_t> m_sleeps;
    std::function<void(size_t)> m_onSleep;
};
} // namespace

TEST_F(DeviceWorkTest, ResettableLossResetsTheDeviceAndPresentsAgain)
{
    Frame();
    m_settings->LoseDevice();
    m_settings->MakeResettable();
    m_settings->ClearTrace();
    // The first present finds the device lost. After one recorded sleep of 100 ms the device is
    // reset and presented again, which makes the two presents counted below. Every bucket hears
    // the loss before any bucket hears the reset.
    Frame();
    EXPECT_EQ(m_sleeps, (std::vector<uint32_t>{100}));
    EXPECT_EQ(m_log.Entries(),
              (std::vector<std::string>{"lost Default", "lost Level", "reset Default", "reset Level"}));
    EXPECT_TRUE(m_settings->Traced("Reset 320x240 windowed=1 interval=immediate"));
    EXPECT_EQ(m_settings->CountTraced("Present"), 2u);
    EXPECT_EQ(m_thread->GetDeviceResetCount(), 1u);
    EXPECT_TRUE(m_renderer.WasDeviceReset());
    // The flags are cleared by the render thread, so they may be read only after the flush. The
    // note of a successful present is cleared along with the reset flag.
    m_thread->ResetFlags();
    Flush();
    EXPECT_FALSE(m_renderer.WasDeviceReset());
    EXPECT_FALSE(m_renderer.DidLastPresentSucceed());
}

TEST_F(DeviceWorkTest, LossThatCannotBeResetSkipsFramesAndTheThreadRunsOn)
{
    // Lost and not yet resettable: each frame sleeps once and gives up without trying a reset, so
    // the effects hear nothing and may keep their device objects.
    m_settings->LoseDevice();
    Frame();
    Frame();
    EXPECT_EQ(m_sleeps, (std::vector<uint32_t>{100, 100}));
    EXPECT_TRUE(m_log.Entries().empty());
    EXPECT_FALSE(m_settings->Traced("Reset"));
    EXPECT_EQ(m_thread->GetDeviceResetCount(), 0u);
    m_settings->MakeResettable();
    Frame();
    EXPECT_EQ(m_thread->GetDeviceResetCount(), 1u);
    // The frame before did the reset; this one shows that an ordinary present works again.
    Frame();
    EXPECT_TRUE(m_renderer.DidLastPresentSucceed());
}

TEST_F(DeviceWorkTest, UpdateDeviceWaitsUntilTheDeviceCanBeReset)
{
    m_settings->LoseDevice();
    // Making the device resettable at the third sleep is what ends the wait. UpdateDevice keeps
    // waiting within a single work, whereas a lost present sleeps once and lets the frame go.
    m_onSleep = [this](size_t sleeps)
    {
        if (sleeps == 3)
            m_settings->MakeResettable();
    };
    m_thread->UpdateDevice(640, 480, 1, 0);
    Flush();
    EXPECT_EQ(m_sleeps.size(), 3u);
    EXPECT_TRUE(m_settings->Traced("Reset 640x480 windowed=1 interval=one"));
    EXPECT_EQ(m_thread->GetDeviceResetCount(), 1u);
    EXPECT_EQ(m_renderer.GetPresentParameters().width, 640u);
    EXPECT_EQ(m_log.Entries(),
              (std::vector<std::string>{"lost Default", "lost Level", "reset Default", "reset Level"}));
}

TEST_F(DeviceWorkTest, ViewportScissorAndCursorWorksReachTheRenderer)
{
    // The thread takes left, top, right, bottom. On 320x240 that gives x = 0.1 * 320 = 32, y = 0.2
    // * 240 = 48, width = 0.2 * 320 = 64 and height = 0.2 * 240 = 48. The scissor values are
    // pixels and pass through unscaled.
    m_thread->SetViewport(0.1f, 0.2f, 0.3f, 0.4f, 0.0f, 1.0f);
    m_thread->SetScissorTest(1, 2, 30, 40);
    RenderThread::CursorSettings cursor;
    cursor.flag = true;
    // Hot spot 1, 2 puts the first corner at -1.5, -2.5, and the width of 32 puts the next at
    // 30.5.
    cursor.first = 1;
    cursor.second = 2;
    const float rectangle[6] = {0.0f, 1.0f, 0.0f, 1.0f, 32.0f, 32.0f};
    std::copy(std::begin(rectangle), std::end(rectangle), cursor.rectangle);
    m_thread->SetCursor(cursor);
    Flush();
    float top = 0;
    float left = 0;
    float bottom = 0;
    float right = 0;
    m_renderer.GetViewport(top, left, bottom, right);
    EXPECT_FLOAT_EQ(top, 0.2f);
    EXPECT_FLOAT_EQ(left, 0.1f);
    EXPECT_FLOAT_EQ(bottom, 0.4f);
    EXPECT_FLOAT_EQ(right, 0.3f);
    EXPECT_TRUE(m_settings->Traced("SetViewport 32 48 64 48 0 1"));
    EXPECT_TRUE(m_settings->Traced("SetRenderState SCISSORTESTENABLE 1"));
    EXPECT_TRUE(m_settings->Traced("SetScissorRect 1 2 30 40"));
    EXPECT_TRUE(m_renderer.IsCursorVisible());
    EXPECT_EQ(m_thread->GetCursorRequestCount(), 1);
    // The cursor is drawn with those values at the end of the next scene.
    m_thread->AddBeginSceneWork(0.016f, 0.0f);
    m_thread->AddEndSceneWork();
    Flush();
    EXPECT_TRUE(m_settings->Traced("DrawPrimitiveUP TRIANGLELIST 2 (-1.5 -2.5 0 0) (30.5 -2.5 1 0)"));
}

TEST_F(DeviceWorkTest, SceneOrderIsReportedAndWorksStillQueue)
{
    Common::CAssertCapture asserts;
    // No scene is open, so the call is reported. The report is made on the calling thread, which
    // is why it can be checked without a flush.
    m_thread->AddEndSceneWork();
    EXPECT_TRUE(asserts.Contains("AddEndSceneWork : Scene not opened"));
    m_thread->AddBeginSceneWork(0.016f, 0.0f);
    m_thread->AddBeginSceneWork(0.016f, 0.0f);
    EXPECT_TRUE(asserts.Contains("AddBeginSceneWork : Scene opened"));
    const uint32_t before = m_thread->GetProducerFrame();
    m_thread->AddEndSceneWork();
    // Read straight after the call: the producer frame moves on in the caller, even after the
    // doubled begin.
    EXPECT_EQ(m_thread->GetProducerFrame(), before + 1);
    Flush();
}

TEST_F(DeviceWorkTest, EmptyFrameWorksEndFramesThroughTheFence)
{
    const uint32_t before = m_thread->GetProducerFrame();
    m_thread->QueueEmptyUpdateWork();
    // The test ends no frame here; the update fence does so when it is reached, hence the wait
    // instead of a direct check.
    ASSERT_TRUE(WaitUntil([&] { return m_thread->GetProducerFrame() == before + 1; }));
    m_thread->QueueEmptyRenderWork();
    m_thread->QueueEmptyReleaseWork();
    // The render and release fences start with the frame they were queued in.
    EndFrame(*m_thread);
    // One step came from the update fence, one from the EndFrame above, and one each from the
    // render and release fences, which makes four.
    ASSERT_TRUE(WaitUntil([&] { return m_thread->GetProducerFrame() == before + 4; }));
    Flush();
    EXPECT_EQ(m_thread->GetPendingFrames(), 0);
}

TEST(DeviceStartTest, FailedDeviceCreationEndsStartWithoutADevice)
{
    Renderer renderer;
    auto settings = UseNullSystem(renderer);
    settings->failDeviceCreation = true;
    RenderThread thread;
    thread.SetRenderer(&renderer);
    thread.SetInitDesc(WindowedDesc());
    // Start succeeds although the device could not be made, so its result says only that the
    // thread came up. HasDevice tells whether there is a device, and waiting for the window
    // returns null instead of blocking.
    ASSERT_TRUE(thread.Start());
    EXPECT_FALSE(thread.HasDevice());
    EXPECT_EQ(renderer.GetDevice(), nullptr);
    EXPECT_EQ(thread.WaitForWindowHandle(), nullptr);
}

TEST(DeviceStartTest, WindowlessDeviceGivesNoWindowAtOnce)
{
    Renderer renderer;
    UseNullSystem(renderer);
    RenderThread thread;
    thread.SetRenderer(&renderer);
    thread.SetInitDesc(NullDeviceDesc());
    ASSERT_TRUE(thread.Start());
    EXPECT_TRUE(thread.HasDevice());
    // The device exists and the handle is still null, so a null handle alone does not mean that
    // the start failed.
    EXPECT_EQ(thread.WaitForWindowHandle(), nullptr);
}
