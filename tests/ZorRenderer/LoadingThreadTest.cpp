// The loading and process threads: batches, remaining work, the fence and the stop.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "Platform/Gpu/NullGpuDevice.h"
#include "RenderTestSupport.h"

using namespace ZorRenderer;
using namespace RenderTest;

namespace
{
using LoadingThreadTest = RenderThreadFixture;
} // namespace

// The gate holds the first work until all three are queued, which makes the counts predictable. A
// running work still counts as remaining.
TEST_F(LoadingThreadTest, RemainingWorkCountsWorksQueuedDuringABatch)
{
    LoadingThread& loading = m_thread->GetLoadingThread();
    Gate gate;
    // Written by works on the loading thread and read here only after the remaining work has
    // reached 0.
    std::vector<int> seen;
    loading.AddWork(MakeThreadWork(
        [&]
        {
            gate.Pass();
            // Added before the count is read: three works plus the new one give 4. The others then
            // see 3, 2 and, for the late one, 1.
            loading.AddWork(MakeThreadWork([&] { seen.push_back(loading.GetRemainingWork()); }));
            seen.push_back(loading.GetRemainingWork());
        }));
    loading.AddWork(MakeThreadWork([&] { seen.push_back(loading.GetRemainingWork()); }));
    loading.AddWork(MakeThreadWork([&] { seen.push_back(loading.GetRemainingWork()); }));
    ASSERT_TRUE(WaitUntil([&] { return gate.entered.load(); }));
    EXPECT_EQ(loading.GetRemainingWork(), 3);
    gate.open = true;
    ASSERT_TRUE(WaitUntil([&] { return loading.GetRemainingWork() == 0; }));
    EXPECT_EQ(seen, (std::vector<int>{4, 3, 2, 1}));
}

