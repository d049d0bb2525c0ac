// ProcessThread: the above-normal thread that turns loaded bytes into engine objects.
#pragma once

#include "ZorRenderer/ThreadedWorkManager.h"

namespace ZorRenderer
{
class Bucket;
class EffectCompiler;
class IOSTreamMemory;
class Link;
class Texture;

class ProcessThread : public ThreadedWorkManager
{
public:
    static constexpr int kPriority = 2;

    explicit ProcessThread(RenderThread& owner) : ThreadedWorkManager(owner) {}

    // Starts the thread "ProcessThread" above normal priority.
    bool Launch();
    // The fence's last step (see RenderThread::DelayRenderWork).
    void DelayRenderWork(WorkerBase<Renderer>* work, int count);
    // Queue the processor that builds the target from the stream's bytes with the caller's
    // query registration; the processor owns the stream. False without a target (the stream
    // is then deleted).
    bool ProcessLink(Link* link, IOSTreamMemory* stream, Bucket* bucket);
    bool ProcessTexture(Texture* texture, IOSTreamMemory* stream, Bucket* bucket);
    // The processor owns the compiler's holder too.
    bool ProcessEffect(EffectCompiler* compiler, IOSTreamMemory* stream, Bucket* bucket);
    // Queues the work that ends this thread.
    void QueueRelease();
};
} // namespace ZorRenderer
