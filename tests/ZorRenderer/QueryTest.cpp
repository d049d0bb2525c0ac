// Work queries: status along a work's life on the render, loading and process threads, the
// registration rules and the pool.
#include <gtest/gtest.h>

#include "Common/Assert.h"
#include "RenderTestSupport.h"
#include "Support/AssertCapture.h"

using namespace ZorRenderer;
using namespace RenderTest;

namespace
{
using QueryTest = RenderThreadFixture;
}

TEST_F(QueryTest, StatusFollowsTheWorkFromCreatedToDone)
{
    spQuery query(QueryBase::Create(__FILE__, __LINE__));
    EXPECT_EQ(query->GetStatus(), QueryBase::STATUS_CREATED);
    // Registering a query does not change its status; it becomes queued when the next AddWork
    // picks it up.
    m_thread->SetQuery(query);
    EXPECT_EQ(query->GetStatus(), QueryBase::STATUS_CREATED);

    std::atomic<int> seenWhileRunning{-1};
    // The render queue keeps the work until the frame ends, so the queued status can be read
    // without a race.
    m_thread->AddWork(
        MakeRenderWork([&] { seenWhileRunning = query->GetStatus(); }, RenderWorkerBase::QUEUE_RENDER));
    EXPECT_EQ(query->GetStatus(), QueryBase::STATUS_QUEUED);
    Flush();
    EXPECT_EQ(seenWhileRunning.load(), QueryBase::STATUS_RUNNING);
    EXPECT_EQ(query->GetStatus(), QueryBase::STATUS_DONE);
}

TEST_F(QueryTest, CancelledWorkEndsCancelled)
{
    constexpr uint64_t kOwner = 5;
    std::atomic<bool> gate{false};
    std::atomic<bool> cancelling{false};
    // The canceller runs in frame 0 and waits until the work is queued in frame 1.
    m_thread->AddWork(MakeRenderWork(
        [&]
        {
            cancelling = true;
            // Holds the render thread inside frame 0, so the cancellation cannot come before the
            // work it is meant to find.
            while (!gate.load())
                std::this_thread::yield();
            m_thread->CancelWorkByOwner(kOwner);
        },
        RenderWorkerBase::QUEUE_RENDER));
    EndFrame(*m_thread);
    // Without this wait the owned work could be queued before the canceller has started.
    ASSERT_TRUE(WaitUntil([&] { return cancelling.load(); }));

    // CreateQuery also registers the query, so the next work added carries it.
    spQuery query = m_thread->CreateQuery(__FILE__, __LINE__);
    std::atomic<int> destroyed{0};
    std::atomic<bool> ran{false};
    m_thread->AddWork(new RenderWork(
        [&](RenderWork&, Renderer&)
        {
            ran = true;
            return true;
        },
        RenderWorkerBase::QUEUE_RENDER, false, kOwner, &destroyed));
    // Opened only now that the owned work is in the queue.
    gate = true;
    Flush();
    EXPECT_FALSE(ran.load());
    // A cancelled work is still destroyed, once, although its function never ran.
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_EQ(query->GetStatus(), QueryBase::STATUS_CANCELLED);
}

TEST_F(QueryTest, ASecondRegistrationCancelsTheFirst)
{
    Common::CAssertCapture asserts;
    spQuery first = m_thread->CreateQuery(__FILE__, __LINE__);
    // No work was added in between, so the first query is still waiting for one; it is cancelled
    // and the second takes its place.
    spQuery second = m_thread->CreateQuery(__FILE__, __LINE__);
    EXPECT_TRUE(asserts.Contains("Query already set"));
    EXPECT_EQ(first->GetStatus(), QueryBase::STATUS_CANCELLED);
    // Carries the second query; the first stays cancelled to the end.
    m_thread->AddWork(MakeRenderWork(nullptr));
    // An update work wakes the idle render loop, which may run it before the frame ends.
    const int32_t carried = second->GetStatus();
    EXPECT_TRUE(carried == QueryBase::STATUS_QUEUED || carried == QueryBase::STATUS_DONE) << carried;
    Flush();
    EXPECT_EQ(second->GetStatus(), QueryBase::STATUS_DONE);
    EXPECT_EQ(first->GetStatus(), QueryBase::STATUS_CANCELLED);
}

TEST_F(QueryTest, ARegistrationIsCarriedByExactlyOneWork)
{
    spQuery query = m_thread->CreateQuery(__FILE__, __LINE__);
    // Both flags start at the opposite of what is expected, so a work that never ran fails the
    // test.
    std::atomic<bool> firstHad{false};
    std::atomic<bool> secondHad{true};
    m_thread->AddWork(new RenderWork(
        [&](RenderWork& self, Renderer&)
        {
            firstHad = self.GetQuery() == query;
            return true;
        }));
    m_thread->AddWork(new RenderWork(
        [&](RenderWork& self, Renderer&)
        {
            secondHad = static_cast<bool>(self.GetQuery());
            return true;
        }));
    Flush();
    EXPECT_TRUE(firstHad.load());
    EXPECT_FALSE(secondHad.load());
    // A null registration on the render thread does nothing.
    m_thread->SetQuery(spQuery());
    spQuery next = m_thread->CreateQuery(__FILE__, __LINE__);
    // The null leaves the waiting query in place, and the work added next still carries it to
    // done. On the loading thread a null cancels the query instead.
    m_thread->SetQuery(spQuery());
    m_thread->AddWork(MakeRenderWork(nullptr));
    Flush();
    EXPECT_EQ(next->GetStatus(), QueryBase::STATUS_DONE);
}

