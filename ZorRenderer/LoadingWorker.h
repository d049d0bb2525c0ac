// Works of the loading and process threads: hand-over to the process and render threads,
// the delay-render fence, the delayed release of a device object and the releases that end
// both threads.
#pragma once

#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/RenderWorker.h"
#include "ZorRenderer/ThreadedWorkManager.h"

namespace ZorRenderer
{
// On the loading thread: queues the wrapped work on the process thread, carrying its own query.
class AddProcessWorkWorker : public PooledWorker<AddProcessWorkWorker, RenderThread>
{
public:
    explicit AddProcessWorkWorker(ThreadWorkerBase* work) : m_pWork(work) {}
    ~AddProcessWorkWorker() override;
    bool DoWork(RenderThread& owner) override;

private:
    ThreadWorkerBase* m_pWork;
};

// Queues the wrapped work on the render thread.
class AddRendererWorker : public PooledWorker<AddRendererWorker, RenderThread>
{
public:
    explicit AddRendererWorker(RenderWorkerBase* work) : m_work(work, 0) {}
    int GetQueue() const override { return m_work.GetQueue(); }
    bool DoWork(RenderThread& owner) override;

private:
    DelayedRenderWork m_work;
};

// Second step of the fence: after everything queued before it here, on to the process thread.
class LoadingThreadDelayRenderWorkWorker
    : public PooledWorker<LoadingThreadDelayRenderWorkWorker, RenderThread>
{
public:
    LoadingThreadDelayRenderWorkWorker(RenderWorkerBase* work, int count) : m_work(work, count) {}
    int GetQueue() const override { return m_work.GetQueue(); }
    bool DoWork(RenderThread& owner) override;

private:
    DelayedRenderWork m_work;
};

// Last step of the fence: the work goes to the render thread, or round once more.
class ProcessThreadDelayRenderWorkWorker
    : public PooledWorker<ProcessThreadDelayRenderWorkWorker, RenderThread>
{
public:
    ProcessThreadDelayRenderWorkWorker(RenderWorkerBase* work, int count) : m_work(work, count) {}
    int GetQueue() const override { return m_work.GetQueue(); }
    bool DoWork(RenderThread& owner) override;

private:
    DelayedRenderWork m_work;
};

// On the loading thread: sends the release of the reference's device object through the
// process thread to the render thread, behind every load and processing queued before it.
class DelayReleaseBufferReferenceHandleWorker
    : public PooledWorker<DelayReleaseBufferReferenceHandleWorker, RenderThread>
{
public:
    DelayReleaseBufferReferenceHandleWorker(BufferReference* reference, Bucket* bucket)
        : m_pReference(reference), m_bucket(bucket)
    {
    }
    bool DoWork(RenderThread& owner) override;

private:
    BufferReference* m_pReference;
    // The reference's bucket stays until the release has run.
    BucketHold m_bucket;
};

// Ends the loading thread.
class ReleaseWorker : public PooledWorker<ReleaseWorker, RenderThread>
{
public:
    bool DoWork(RenderThread&) override { return false; }
};

// Ends the process thread.
class ReleaseProcessWorker : public PooledWorker<ReleaseProcessWorker, RenderThread>
{
public:
    bool DoWork(RenderThread&) override { return false; }
};
} // namespace ZorRenderer
