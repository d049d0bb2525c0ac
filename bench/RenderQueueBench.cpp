// Moving works from a producer to the renderer's threads: through the render thread's frame
// ring and through the loading thread's work list, beside a plain mutex and condition
// variable queue with one consumer thread doing the same.
// links: ZorRenderer
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/LoadingThread.h"
#include "ZorRenderer/RenderThread.h"

namespace
{
constexpr int kWorks = 1000;
// With 1000 works this makes 100 frames per iteration. kWorks has to stay a multiple of it for the
// last work of a batch to end a frame.
constexpr int kWorksPerFrame = 10;

// Raised by the consumer threads and polled by the producer. Relaxed increments are enough, since
// only the number matters and no other data is published through it.
std::atomic<int> s_done{0};

class CountRenderWork : public ZorRenderer::PooledWorker<CountRenderWork, ZorRenderer::Renderer>
{
public:
    explicit CountRenderWork(bool endsFrame) : m_endsFrame(endsFrame) {}
    bool IsCounted() const override { return m_endsFrame; }
    int GetQueue() const override { return QUEUE_RENDER; }
    bool DoWork(ZorRenderer::Renderer&) override
    {
        s_done.fetch_add(1, std::memory_order_relaxed);
        return true;
    }

private:
    bool m_endsFrame;
};

// DoWork ignores its thread argument, which lets PlainQueue call Count directly on the same type
// without having a RenderThread.
class CountThreadWork : public ZorRenderer::PooledWorker<CountThreadWork, ZorRenderer::RenderThread>
{
public:
    bool DoWork(ZorRenderer::RenderThread&) override
    {
        Count();
        return true;
    }
    void Count() { s_done.fetch_add(1, std::memory_order_relaxed); }
};

// One started render thread for the whole run.
ZorRenderer::RenderThread& Thread()
{
    // Declared before s_thread and so destroyed after it: the thread holds a pointer to this
    // renderer.
    static ZorRenderer::Renderer s_renderer;
    static std::unique_ptr<ZorRenderer::RenderThread> s_thread = []
    {
        auto thread = std::make_unique<ZorRenderer::RenderThread>();
        thread->SetRenderer(&s_renderer);
        thread->Start();
        return thread;
    }();
    return *s_thread;
}

// Spins until the count is reached, so it never returns if fewer works than that were queued since
// the last reset.
void WaitDone(int count)
{
    while (s_done.load() < count)
        std::this_thread::yield();
}

void RenderRing(benchmark::State& state)
{
    ZorRenderer::RenderThread& thread = Thread();
    for (auto _ : state)
    {
        // Resetting is sound only because WaitDone has seen all works of the former batch; a late
        // one would be counted into this batch.
        s_done = 0;
        for (int i = 0; i < kWorks; ++i)
            thread.AddWork(new CountRenderWork(i % kWorksPerFrame == kWorksPerFrame - 1));
        WaitDone(kWorks);
    }
    state.SetItemsProcessed(state.iterations() * kWorks);
}
// The works run on another thread, so the rate is taken from wall time and not from the CPU time
// of the producer.
BENCHMARK(RenderRing)->UseRealTime();

void LoadingThreadList(benchmark::State& state)
{
    ZorRenderer::LoadingThread& loading = Thread().GetLoadingThread();
    for (auto _ : state)
    {
        s_done = 0;
        for (int i = 0; i < kWorks; ++i)
            loading.AddWork(new CountThreadWork());
        WaitDone(kWorks);
    }
    state.SetItemsProcessed(state.iterations() * kWorks);
}
BENCHMARK(LoadingThreadList)->UseRealTime();

// The reference: heap works through a std::mutex and std::condition_variable queue.
class PlainQueue
{
public:
    PlainQueue() : m_consumer([this] { Consume(); }) {}
    ~PlainQueue()
    {
        // The null work is the stop mark. The queue is first in, first out, so works pushed
        // earlier are still done and freed before the consumer leaves.
        Push(nullptr);
        m_consumer.join();
    }
    void Push(CountThreadWork* work)
    {
        {
            std::lock_guard lock(m_mutex);
            m_works.push_back(work);
        }
        // Notifies after the lock is released, so the woken consumer does not run straight into a
        // held mutex.
        m_ready.notify_one();
    }

private:
    void Consume()
    {
        for (;;)
        {
            std::unique_lock lock(m_mutex);
            // The predicate covers spurious wake-ups and a push that came before the wait.
            m_ready.wait(lock, [this] { return !m_works.empty(); });
            CountThreadWork* work = m_works.front();
            m_works.pop_front();
            // Counting and freeing happen outside the lock, so the producer can push meanwhile.
            lock.unlock();
            if (!work)
                return;
            work->Count();
            delete work;
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<CountThreadWork*> m_works;
    // Must stay the last member: the thread starts in the constructor and uses the mutex, the
    // condition variable and the deque at once.
    std::thread m_consumer;
};

void MutexConditionQueue(benchmark::State& state)
{
    // Lives outside the loop, so starting and joining the consumer is not timed.
    PlainQueue queue;
    for (auto _ : state)
    {
        s_done = 0;
        for (int i = 0; i < kWorks; ++i)
            queue.Push(new CountThreadWork());
        WaitDone(kWorks);
    }
    state.SetItemsProcessed(state.iterations() * kWorks);
}
BENCHMARK(MutexConditionQueue)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
