// The stop of the renderer's threads: what the render thread releases in which order, works
// queued after the stop, and works dropped at the stop giving back every count they held.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "BufferTestSupport.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Platform/Gpu/NullGpuEffect.h"
#include "RenderTestSupport.h"
#include "Support/LogCapture.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/Clipmap.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/Texture.h"

using namespace ZorRenderer;
using namespace RenderTest;

namespace
{
// What happened at the stop, in order, from the render thread.
using StopLog = RunLog;

// An effect of the default bucket's shader library that notes its release, which comes with
// the release of the bucket's device objects.
class NotingEffect : public Platform::Gpu::NullGpuEffect
{
public:
    NotingEffect(std::shared_ptr<Platform::Gpu::NullGpuSettings> settings, StopLog& log)
        : NullGpuEffect(settings, Platform::Gpu::EffectDesc(), 900), m_pSettings(std::move(settings)),
          m_log(log)
    {
    }
    ~NotingEffect() override
    {
        // The geometry and textures were unbound just before.
        m_log.Add(std::string("release Default") +
                  (m_pSettings->CountTraced("SetFVF 0x2") > 0 ? " after unbinding" : ""));
    }

private:
    std::shared_ptr<Platform::Gpu::NullGpuSettings> m_pSettings;
    StopLog& m_log;
};

// A started render thread on the null device, owned by the test so it can be destroyed.
struct StartedThread
{
    StartedThread()
    {
        settings = UseNullSystem(renderer);
        thread = std::make_unique<RenderThread>();
        thread->SetRenderer(&renderer);
        thread->SetInitDesc(NullDeviceDesc());
        EXPECT_TRUE(thread->Start());
    }
    bool AllEnded() const
    {
        return !thread->IsRunning() && !thread->GetLoadingThread().IsRunning() &&
               !thread->GetProcessThread().IsRunning();
    }
    // Holds each of the three threads in a work until the gates open.
    void HoldAll(Gate& render, Gate& loading, Gate& process)
    {
        thread->AddWork(MakeRenderWork([&render] { render.Pass(); }));
        thread->GetLoadingThread().AddWork(MakeThreadWork([&loading] { loading.Pass(); }));
        thread->GetProcessThread().AddWork(MakeThreadWork([&process] { process.Pass(); }));
        EXPECT_TRUE(WaitUntil([&] { return render.entered && loading.entered && process.entered; }));
    }

    Renderer renderer;
    std::shared_ptr<Platform::Gpu::NullGpuSettings> settings;
    std::unique_ptr<RenderThread> thread;
};
} // namespace

TEST(RenderThreadStopTest, StopReleasesTheDefaultBucketAfterUnbindingAndBeforeTheReleaseQueues)
{
    StartedThread started;
    RenderThread& thread = *started.thread;
    StopLog log;
    thread.GetDefaultBucket()->GetShaderLibrary().RegisterEffect(
        Platform::Gpu::EffectPointer(new NotingEffect(started.settings, log)));
    Gate render, loading, process;
    started.HoldAll(render, loading, process);

    thread.Release();
    // Behind the release, in the next frame: only its release queue runs, at the stop.
    thread.AddWork(MakeRenderWork([&] { log.Add("update work"); }, RenderWorkerBase::QUEUE_UPDATE));
    thread.AddWork(new RenderWork(
        [&](RenderWork&, Renderer& renderer)
        {
            log.Add(renderer.GetDevice() ? "release work with the device" : "release work without a device");
            return true;
        },
        RenderWorkerBase::QUEUE_RELEASE));
    started.settings->ClearTrace();
    render.open = loading.open = process.open = true;
    ASSERT_TRUE(WaitUntil([&] { return started.AllEnded(); }));
    EXPECT_EQ(log.Entries(),
              (std::vector<std::string>{"release Default after unbinding", "release work with the device"}));
    EXPECT_EQ(started.renderer.GetDevice(), nullptr);
    EXPECT_EQ(thread.GetDefaultBucket()->GetShaderLibrary().GetEffectCount(), 0u);
}