TEST_F(QueryTest, QueryHandedFromLoadingToProcessingIsDoneOnlyAfterTheProcessingWork)
{
    LoadingThread& loading = m_thread->GetLoadingThread();
    // Taken before the work is added, because the counter may already be above zero; the wait
    // below looks for one more than this.
    const int loadingFinished = loading.GetFinishedWork();
    std::atomic<bool> gate{false};
    std::atomic<bool> processing{false};
    spQuery query = m_thread->CreateLoadingQuery(__FILE__, __LINE__);
    loading.AddWork(new ThreadWork(
        [&](ThreadWork& self, RenderThread& owner)
        {
            // Hands the query on from inside the loading work. The process thread must have it
            // before AddWork, since that call attaches it to the work.
            owner.GetProcessThread().SetQuery(self.GetQuery());
            owner.GetProcessThread().AddWork(MakeThreadWork(
                [&]
                {
                    processing = true;
                    while (!gate.load())
                        std::this_thread::yield();
                }));
            // The processing work is already running when the loader ends.
            while (!processing.load())
                std::this_thread::yield();
            return true;
        }));
    ASSERT_TRUE(WaitUntil([&] { return loading.GetFinishedWork() == loadingFinished + 1; }));
    // The loading work has finished, but the processing work that now shares the query is held at
    // the gate, so the query must not be done yet.
    EXPECT_EQ(query->GetStatus(), QueryBase::STATUS_RUNNING);
    gate = true;
    // Also keeps gate and processing alive until the processing work, which refers to them, has
    // left its loop.
    ASSERT_TRUE(WaitUntil([&] { return query->GetStatus() == QueryBase::STATUS_DONE; }));
}

TEST_F(QueryTest, QueryThroughAddProcessWorkIsDoneAfterTheWrappedWork)
{
    LoadingThread& loading = m_thread->GetLoadingThread();
    const int loadingFinished = loading.GetFinishedWork();
    std::atomic<bool> gate{false};
    spQuery query = m_thread->CreateLoadingQuery(__FILE__, __LINE__);
    // The loading thread counts one finished work for the hand-over, while the wrapped work itself
    // waits at the gate.
    loading.AddProcessWork(MakeThreadWork(
        [&]
        {
            while (!gate.load())
                std::this_thread::yield();
        }));
    ASSERT_TRUE(WaitUntil([&] { return loading.GetFinishedWork() == loadingFinished + 1; }));
    // Only "not done" is certain here: the process thread may or may not have started the wrapped
    // work yet.
    EXPECT_NE(query->GetStatus(), QueryBase::STATUS_DONE);
    gate = true;
    ASSERT_TRUE(WaitUntil([&] { return query->GetStatus() == QueryBase::STATUS_DONE; }));
}

TEST_F(QueryTest, NullRegistrationOnTheLoadingThreadClearsTheCarry)
{
    Common::CAssertCapture asserts;
    spQuery query = m_thread->CreateLoadingQuery(__FILE__, __LINE__);
    m_thread->GetLoadingThread().SetQuery(spQuery());
    EXPECT_EQ(query->GetStatus(), QueryBase::STATUS_CANCELLED);
    // Three outcomes: -1 means the work has not run, 0 that it ran without a query, 1 that it
    // carried one.
    std::atomic<int> carried{-1};
    m_thread->GetLoadingThread().AddWork(new ThreadWork(
        [&](ThreadWork& self, RenderThread&)
        {
            carried = self.GetQuery() ? 1 : 0;
            return true;
        }));
    ASSERT_TRUE(WaitUntil([&] { return carried.load() >= 0; }));
    EXPECT_EQ(carried.load(), 0);
}

TEST(QueryPoolTest, OnlyFinishedQueriesReturnToThePool)
{
    struct Case
    {
        int32_t status;
        bool returned;
    };
    const Case cases[] = {
        {QueryBase::STATUS_CREATED, false},  {QueryBase::STATUS_QUEUED, false},
        {QueryBase::STATUS_RUNNING, false},  {QueryBase::STATUS_DONE, true},
        {QueryBase::STATUS_CANCELLED, true},
    };
    for (const Case& c : cases)
    {
        // The counter covers the whole pool, and cases that keep their query raise it for good, so
        // each case measures from its own start.
        const size_t before = QueryBase::GetPoolInUseCount();
        // The raw pointer is for looking only; the references are those of the two smart pointers
        // below.
        QueryBase* raw = QueryBase::Create(__FILE__, __LINE__);
        {
            spQuery first(raw);
            spQuery copy = first;
            EXPECT_EQ(raw->GetRefCount(), 2);
            copy = nullptr;
            EXPECT_EQ(raw->GetRefCount(), 1);
            // Set directly, without any work, so that each status can be tried at the moment the
            // last reference goes.
            raw->SetStatus(c.status);
            EXPECT_EQ(QueryBase::GetPoolInUseCount(), before + 1);
        }
        // The last reference ended with the block. Done and cancelled queries go back to the pool,
        // while the other three statuses leave the query counted as in use.
        EXPECT_EQ(QueryBase::GetPoolInUseCount(), c.returned ? before : before + 1) << "status " << c.status;
    }
}
