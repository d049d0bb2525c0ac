// Render-thread works of the thread itself: its release, the deletion of a bucket and the
// first step of the delay-render fence.
#pragma once

#include <utility>

#include "ZorRenderer/RenderThread.h"

namespace ZorRenderer
{
// Ends a frame in the release queue and stops the render thread.
class ReleaseRendererWorker : public PooledWorker<ReleaseRendererWorker, Renderer>
{
public:
    bool IsCounted() const override { return true; }
    int GetQueue() const override { return QUEUE_RELEASE; }
    bool DoWork(Renderer& renderer) override;
};

// Cancels the bucket's pending works, unbinds the device's bindings and frees the bucket.
class DeleteBucketWorker : public PooledWorker<DeleteBucketWorker, Renderer>
{
public:
    explicit DeleteBucketWorker(Bucket* bucket) : m_pBucket(bucket) {}
    ~DeleteBucketWorker() override;
    int GetQueue() const override { return QUEUE_RELEASE; }
    bool DoWork(Renderer& renderer) override;

private:
    Bucket* m_pBucket;
};

// Owns a render-thread work on its way through the fence; a fence work dropped unrun
// drops the wrapped work with it.
class DelayedRenderWork
{
public:
    DelayedRenderWork(RenderWorkerBase* work, int count) : m_pWork(work), m_count(count) {}
    ~DelayedRenderWork();
    DelayedRenderWork(const DelayedRenderWork&) = delete;
    DelayedRenderWork& operator=(const DelayedRenderWork&) = delete;

    int GetQueue() const { return m_pWork ? m_pWork->GetQueue() : 0; }
    RenderWorkerBase* Take() { return std::exchange(m_pWork, nullptr); }
    int GetCount() const { return m_count; }

private:
    RenderWorkerBase* m_pWork;
    int m_count;
};

// First step of the fence: on the render thread, hands the work to the loading thread.
class RenderThreadDelayRenderWorkWorker : public PooledWorker<RenderThreadDelayRenderWorkWorker, Renderer>
{
public:
    RenderThreadDelayRenderWorkWorker(RenderWorkerBase* work, int count) : m_work(work, count) {}
    int GetQueue() const override { return m_work.GetQueue(); }
    bool DoWork(Renderer& renderer) override;

private:
    DelayedRenderWork m_work;
};
} // namespace ZorRenderer
