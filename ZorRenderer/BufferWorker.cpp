// Buffer upload, reference release and device-object release on the render thread.
#include "ZorRenderer/BufferWorker.h"

#include "ZorRenderer/DX9/DX9Renderer.h"

namespace ZorRenderer
{
// Runs queued buffer jobs against the renderer: uploads, releases of a count or a device object,
// and status changes, each reporting true even when its pointer test finds nothing to do.
bool UpdateBufferWorker::DoWork(Renderer& renderer)
{
    renderer.UpdateBuffer(m_block);
    return true;
}

bool DeleteBufferWorker::DoWork(Renderer& renderer)
{
    if (m_pDeviceOnly)
        renderer.ReleaseDeviceBuffer(m_pDeviceOnly);
    else
        renderer.ReleaseReference(TakeHeldReference());
    return true;
}

bool UpdateBufferStatusWorker::DoWork(Renderer&)
{
    if (m_pReference)
        m_pReference->SetStatus(m_status | BUFFER_STATUS_CHANGED);
    return true;
}

bool ReleaseBufferReferenceHandleWorker::DoWork(Renderer& renderer)
{
    // The count is read when the work runs, not when it is queued, so a reference taken again
    // meanwhile keeps its device object.
    if (m_pReference && m_pReference->GetReferenceCount() == 0)
        renderer.ReleaseDeviceBuffer(m_pReference);
    return true;
}
} // namespace ZorRenderer
