// ProcessThread: the above-normal thread that turns loaded bytes into engine objects.
#pragma once

#include "ZorRenderer/ThreadedWorkManager.h"

namespace ZorRenderer
{
class ProcessThread : public ThreadedWorkManager
{
public:
    static constexpr int kPriority = 2;

    explicit ProcessThread(RenderThread& owner) : ThreadedWorkManager(owner) {}

    // Starts the thread "ProcessThread" above normal priority.
    bool Launch();
    // The fence's last step (see RenderThread::DelayRenderWork).
    void DelayRenderWork(WorkerBase<Renderer>* work, int count);
    // Queues the work that ends this thread.
    void QueueRelease();
};
} // namespace ZorRenderer
