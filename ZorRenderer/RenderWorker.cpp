// Render-thread works of the thread itself.
#include "ZorRenderer/RenderWorker.h"

#include <cstdint>

#include "Common/Logger.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/LoadingThread.h"

namespace ZorRenderer
{
bool ReleaseRendererWorker::DoWork(Renderer&)
{
    return false;
}

DeleteBucketWorker::~DeleteBucketWorker()
{
    // Dropped unrun (cancelled, or left in a queue at shutdown): the bucket still goes.
    delete m_pBucket;
}

bool DeleteBucketWorker::DoWork(Renderer& renderer)
{
    if (RenderThread* thread = RenderThread::GetInstance())
        thread->CancelWorkByOwner(m_pBucket->GetOwnerKey());
    LogLine("DeleteBucketWorker::DoWork\n");
    renderer.ResetStates(true, true);
    m_pBucket->ReleaseDeviceObjects(&renderer);
    delete m_pBucket;
    m_pBucket = nullptr;
    return true;
}

DelayedRenderWork::~DelayedRenderWork()
{
    if (m_pWork)
        m_pWork->Discard();
}

bool RenderThreadDelayRenderWorkWorker::DoWork(Renderer&)
{
    RenderThread* thread = RenderThread::GetInstance();
    if (!thread)
        return true;
    const int count = m_work.GetCount();
    thread->GetLoadingThread().DelayRenderWork(m_work.Take(), count);
    return true;
}
} // namespace ZorRenderer
