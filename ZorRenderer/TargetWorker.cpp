// The render-target, resize and read-back works.
#include "ZorRenderer/TargetWorker.h"

#include "ZorRenderer/BufferReference.h"

namespace ZorRenderer
{
// Each work passes the values stored at its construction to one Renderer call, the render target
// binding adding a clear, and returns true.
bool SetRenderTargetWorker::DoWork(Renderer& renderer)
{
    renderer.SetRenderTarget(m_request.texture, m_request.fullTarget, m_request.slot,
                             m_request.resolveOnLeave);
    // ClearFromDesc is given no target, so the binding above has to come first.
    if (m_request.slot == 0)
        renderer.ClearFromDesc(m_request.clear);
    return true;
}

bool AddRenderTargetWorker::DoWork(Renderer& renderer)
{
    renderer.AddRenderTarget(m_pTexture, m_bindDepth, m_ownDepth, m_showInOverlay);
    return true;
}

bool ResizeTextureWorker::DoWork(Renderer& renderer)
{
    renderer.ResizeTexture(m_pTexture, m_width, m_height);
    return true;
}

bool RetrieveDeviceDataWorker::DoWork(Renderer& renderer)
{
    if (m_pBlock)
        renderer.RetrieveDeviceData(*m_pBlock);
    return true;
}
} // namespace ZorRenderer
