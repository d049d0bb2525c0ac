// Buffer upload and reference release on the render thread.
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
    renderer.ReleaseReference(m_pReference);
    return true;
}
} // namespace ZorRenderer
