// Works of the loading and process threads.
#include "ZorRenderer/LoadingWorker.h"

#include <utility>

#include "ZorRenderer/BufferWorker.h"
#include "ZorRenderer/LoadingThread.h"
#include "ZorRenderer/ProcessThread.h"

namespace ZorRenderer
{
// Each of these works runs on one thread and passes what it wraps to the next thread's queue,
// giving up ownership as it does. The delayed release travels this way from the loading through
// the process to the render thread, while the fence can send its work round several times.
AddProcessWorkWorker::~AddProcessWorkWorker()
{
    if (m_pWork)
        m_pWork->Discard();
}

bool AddProcessWorkWorker::DoWork(RenderThread& owner)
{
    if (!m_pWork)
        return true;
    ProcessThread& process = owner.GetProcessThread();
    process.SetQuery(m_query);
    // Emptying m_pWork with the hand-over keeps the destructor from discarding a work the process
    // thread now has.
    return process.AddWork(std::exchange(m_pWork, nullptr));
}

bool AddRendererWorker::DoWork(RenderThread& owner)
{
    owner.AddWork(m_work.Take());
    return true;
}

bool DelayReleaseBufferReferenceHandleWorker::DoWork(RenderThread& owner)
{
    owner.GetLoadingThread().AddProcessWork(
        new AddRendererWorker(new ReleaseBufferReferenceHandleWorker(m_pReference, m_bucket.Get())));
    return true;
}

bool LoadingThreadDelayRenderWorkWorker::DoWork(RenderThread& owner)
{
    const int count = m_work.GetCount();
    owner.GetProcessThread().DelayRenderWork(m_work.Take(), count);
    return true;
}

bool ProcessThreadDelayRenderWorkWorker::DoWork(RenderThread& owner)
{
    // The count is read before Take, as the order in which call arguments are evaluated is not
    // fixed.
    const int count = m_work.GetCount();
    // A work arriving with count 0 goes round again as 1, then as 2, and on that third arrival it
    // is queued for drawing order on the render thread.
    if (count == 2)
        owner.AddWork(m_work.Take());
    else
        owner.DelayRenderWork(m_work.Take(), count + 1);
    return true;
}
} // namespace ZorRenderer
