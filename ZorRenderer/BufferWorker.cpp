// Buffer upload, reference release and device-object release on the render thread.
#include "ZorRenderer/BufferWorker.h"

#include "ZorRenderer/DX9/DX9Renderer.h"

namespace ZorRenderer
{
bool UpdateBufferWorker::DoWork(Renderer& renderer)
{
    renderer.UpdateBuffer(m_block);
    return true;
}

bool DeleteBufferWorker::DoWork(Renderer& renderer)
{
    renderer.ReleaseReference(TakeHeldReference());
    return true;
}

bool ReleaseBufferReferenceHandleWorker::DoWork(Renderer& renderer)
{
    if (m_pReference && m_pReference->GetReferenceCount() == 0)
        renderer.ReleaseDeviceBuffer(m_pReference);
    return true;
}
} // namespace ZorRenderer
