// The render thread: frame order, pending-frame pacing, delayed and cancelled works, queueing
// from two producers, buckets and shutdown.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Common/Assert.h"
#include "RenderTestSupport.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/HeadlessScope.h"

using namespace ZorRenderer;
using namespace RenderTest;

namespace
{
using RenderThreadTest = RenderThreadFixture;
} // namespace

// The checks follow with no wait in front of them. The fixture's start must therefore have blocked
// until the device existed and both helper threads were up; a start that returned early would make
// these reads a race.
TEST_F(RenderThreadTest, StartReturnsAfterTheInitialWorkRan)
{
    EXPECT_TRUE(m_thread->HasDevice());
    EXPECT_NE(m_renderer.GetDevice(), nullptr);
    EXPECT_EQ(RenderThread::GetInstance(), m_thread.get());
    EXPECT_TRUE(m_thread->IsRunning());
    EXPECT_TRUE(m_thread->GetLoadingThread().IsRunning());
    EXPECT_TRUE(m_thread->GetProcessThread().IsRunning());
}

TEST_F(RenderThreadTest, AHeadlessScopeHidesTheInstanceFromItsOwnThreadOnly)
{
    {
        HeadlessScope headless;
        EXPECT_EQ(RenderThread::GetInstance(), nullptr);
        {
            // Leaving this inner scope must not uncover the instance again. The check after the
            // block would fail if the scope were a plain flag cleared by whichever destructor runs
            // first.
            HeadlessScope nested;
            EXPECT_EQ(RenderThread::GetInstance(), nullptr);
        }
        EXPECT_EQ(RenderThread::GetInstance(), nullptr) << "the outer scope still holds";
        RenderThread* seenByOther = nullptr;
        std::thread other([&seenByOther] { seenByOther = RenderThread::GetInstance(); });
        // The join comes before the read, so a plain pointer is enough here. The render-thread
        // probe below uses an atomic instead, since the value crosses between two threads that
        // both live on.
        other.join();
        EXPECT_EQ(seenByOther, m_thread.get());
        std::atomic<RenderThread*> seenByRenderThread{nullptr};
        ASSERT_TRUE(RunOnRenderThread(*m_thread, [&] { seenByRenderThread = RenderThread::GetInstance(); }));
        EXPECT_EQ(seenByRenderThread.load(), m_thread.get());
    }
    EXPECT_EQ(RenderThread::GetInstance(), m_thread.get());
}

TEST_F(RenderThreadTest, UpdateRunsBeforeRenderBeforeReleaseInAFrame)
{
    RunLog log;
    // The works are added in the reverse of the expected order, so the log can only match if the
    // queue kind decides the order between kinds. The two updates show that works of one kind keep
    // the order in which they were added.
    m_thread->AddWork(MakeRenderWork([&] { log.Add("release"); }, RenderWorkerBase::QUEUE_RELEASE));
    m_thread->AddWork(MakeRenderWork([&] { log.Add("render"); }, RenderWorkerBase::QUEUE_RENDER));
    m_thread->AddWork(MakeRenderWork([&] { log.Add("update 1"); }, RenderWorkerBase::QUEUE_UPDATE));
    m_thread->AddWork(MakeRenderWork([&] { log.Add("update 2"); }, RenderWorkerBase::QUEUE_UPDATE));
    // The callback given to the frame end is logged after the render work and before the release
    // work. Release comes last in a frame, so waiting for it means the log is complete.
    EndFrame(*m_thread, [&] { log.Add("end"); });
    ASSERT_TRUE(WaitUntil([&] { return log.Has("release"); }));
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{"update 1", "update 2", "render", "end", "release"}));
}