// Each thread is held by a gate while the delayed work passes through. Opening the gates one at a
// time shows that the fence goes through the loading thread first, then the process thread, and
// only then to the render thread.
TEST_F(LoadingThreadTest, FenceRunsTheRenderWorkAfterEarlierLoadingAndProcessWork)
{
    // The three notes are written from different threads.
    std::mutex mutex;
    std::vector<std::string> order;
    auto note = [&](const char* what)
    {
        std::lock_guard lock(mutex);
        order.emplace_back(what);
    };
    Gate loadingGate;
    Gate processGate;
    m_thread->GetLoadingThread().AddWork(MakeThreadWork(
        [&]
        {
            loadingGate.Pass();
            note("loading");
        }));
    m_thread->GetProcessThread().AddWork(MakeThreadWork(
        [&]
        {
            processGate.Pass();
            note("process");
        }));
    std::atomic<bool> ran{false};
    m_thread->DelayRenderWork(MakeRenderWork(
                                  [&]
                                  {
                                      note("render");
                                      ran = true;
                                  }),
                              2);
    // The fence reaches the loading thread and waits there behind the held work.
    ASSERT_TRUE(WaitUntil([&] { return m_thread->GetLoadingThread().GetRemainingWork() == 2; }));
    // Two remaining means the held work and the fence behind it, so the render work cannot have
    // been reached yet.
    EXPECT_FALSE(ran.load());
    loadingGate.open = true;
    // Then it waits behind the held process work.
    ASSERT_TRUE(WaitUntil([&] { return m_thread->GetProcessThread().GetRemainingWork() == 2; }));
    EXPECT_FALSE(ran.load());
    processGate.open = true;
    ASSERT_TRUE(WaitUntil([&] { return ran.load(); }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, (std::vector<std::string>{"loading", "process", "render"}));
}

// The count given is where the fence starts, not how often it runs: passes = 3 - count, so 2 gives
// one pass and 0 gives three.
TEST_F(LoadingThreadTest, FenceCountSetsTheNumberOfPasses)
{
    struct Case
    {
        int count;
        int passes;
    };
    for (const Case c : {Case{2, 1}, Case{1, 2}, Case{0, 3}})
    {
        // The finished counters keep growing over the rows, so each row compares differences.
        const int loadingBefore = m_thread->GetLoadingThread().GetFinishedWork();
        const int processBefore = m_thread->GetProcessThread().GetFinishedWork();
        std::atomic<bool> ran{false};
        m_thread->DelayRenderWork(MakeRenderWork([&] { ran = true; }), c.count);
        // The work captures a local of this loop, so the row must not end before it has run.
        ASSERT_TRUE(WaitUntil([&] { return ran.load(); }));
        // Each pass runs one fence work on each thread; the last ones finish as the work runs.
        EXPECT_TRUE(WaitUntil(
            [&]
            {
                return m_thread->GetLoadingThread().GetFinishedWork() - loadingBefore == c.passes &&
                       m_thread->GetProcessThread().GetFinishedWork() - processBefore == c.passes;
            }))
            << c.count;
        // Repeats the waited condition as a comparison, so that a failure prints the actual
        // number.
        EXPECT_EQ(m_thread->GetLoadingThread().GetFinishedWork() - loadingBefore, c.passes) << c.count;
    }
}

TEST_F(LoadingThreadTest, AFrameEndSentThroughTheFenceEndsTheFrameFromTheProcessThread)
{
    const uint32_t before = m_thread->GetProducerFrame();
    std::atomic<bool> ran{false};
    // The fence of a render-queue work starts with the frame it was queued in.
    m_thread->DelayRenderWork(MakeRenderWork([&] { ran = true; }, RenderWorkerBase::QUEUE_RENDER, true), 2);
    EndFrame(*m_thread);
    ASSERT_TRUE(WaitUntil([&] { return ran.load(); }));
    // One step is the frame ended here; the second comes with the work that went through the
    // fence.
    EXPECT_EQ(m_thread->GetProducerFrame(), before + 2);
    EXPECT_EQ(m_thread->GetPendingFrames(), 0);
}

// The gate keeps the thread busy until the stop, a query and a work are queued behind it, in that
// order. What follows the stop must be disposed of without being run.
TEST_F(LoadingThreadTest, WorksBehindAStoppingWorkAreDroppedUnrun)
{
    LoadingThread& loading = m_thread->GetLoadingThread();
    Gate gate;
    loading.AddWork(MakeThreadWork([&] { gate.Pass(); }));
    ASSERT_TRUE(WaitUntil([&] { return gate.entered.load(); }));
    loading.QueueRelease();
    spQuery query = m_thread->CreateLoadingQuery(__FILE__, __LINE__);
    std::atomic<int> destroyed{0};
    std::atomic<bool> ran{false};
    loading.AddWork(new ThreadWork(
        [&](ThreadWork&, RenderThread&)
        {
            ran = true;
            return true;
        },
        0, false, 0, &destroyed));
    gate.open = true;
    ASSERT_TRUE(WaitUntil([&] { return !loading.IsRunning(); }));
    EXPECT_FALSE(ran.load());
    // Dropped, yet destroyed exactly once, so nothing the work owns is leaked.
    EXPECT_EQ(destroyed.load(), 1);
    // A dropped query ends as cancelled, so code polling it does not wait forever.
    EXPECT_EQ(query->GetStatus(), QueryBase::STATUS_CANCELLED);
    EXPECT_EQ(loading.GetRemainingWork(), 0);
}

// Two of the three works are marked as counted, giving a cost of 2. The cost stays while a work is
// queued or running, so there is no need to wait for the gate to be entered.
TEST_F(LoadingThreadTest, CountedWorksAddTheirCostUntilFinished)
{
    ProcessThread& process = m_thread->GetProcessThread();
    Gate gate;
    process.AddWork(MakeThreadWork([&] { gate.Pass(); }, true));
    process.AddWork(MakeThreadWork(nullptr, true));
    process.AddWork(MakeThreadWork(nullptr, false));
    EXPECT_EQ(process.GetPendingCost(), 2);
    gate.open = true;
    ASSERT_TRUE(WaitUntil([&] { return process.GetRemainingWork() == 0; }));
    EXPECT_EQ(process.GetPendingCost(), 0);
}

TEST_F(LoadingThreadTest, OpenStreamCacheKeepsOneStreamPerKey)
{
    LoadingThread& loading = m_thread->GetLoadingThread();
    EXPECT_EQ(loading.FindOpenStream(7), nullptr);
    auto stream = std::make_unique<IOSTreamDiskNoPackage>();
    // Ownership moves into the cache below, so this pointer is kept only to compare identities.
    IOSTreamDiskNoPackage* raw = stream.get();
    loading.CacheOpenStream(7, std::move(stream));
    EXPECT_EQ(loading.FindOpenStream(7), raw);
    auto replacement = std::make_unique<IOSTreamDiskNoPackage>();
    IOSTreamDiskNoPackage* second = replacement.get();
    // A second stream under the same key takes the place of the first.
    loading.CacheOpenStream(7, std::move(replacement));
    EXPECT_EQ(loading.FindOpenStream(7), second);
}

// Creates a texture on the device in one frame, releases it through the delayed path, and only
// then gives up the reference itself, again inside a frame.
TEST_F(LoadingThreadTest, ADelayedReleaseFreesTheDeviceObjectBehindEarlierLoadsAndProcessing)
{
    BufferReference* reference = NewTextureReference(4, 4);
    std::atomic<bool> created{false};
    EndFrame(*m_thread, [&] { created = m_renderer.CreateDeviceBuffer(reference); });
    ASSERT_TRUE(FlushReleaseQueue(*m_thread));
    ASSERT_TRUE(created.load());
    ExpectDelayedDeviceRelease(*m_thread, *reference);
    // The device object is already gone while the reference that described it still exists.
    EXPECT_EQ(static_cast<Platform::Gpu::NullGpuDevice*>(m_renderer.GetDevice())->GetTextureCount(), 0u);
    EndFrame(*m_thread, [&] { m_renderer.ReleaseReference(reference); });
    ASSERT_TRUE(FlushReleaseQueue(*m_thread));
}
