// RenderThread: buffer uploads and releases, processing with a query, streamed texture
// updates.
#include "Common/Assert.h"
#include "ZorRenderer/BufferWorker.h"
#include "ZorRenderer/LoadingThread.h"
#include "ZorRenderer/ProcessThread.h"
#include "ZorRenderer/RenderThread.h"

namespace ZorRenderer
{
// Queues buffer uploads and releases as works, and forwards stream processing to the process
// thread and texture updates to the loading thread. An update block is moved into its work, so the
// caller gives it up with the call. The query variants set the query on the process thread first
// and then start the processing it belongs to.
void RenderThread::UpdateBuffer(BufferUpdatePtr block)
{
    if (!block)
    {
        Common::EngineAssert(LOG_POS, "Null buffer !");
        return;
    }
    AddWork(new UpdateBufferWorker(std::move(block)));
}

void RenderThread::DeleteBuffer(BufferReference* reference)
{
    if (reference)
        AddWork(new DeleteBufferWorker(reference));
}

bool RenderThread::ProcessLinkWithQuery(Link* link, IOSTreamMemory* stream, Bucket* bucket,
                                        const spQuery& query)
{
    // Without a target nothing is queued, so no registration may be left behind.
    if (link)
        m_pProcessThread->SetQuery(query);
    return m_pProcessThread->ProcessLink(link, stream, bucket);
}

bool RenderThread::ProcessTextureWithQuery(Texture* texture, IOSTreamMemory* stream, Bucket* bucket,
                                           const spQuery& query)
{
    if (texture)
        m_pProcessThread->SetQuery(query);
    // Called for a null texture too, so the process thread decides the result; only the query is
    // skipped.
    return m_pProcessThread->ProcessTexture(texture, stream, bucket);
}

void RenderThread::UpdateTexture(Texture* texture, uint32_t firstLevel, uint32_t lastLevel,
                                 const TextureRegion* region, const TextureRegion* tile, bool keepFileOpen)
{
    m_pLoadingThread->UpdateTexture(texture, firstLevel, lastLevel, region, tile, keepFileOpen);
}
} // namespace ZorRenderer