TEST_F(RenderThreadTest, WithoutAFrameEndOnlyUpdateWorkRuns)
{
    RunLog log;
    // Render and release go in first while the frame stays open. If works ran merely in the order
    // they were added, "render" would lead the log.
    m_thread->AddWork(MakeRenderWork([&] { log.Add("render"); }, RenderWorkerBase::QUEUE_RENDER));
    m_thread->AddWork(MakeRenderWork([&] { log.Add("release"); }, RenderWorkerBase::QUEUE_RELEASE));
    m_thread->AddWork(MakeRenderWork([&] { log.Add("update 1"); }));
    ASSERT_TRUE(WaitUntil([&] { return log.Has("update 1"); }));
    // A second update of the same open frame runs too; the render and release works still wait.
    m_thread->AddWork(MakeRenderWork([&] { log.Add("update 2"); }));
    ASSERT_TRUE(WaitUntil([&] { return log.Has("update 2"); }));
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{"update 1", "update 2"}));
    // The update works ran without the consumer moving on: it still stands at frame 0, because
    // only a frame end lets it advance.
    EXPECT_EQ(m_thread->GetConsumerFrame(), 0u);

    // Ending the frame lets the held works run. Release is waited for separately because it
    // follows the frame's end callback.
    Flush();
    ASSERT_TRUE(WaitUntil([&] { return log.Has("release"); }));
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{"update 1", "update 2", "render", "release"}));
}

TEST_F(RenderThreadTest, ProducerWaitsWhileMoreThanTwoFramesArePending)
{
    std::atomic<bool> hold{true};
    std::atomic<bool> holding{false};
    // This work occupies the render thread until hold is cleared, so no frame can be consumed
    // meanwhile. It captures locals by reference and must have finished before the test returns.
    m_thread->AddWork(MakeRenderWork(
        [&]
        {
            holding = true;
            while (hold.load())
                std::this_thread::yield();
        }));
    // Without this wait the producer could end frames before the render thread is stuck, and some
    // would be consumed, so the pending count might not reach 3.
    ASSERT_TRUE(WaitUntil([&] { return holding.load(); }));

    std::atomic<int> framesEnded{0};
    // The frames are ended on a thread of their own because the third end blocks. On the test
    // thread that would be a deadlock, as only the test thread clears hold. framesEnded is raised
    // after EndFrame returns, so it counts finished calls: the first two return with 1 and 2
    // frames pending, the third waits at 3.
    std::thread producer(
        [&]
        {
            for (int frame = 0; frame < 3; ++frame)
            {
                EndFrame(*m_thread);
                framesEnded.fetch_add(1);
            }
        });
    ASSERT_TRUE(WaitUntil([&] { return m_thread->GetPendingFrames() == 3; }));
    // The render thread is held: the third frame end cannot return while three are pending.
    EXPECT_EQ(framesEnded.load(), 2);

    // Once the render thread moves again the pending count falls to 2 or less, which is what
    // releases the third call.
    hold = false;
    ASSERT_TRUE(WaitUntil([&] { return framesEnded.load() == 3; }));
    EXPECT_LE(m_thread->GetPendingFrames(), 2);
    producer.join();
}

TEST_F(RenderThreadTest, QueueingFromTheRenderThreadNeverWaits)
{
    std::atomic<bool> queued{false};
    std::atomic<int> ran{0};
    m_thread->AddWork(MakeRenderWork(
        [&]
        {
            // Eight frame ends from inside a work take the pending count well past the limit of
            // two. Waiting here would never end, since the waiting thread is the one that has to
            // consume the frames.
            for (int frame = 0; frame < 8; ++frame)
                EndFrame(*m_thread, [&] { ran.fetch_add(1); });
            queued = true;
        }));
    ASSERT_TRUE(WaitUntil([&] { return queued.load(); }));
    ASSERT_TRUE(WaitUntil([&] { return ran.load() == 8; }));
    EXPECT_EQ(m_thread->GetPendingFrames(), 0);
}

TEST_F(RenderThreadTest, DelayedWorkRunsOncePerFrameInTheNextSlot)
{
    // With a frame delta of 0.25 a delay of 1.0 might be taken for four frames of waiting. The
    // test pins the opposite: each requeued run comes exactly one frame after the one before.
    m_renderer.SetFrameDelta(0.25f);
    std::vector<uint32_t> frames;
    std::atomic<int> runs{0};
    std::atomic<int> destroyed{0};
    auto* work = new RenderWork(
        [&](RenderWork& self, Renderer&)
        {
            frames.push_back(m_thread->GetConsumerFrame());
            // fetch_add returns the old count, so the first three runs compute 1, 2 and 3 and ask
            // for another round with a delay of 1. The fourth computes 4, sets the delay to 0, and
            // the work is deleted instead of requeued.
            self.SetDelay(runs.fetch_add(1) + 1 < 4 ? 1.0f : 0.0f);
            return true;
        },
        RenderWorkerBase::QUEUE_UPDATE, false, 0, &destroyed);
    m_thread->AddWork(work);
    // Ten frames are more than the four runs need. The bound makes a work that is never deleted
    // fail the assertion below instead of looping for good.
    for (int frame = 0; frame < 10 && destroyed.load() == 0; ++frame)
        Flush();
    ASSERT_EQ(destroyed.load(), 1);
    ASSERT_EQ(frames.size(), 4u);
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ(frames[i], frames[i - 1] + 1);
}

