// LoadingThread: the lowest-priority thread that reads files into memory; it keeps texture
// files open for streaming updates and counts the loads in flight.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "Common/Stream/IOSTreamDiskNoPackage.h"
#include "Common/Utils/Map.h"
#include "ZorRenderer/ThreadedWorkManager.h"

namespace ZorRenderer
{
class Bucket;
class BufferReference;
class Clipmap;
class Texture;
struct TextureRegion;

class LoadingThread : public ThreadedWorkManager
{
public:
    static constexpr int kPriority = 5;

    explicit LoadingThread(RenderThread& owner);
    // Closes the cached streams and destroys the renderer's data provider.
    ~LoadingThread() override;

    // Starts the thread "LoadingThread" at the lowest priority.
    bool Launch();
    // Queues the work for the process thread behind everything queued here before it.
    void AddProcessWork(ThreadWorkerBase* work);
    // The fence's second step (see RenderThread::DelayRenderWork).
    void DelayRenderWork(WorkerBase<Renderer>* work, int count);
    // Frees the reference's device object on the render thread, if nothing counts the
    // reference by then, after every load and processing queued before. The reference's
    // bucket, when given, is held until then: a bucket released meanwhile is deleted after.
    void DelayReleaseBufferReferenceHandle(BufferReference* reference, Bucket* bucket = nullptr);
    // Queues the work that ends this thread.
    void QueueRelease();

    // Adds a count to the texture's buffer reference and queues the streamed update of its
    // levels (region and tile are copied; null for none); with keepFileOpen the file stays
    // open in the cache for the next update.
    void UpdateTexture(Texture* texture, uint32_t firstLevel, uint32_t lastLevel, const TextureRegion* region,
                       const TextureRegion* tile, bool keepFileOpen);
    // Queues the set-up of the clipmap from the DDS header of the file at path; counted as a
    // pending load until the work is destroyed.
    void LoadClipmap(Clipmap* clipmap, const char* path, uint32_t windowSize);

    // The cached open stream of a file key, null when none; the cache owns its streams.
    IOSTreamDiskNoPackage* FindOpenStream(uint32_t key);
    void CacheOpenStream(uint32_t key, std::unique_ptr<IOSTreamDiskNoPackage> stream);

    // Loader works alive.
    int32_t GetPendingLoads() const { return m_pendingLoads.load(); }
    void AddPendingLoad() { m_pendingLoads.fetch_add(1); }
    void RemovePendingLoad() { m_pendingLoads.fetch_sub(1); }

private:
    Common::CMutex m_streamLock;
    Common::TMap<uint32_t, IOSTreamDiskNoPackage*> m_openStreams;
    std::atomic<int32_t> m_pendingLoads{0};
};
} // namespace ZorRenderer
