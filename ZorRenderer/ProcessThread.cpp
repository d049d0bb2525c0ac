// ProcessThread: start, fence step and release.
#include "ZorRenderer/ProcessThread.h"

#include "ZorRenderer/LoadingWorker.h"

namespace ZorRenderer
{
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

void ProcessThread::QueueRelease()
{
    AddWork(new ReleaseProcessWorker());
}
} // namespace ZorRenderer
