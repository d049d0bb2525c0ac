// ProcessThread: start, fence step and release.
#include "ZorRenderer/ProcessThread.h"

#include "ZorRenderer/LoadingWorker.h"
#include "ZorRenderer/ResourceLoader.h"

namespace ZorRenderer
{
// Starts the thread and queues work on it. The three Process methods differ only in the target's
// type and share QueueProcess, which wraps target, stream and bucket into one work item;
// QueueRelease adds its item to the same queue.
bool ProcessThread::Launch()
{
    if (!Start("ProcessThread"))
        return false;
    SetPriority(kPriority);
    return true;
}

void ProcessThread::DelayRenderWork(WorkerBase<Renderer>* work, int count)
{
    AddWork(new ProcessThreadDelayRenderWorkWorker(work, count));
}

namespace
{
template <typename T>
bool QueueProcess(ProcessThread& thread, T* target, IOSTreamMemory* stream, Bucket* bucket)
{
    // Without a target no processor is made to take over the stream, so it has to be deleted here
    // or it would leak.
    if (!target)
    {
        delete stream;
        return false;
    }
    return thread.AddWork(new ProcessT<T>(target, stream, bucket));
}
} // namespace

bool ProcessThread::ProcessLink(Link* link, IOSTreamMemory* stream, Bucket* bucket)
{
    return QueueProcess(*this, link, stream, bucket);
}

bool ProcessThread::ProcessTexture(Texture* texture, IOSTreamMemory* stream, Bucket* bucket)
{
    return QueueProcess(*this, texture, stream, bucket);
}

bool ProcessThread::ProcessEffect(EffectCompiler* compiler, IOSTreamMemory* stream, Bucket* bucket)
{
    return QueueProcess(*this, compiler, stream, bucket);
}

void ProcessThread::QueueRelease()
{
    AddWork(new ReleaseProcessWorker());
}
} // namespace ZorRenderer