TEST_F(RenderThreadTest, DelayedWorkCancelledByItsOwnerIsDeletedUnrun)
{
    m_renderer.SetFrameDelta(0.25f);
    constexpr uint64_t kOwner = 77;
    std::atomic<int> runs{0};
    std::atomic<int> destroyed{0};
    std::vector<float> updates;
    m_thread->AddWork(new RenderWork(
        [&](RenderWork& self, Renderer&)
        {
            runs.fetch_add(1);
            self.SetDelay(1.0f);
            // The list is copied out on every run because the work, and its list with it, is gone
            // by the time the test looks at it.
            updates = self.m_updates;
            return true;
        },
        RenderWorkerBase::QUEUE_UPDATE, false, kOwner, &destroyed));
    std::atomic<int> otherDestroyed{0};
    // Another owner's delayed work in the same slot is left alone.
    m_thread->AddWork(new RenderWork(
        [](RenderWork& self, Renderer&)
        {
            self.SetDelay(1.0f);
            return true;
        },
        RenderWorkerBase::QUEUE_UPDATE, false, kOwner + 1, &otherDestroyed));
    Flush();
    Flush();
    // Two flushes must give the first run and at least one delayed run; otherwise the cancel below
    // would not be acting on a work that had already been requeued.
    ASSERT_GE(runs.load(), 2);

    int runsAtCancel = 0;
    // The cancel has to run on the render thread, as it is refused elsewhere. Queued as render
    // work it also comes after the frame's updates, so runsAtCancel already holds this frame's
    // run. The two flushes after it would expose a work that came back.
    m_thread->AddWork(MakeRenderWork(
        [&]
        {
            runsAtCancel = runs.load();
            m_thread->CancelWorkByOwner(kOwner);
        },
        RenderWorkerBase::QUEUE_RENDER));
    Flush();
    Flush();
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_EQ(runs.load(), runsAtCancel);
    EXPECT_EQ(otherDestroyed.load(), 0);
    // Each requeue handed the work the frame delta.
    ASSERT_FALSE(updates.empty());
    EXPECT_FLOAT_EQ(updates.front(), 0.25f);
    // The other work is still waiting; the shutdown drops it.
    m_thread.reset();
    EXPECT_EQ(otherDestroyed.load(), 1);
}

TEST_F(RenderThreadTest, CancelAndRequeueOffTheRenderThreadAreRefused)
{
    Common::CAssertCapture asserts;
    // Both calls are made from the test thread, so each must report once, giving two equal
    // messages.
    m_thread->CancelWorkByOwner(1);
    auto* work = MakeRenderWork(nullptr);
    m_thread->RequeueWork(work);
    EXPECT_EQ(asserts.Messages(), (std::vector<std::string>{"Wrong thread access", "Wrong thread access"}));
    // A refused requeue does not take the work over, so it still belongs to the test and has to be
    // deleted here.
    delete work;
}

TEST_F(RenderThreadTest, TwoProducersEndingFramesRunEachWorkOnceInProducerOrder)
{
    constexpr int kWorks = 400;
    std::vector<int> fromMain;
    std::vector<int> fromProcess;
    auto queueWorks = [this](std::vector<int>& into)
    {
        // Every third work also ends the frame: i = 2, 5, up to 398, which makes 133 frame ends
        // per producer. Work 399 ends none, so the last frame stays open until the flush. Each
        // work appends to its producer's own vector, and only the render thread runs them, so the
        // vectors need no lock.
        for (int i = 0; i < kWorks; ++i)
            m_thread->AddWork(MakeRenderWork([&into, i] { into.push_back(i); },
                                             RenderWorkerBase::QUEUE_RENDER, i % 3 == 2));
    };
    std::atomic<bool> processDone{false};
    m_thread->GetProcessThread().AddWork(MakeThreadWork(
        [&]
        {
            queueWorks(fromProcess);
            processDone = true;
        }));
    queueWorks(fromMain);
    // processDone says that the second producer has queued everything, not that the works ran. The
    // flush must come after it, or late works could land behind the flushed frame.
    ASSERT_TRUE(WaitUntil([&] { return processDone.load(); }));
    Flush();

    // Comparing with 0 to 399 catches a lost, doubled or reordered work in one go. How the two
    // producers interleave is left open.
    std::vector<int> expected(kWorks);
    for (int i = 0; i < kWorks; ++i)
        expected[i] = i;
    EXPECT_EQ(fromMain, expected);
    EXPECT_EQ(fromProcess, expected);
}

