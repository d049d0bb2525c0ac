// Parameter-block, streaming-texture and effect works.
#include "ZorRenderer/ResourceWorker.h"

#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DX9/EffectCompiler.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/LoadingThread.h"
#include "ZorRenderer/Property.h"
#include "ZorRenderer/Shader.h"
#include "ZorRenderer/Texture.h"

namespace ZorRenderer
{
// Runs resource changes on the renderer that other threads have asked for as queued works. Each
// work keeps the pointers it was made with, and its DoWork applies one change: deleting or
// releasing device data, counting a texture's buffer reference, or handing a new effect to its
// shader. Every DoWork returns true, also when a missing pointer or device leaves it nothing to
// do.
bool DeleteParameterBlocksWorker::DoWork(Renderer& renderer)
{
    renderer.ReleaseParameterBlocks(m_pMap);
    return true;
}

UpdateStreamingTextureBufferReferenceWorker::UpdateStreamingTextureBufferReferenceWorker(Texture* texture,
                                                                                         Bucket* bucket,
                                                                                         bool acquire,
                                                                                         bool release)
    : m_pTexture(texture), m_pBucket(bucket), m_acquire(acquire), m_release(release)
{
    // This count keeps the bucket alive while the work waits in its queue; the destructor gives it
    // back, whether or not DoWork ran.
    if (m_pBucket)
        m_pBucket->AddRef();
}

UpdateStreamingTextureBufferReferenceWorker::~UpdateStreamingTextureBufferReferenceWorker()
{
    if (m_pBucket)
        m_pBucket->Release();
}

bool UpdateStreamingTextureBufferReferenceWorker::DoWork(Renderer&)
{
    BufferReference* reference = m_pTexture ? m_pTexture->m_pRef : nullptr;
    if (!reference || !m_pBucket)
        return true;
    if (m_acquire)
    {
        // The count is tested before it is raised, so only the step from 0 to 1 reloads; a second
        // holder just raises 1 to 2.
        if (reference->GetReferenceCount() == 0)
            m_pBucket->ReloadTexture(m_pTexture);
        reference->AddRef();
        return true;
    }
    if (m_release)
    {
        // A count of 2 drops to 1 and the work ends here. A count of 1 drops to 0 and goes on to
        // the delayed release, as does a count that is already 0, which is not lowered further.
        if (reference->GetReferenceCount() != 0 && reference->DecrementCount() != 0)
            return true;
        m_pBucket->GetOwner().GetLoadingThread().DelayReleaseBufferReferenceHandle(reference, m_pBucket);
        return true;
    }
    // Reached only when neither flag is set; with both set, the acquire branch has already
    // returned.
    if (reference->GetReferenceCount() != 0 && !reference->HasDeviceSide())
        m_pBucket->ReloadTexture(m_pTexture);
    return true;
}

bool EffectCompilerWorker::DoWork(Renderer& renderer)
{
    Platform::Gpu::IGpuDevice* device = renderer.GetDevice();
    if (!device)
        return true;
    Platform::Gpu::EffectPointer effect =
        EffectCompiler::CreateEffectFromMemory(*device, m_bytes.data(), m_bytes.size());
    if (effect && m_pShader)
        m_pShader->SetEffect(std::move(effect), &renderer);
    return true;
}

bool DeleteTextureWorker::DoWork(Renderer& renderer)
{
    renderer.DeleteTexture(m_pTexture);
    return true;
}

bool DeleteGeometryWorker::DoWork(Renderer& renderer)
{
    if (!m_pGeometry)
        return true;
    m_pGeometry->ReleaseStreams(renderer);
    if (m_pGeometry->m_batchKey == 0xFFFFFFFFu)
        delete m_pGeometry;
    // Cleared so that the work no longer points to a geometry that may have just been deleted.
    m_pGeometry = nullptr;
    return true;
}

bool ReleasePropertyBufferHandleWorker::DoWork(Renderer& renderer)
{
    if (m_pProperty)
        m_pProperty->ReleaseBuffers(renderer);
    return true;
}

bool SetPropertyDirtyWorker::DoWork(Renderer&)
{
    if (m_pProperty)
        m_pProperty->SetLastKey(0, 0);
    return true;
}
} // namespace ZorRenderer