TEST(RenderThreadStopTest, WorksQueuedAfterTheStopAreRefusedAtOnceAndCountNothing)
{
    StartedThread started;
    RenderThread& thread = *started.thread;
    Gate render, loading, process;
    started.HoldAll(render, loading, process);
    std::atomic<int> destroyed{0};
    std::atomic<int> queuedBy{0};
    // Each of the loading and process threads ends five frames once the render thread has
    // stopped: none may wait for frames that nothing will run.
    const auto endFrames = [&](Gate& gate)
    {
        return MakeThreadWork(
            [&]
            {
                gate.Pass();
                EXPECT_TRUE(WaitUntil([&] { return thread.HasStopped(); }));
                for (int i = 0; i < 5; ++i)
                    thread.AddWork(
                        new RenderWork(nullptr, RenderWorkerBase::QUEUE_RENDER, true, 0, &destroyed));
                queuedBy.fetch_add(1);
            });
    };
    Gate loadingLate, processLate;
    thread.GetLoadingThread().AddWork(endFrames(loadingLate));
    thread.GetProcessThread().AddWork(endFrames(processLate));
    thread.Release();
    Common::CLogCapture logs;
    render.open = loading.open = process.open = true;
    ASSERT_TRUE(WaitUntil([&] { return thread.HasStopped() && !thread.IsRunning(); }));
    const int32_t pending = thread.GetPendingFrames();
    loadingLate.open = processLate.open = true;
    ASSERT_TRUE(WaitUntil([&] { return queuedBy.load() == 2; }));
    EXPECT_EQ(destroyed.load(), 10);
    EXPECT_EQ(thread.GetPendingFrames(), pending);

    // The main thread too: the work goes at once, its query cancelled.
    spQuery query = thread.CreateQuery(__FILE__, __LINE__);
    thread.AddWork(new RenderWork(nullptr, RenderWorkerBase::QUEUE_RENDER, true, 0, &destroyed));
    EXPECT_EQ(destroyed.load(), 11);
    EXPECT_EQ(query->GetStatus(), QueryBase::STATUS_CANCELLED);
    EXPECT_EQ(thread.GetPendingFrames(), pending);
    EXPECT_TRUE(logs.Contains("Render thread stopped: work refused"));

    // The loading and process threads refuse theirs once they have ended.
    ASSERT_TRUE(WaitUntil([&] { return started.AllEnded(); }));
    logs.Clear();
    thread.GetLoadingThread().AddWork(new ThreadWork(nullptr, 0, true, 0, &destroyed));
    thread.GetProcessThread().AddWork(new ThreadWork(nullptr, 0, true, 0, &destroyed));
    EXPECT_EQ(destroyed.load(), 13);
    EXPECT_EQ(thread.GetLoadingThread().GetPendingCost(), 0);
    EXPECT_EQ(thread.GetProcessThread().GetRemainingWork(), 0);
    EXPECT_EQ(logs.Count(), 2u);
    EXPECT_TRUE(logs.Contains("Worker thread stopped: work refused"));
    started.thread.reset();
}

TEST(RenderThreadStopTest, AThreadNeverStartedQueuesNothingAndIsDestroyedAtOnce)
{
    Renderer renderer;
    auto thread = std::make_unique<RenderThread>();
    RenderThread* const queueTo = thread.get();
    thread->SetRenderer(&renderer);
    std::atomic<int> destroyed{0};
    std::atomic<int> queued{0};
    // The loading thread ends frames for a render thread that never runs them.
    thread->GetLoadingThread().AddWork(MakeThreadWork(
        [&]
        {
            for (int i = 0; i < 4; ++i)
                queueTo->AddWork(
                    new RenderWork(nullptr, RenderWorkerBase::QUEUE_RENDER, true, 0, &destroyed));
            queued.fetch_add(1);
        }));
    ASSERT_TRUE(WaitUntil([&] { return thread->GetPendingFrames() == 3; }));
    thread.reset();
    EXPECT_EQ(queued.load(), 1);
    EXPECT_EQ(destroyed.load(), 4);
}