TEST_F(RenderThreadTest, DefaultBucketTakesSlotZero)
{
    Bucket* bucket = m_thread->GetDefaultBucket();
    ASSERT_NE(bucket, nullptr);
    EXPECT_STREQ(bucket->GetName(), "Default");
    EXPECT_STREQ(bucket->GetFolder(), ".\\");
    EXPECT_EQ(bucket->GetIndex(), 0u);
    EXPECT_EQ(bucket->GetRefCount(), 1);
    EXPECT_EQ(m_thread->GetBucketSlot(0), bucket);
}

TEST_F(RenderThreadTest, LastBucketReleaseCancelsItsWorksAndFreesIt)
{
    Common::CLogCapture logs;
    Bucket* bucket = m_thread->CreateBucket("ZorGui_Bucket");
    // Slot 0 belongs to the default bucket, so the first one created gets index 1.
    ASSERT_EQ(bucket->GetIndex(), 1u);
    bucket->AddRef(); // a load holds it

    // A delayed work of the bucket keeps waiting until the bucket goes.
    std::atomic<int> destroyed{0};
    m_thread->AddWork(new RenderWork(
        [](RenderWork& self, Renderer&)
        {
            self.SetDelay(1.0f);
            return true;
        },
        RenderWorkerBase::QUEUE_UPDATE, false, bucket->GetOwnerKey(), &destroyed));

    // Deleting empties the slot and drops one of the two references. The load's reference keeps
    // the object alive, which is why its count may still be read, and the flush shows that no
    // deletion was queued.
    m_thread->DeleteBucket(bucket);
    EXPECT_EQ(m_thread->GetBucketSlot(1), nullptr);
    EXPECT_EQ(bucket->GetRefCount(), 1);
    Flush();
    EXPECT_FALSE(logs.Contains("DeleteBucketWorker::DoWork"));

    // Start-up may already have traced such resets, so the counts are taken beforehand and only
    // the growth is checked.
    const size_t geometryResets = m_settings->CountTraced("SetFVF 0x2");
    const size_t textureResets = m_settings->CountTraced("SetTexture 7 null");
    bucket->Release(); // the load is done: the bucket goes on the render thread
    Flush();
    Flush();
    EXPECT_TRUE(logs.Contains("DeleteBucketWorker::DoWork"));
    EXPECT_EQ(destroyed.load(), 1);
    // The deletion unbound the device's geometry and textures.
    EXPECT_GT(m_settings->CountTraced("SetFVF 0x2"), geometryResets);
    EXPECT_GT(m_settings->CountTraced("SetTexture 7 null"), textureResets);
}

