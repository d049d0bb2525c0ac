// LoadingThread: start, process hand-over, fence step, release and the open-stream cache.
#include "ZorRenderer/LoadingThread.h"

#include "Common/ScopeLock.h"
#include "ZorRenderer/LoadingWorker.h"
#include "ZorRenderer/ProcessThread.h"
#include "ZorRenderer/RendererDataProvider.h"
#include "ZorRenderer/StreamWorker.h"
#include "ZorRenderer/Texture.h"

namespace ZorRenderer
{
// Requests made on this object become works on its queue, so a caller returns before the loading
// is done. Works meant for the process or render thread are queued here first and passed on when
// their turn comes, which puts them behind the loads requested earlier. Beside the queue it keeps
// a map of open streams by file key, guarded by m_streamLock.
LoadingThread::LoadingThread(RenderThread& owner) : ThreadedWorkManager(owner) {}

LoadingThread::~LoadingThread()
{
    {
        // The lock covers the deletes, and the inner scope lets it go before the data provider is
        // destroyed.
        Common::MT::CScopeLock<Common::CMutex> lock(m_streamLock);
        for (auto& entry : m_openStreams)
            delete entry.value;
        m_openStreams.Clear();
    }
    DestroyRendererDataProvider();
}

bool LoadingThread::Launch()
{
    if (!Start("LoadingThread"))
        return false;
    SetPriority(kPriority);
    return true;
}

void LoadingThread::AddProcessWork(ThreadWorkerBase* work)
{
    AddWork(new AddProcessWorkWorker(work));
}

void LoadingThread::DelayRenderWork(WorkerBase<Renderer>* work, int count)
{
    AddWork(new LoadingThreadDelayRenderWorkWorker(work, count));
}

void LoadingThread::DelayReleaseBufferReferenceHandle(BufferReference* reference, Bucket* bucket)
{
    AddWork(new DelayReleaseBufferReferenceHandleWorker(reference, bucket));
}

void LoadingThread::QueueRelease()
{
    AddWork(new ReleaseWorker());
}

void LoadingThread::UpdateTexture(Texture* texture, uint32_t firstLevel, uint32_t lastLevel,
                                  const TextureRegion* region, const TextureRegion* tile, bool keepFileOpen)
{
    // The count is taken before the work is queued, so the buffer reference is already held while
    // the update waits its turn.
    if (texture && texture->m_pRef)
        texture->m_pRef->AddRef();
    AddWork(
        new UpdateTextureWorker(texture, firstLevel, lastLevel, region, tile, keepFileOpen ? this : nullptr));
}

void LoadingThread::LoadClipmap(Clipmap* clipmap, const char* path, uint32_t windowSize)
{
    AddWork(new LoadClipmapWorker(clipmap, path, windowSize, this));
}

// The lock covers the lookup only. The cache still owns the result, and storing another stream
// under the same key deletes it, so a caller must not keep the pointer past that.
IOSTreamDiskNoPackage* LoadingThread::FindOpenStream(uint32_t key)
{
    Common::MT::CScopeLock<Common::CMutex> lock(m_streamLock);
    IOSTreamDiskNoPackage** found = m_openStreams.Find(key);
    return found ? *found : nullptr;
}

void LoadingThread::CacheOpenStream(uint32_t key, std::unique_ptr<IOSTreamDiskNoPackage> stream)
{
    Common::MT::CScopeLock<Common::CMutex> lock(m_streamLock);
    if (IOSTreamDiskNoPackage** found = m_openStreams.Find(key))
    {
        // Storing the stream that is already cached must not delete it; a different one under the
        // key is closed before its slot is reused.
        if (*found != stream.get())
            delete *found;
        *found = stream.release();
        return;
    }
    m_openStreams.Set(key, stream.release());
}
} // namespace ZorRenderer