// Every kind of work that holds something, queued on each of the three threads and dropped
// there at the stop, or refused after it: the leak checker sees what is not given back.
TEST(RenderThreadStopTest, WorksDroppedAtTheStopGiveBackWhatTheyHold)
{
    auto started = std::make_unique<StartedThread>();
    RenderThread& thread = *started->thread;
    LoadingThread& loading = thread.GetLoadingThread();
    ProcessThread& process = thread.GetProcessThread();
    Bucket* bucket = thread.CreateBucket("Level");
    BufferReference* reference = NewCountedReference(BBF_RESOURCE_TEXTURE | BBF_RESOURCE_2D, 0, 0, nullptr);
    Texture texture;
    texture.m_pRef = reference;
    texture.m_desc.SetPath("missing.dds");
    Link link;
    Clipmap clipmap;
    std::atomic<int> destroyed{0};
    Gate render, loadingGate, processGate;
    started->HoldAll(render, loadingGate, processGate);
    thread.Release();

    // Render thread, in the frame after the release: update and render works are dropped.
    BufferUpdatePtr block = AllocateBufferUpdate(reference, 64);
    ASSERT_TRUE(block);
    thread.UpdateBuffer(std::move(block));
    thread.DelayRenderWork(new RenderWork(nullptr, RenderWorkerBase::QUEUE_RENDER, false, 0, &destroyed), 2);
    RenderThread::CursorSettings cursor;
    cursor.texture = &texture;
    thread.SetCursor(cursor);
    // Loading thread, behind its release: a streamed update holding a count of the reference,
    // a loader holding the bucket, a clipmap counted as a pending load, a delayed release of
    // the device object, a work for the process thread and a fence step.
    spQuery loadingQuery = thread.CreateLoadingQuery(__FILE__, __LINE__);
    thread.UpdateTexture(&texture, 0, 0, nullptr, nullptr, true);
    EXPECT_EQ(reference->GetReferenceCount(), 2);
    bucket->LoadLink("data/missing.zef", &link);
    loading.LoadClipmap(&clipmap, "data/missing.dds", 64);
    loading.DelayReleaseBufferReferenceHandle(reference);
    loading.AddProcessWork(new ThreadWork(nullptr, 0, true, 0, &destroyed));
    loading.DelayRenderWork(new RenderWork(nullptr, RenderWorkerBase::QUEUE_RENDER, false, 0, &destroyed), 2);
    EXPECT_EQ(loading.GetPendingLoads(), 2);
    EXPECT_EQ(bucket->GetRefCount(), 2);
    // Process thread, behind its release: a processor holding its stream and the bucket, and
    // a fence step.
    auto* stream = new IOSTreamMemory();
    stream->OpenWrite("bytes");
    stream->Write("0123456789", 10);
    stream->SwitchToReading();
    process.ProcessTexture(&texture, stream, bucket);
    process.DelayRenderWork(new RenderWork(nullptr, RenderWorkerBase::QUEUE_RENDER, false, 0, &destroyed), 2);
    EXPECT_EQ(bucket->GetRefCount(), 3);
    EXPECT_EQ(process.GetPendingCost(), 10);

    render.open = loadingGate.open = processGate.open = true;
    ASSERT_TRUE(WaitUntil([&] { return started->AllEnded(); }));
    EXPECT_EQ(loadingQuery->GetStatus(), QueryBase::STATUS_CANCELLED);
    EXPECT_EQ(destroyed.load(), 4);
    EXPECT_EQ(loading.GetPendingLoads(), 0);
    EXPECT_EQ(loading.GetRemainingWork(), 0);
    EXPECT_EQ(process.GetRemainingWork(), 0);
    EXPECT_EQ(process.GetPendingCost(), 0);
    EXPECT_EQ(bucket->GetRefCount(), 1);

    // After the stop: a streamed update and a count release are refused and give their counts
    // back; the last count frees the reference with the thread.
    thread.UpdateTexture(&texture, 0, 0, nullptr, nullptr, false);
    EXPECT_EQ(reference->GetReferenceCount(), 1);
    reference->AddRef();
    thread.DeleteBuffer(reference);
    EXPECT_EQ(reference->GetReferenceCount(), 1);
    thread.DeleteBucket(bucket);
    thread.DeleteBuffer(reference);
    started.reset();
}