TEST_F(RenderThreadTest, BucketSlotReports)
{
    Common::CAssertCapture asserts;
    // A missing name is reported, yet the bucket is still made, with an empty name.
    Bucket* unnamed = m_thread->CreateBucket(nullptr);
    EXPECT_TRUE(asserts.Contains("User Bucket need a name"));
    ASSERT_NE(unnamed, nullptr);
    EXPECT_STREQ(unnamed->GetName(), "");

    // Slot 0 is the default bucket, the unnamed one takes 1 and the thirteen levels take 2 to 14,
    // so fifteen are in place without a report. The next gets index 15 and triggers the message,
    // but is created all the same.
    std::vector<Bucket*> buckets{unnamed};
    for (int i = 0; i < 13; ++i)
        buckets.push_back(m_thread->CreateBucket("Level"));
    EXPECT_FALSE(asserts.Contains("Too much number of buckets should be <16"));
    buckets.push_back(m_thread->CreateBucket("Sixteenth"));
    EXPECT_TRUE(asserts.Contains("Too much number of buckets should be <16"));
    EXPECT_EQ(buckets.back()->GetIndex(), 15u);

    // The later slots move down; living buckets keep their index, and the next bucket takes
    // the lowest free one.
    Bucket* third = buckets[2];
    // buckets[1] has index 2 and buckets[2] has index 3. After the delete the latter sits in slot
    // 2 and still answers 3, so a slot position must not be used as a bucket's index.
    m_thread->DeleteBucket(buckets[1]);
    EXPECT_EQ(third->GetIndex(), 3u);
    EXPECT_EQ(m_thread->GetBucketSlot(2), third);
    Bucket* reused = m_thread->CreateBucket("Reused");
    EXPECT_EQ(reused->GetIndex(), 2u);
    // The new bucket replaces the deleted pointer, so the loop at the end deletes every bucket
    // exactly once.
    buckets[1] = reused;

    // This bucket is built on the stack and is in no slot. DeleteBucket reports that but still
    // drops a reference; the second AddRef keeps the count at 1, so the stack object is not sent
    // for deletion.
    Bucket stranger(*m_thread, 99, "Stranger");
    stranger.AddRef();
    stranger.AddRef();
    asserts.Clear();
    m_thread->DeleteBucket(&stranger);
    EXPECT_TRUE(asserts.Contains("Bucket not in slot !"));
    EXPECT_EQ(stranger.GetRefCount(), 1);
    for (Bucket* bucket : buckets)
        m_thread->DeleteBucket(bucket);
    Flush();
}

TEST(RenderThreadStopTest, ReleaseStopsTheThreadAndReleasesTheRenderer)
{
    // The renderer is declared before the thread and so outlives it.
    Renderer renderer;
    auto settings = UseNullSystem(renderer);
    RenderThread thread;
    thread.SetRenderer(&renderer);
    thread.SetInitDesc(NullDeviceDesc());
    ASSERT_TRUE(thread.Start());
    ASSERT_NE(renderer.GetDevice(), nullptr);

    std::atomic<bool> releaseRan{false};
    // No frame end follows this release work, so it runs only if the stop drains what is still
    // queued.
    thread.AddWork(MakeRenderWork([&] { releaseRan = true; }, RenderWorkerBase::QUEUE_RELEASE));
    thread.Release();
    ASSERT_TRUE(WaitUntil([&] { return !thread.IsRunning(); }));
    ASSERT_TRUE(WaitUntil([&] { return !thread.GetLoadingThread().IsRunning(); }));
    ASSERT_TRUE(WaitUntil([&] { return !thread.GetProcessThread().IsRunning(); }));
    EXPECT_TRUE(releaseRan.load());
    EXPECT_EQ(renderer.GetDevice(), nullptr);
    EXPECT_EQ(thread.GetRenderer(), nullptr);
    // The stop unbound geometry and textures before the renderer let its device go.
    EXPECT_GE(settings->CountTraced("SetFVF 0x2"), 1u);
    EXPECT_GE(settings->CountTraced("SetTexture 7 null"), 1u);
}

TEST(RenderThreadStopTest, WorksQueuedAfterTheStopAreDroppedAndTheirQueriesCancelled)
{
    Renderer renderer;
    auto thread = std::make_unique<RenderThread>();
    thread->SetRenderer(&renderer);
    // An empty initial work is enough, and no null system is installed: the test only needs a
    // thread that starts and stops.
    thread->SetInitialWorker(MakeRenderWork(nullptr), RendererInitDesc());
    ASSERT_TRUE(thread->Start());
    thread->Release();
    ASSERT_TRUE(WaitUntil([&] { return !thread->IsRunning(); }));

    // The query is taken after the stop, when no consumer is left to settle it. Adding a work must
    // therefore cancel it at once, and the held pointer lets the status be read again after the
    // thread is destroyed.
    spQuery query = thread->CreateQuery(__FILE__, __LINE__);
    std::atomic<int> ran{0};
    thread->AddWork(MakeRenderWork([&] { ran.fetch_add(1); }, RenderWorkerBase::QUEUE_RENDER));
    EXPECT_EQ(query->GetStatus(), QueryBase::STATUS_CANCELLED);
    thread.reset();
    EXPECT_EQ(ran.load(), 0);
    EXPECT_EQ(query->GetStatus(), QueryBase::STATUS_CANCELLED);
}
