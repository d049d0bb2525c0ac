// Parameter-block works.
#include "ZorRenderer/ResourceWorker.h"

namespace ZorRenderer
{
bool DeleteParameterBlocksWorker::DoWork(Renderer& renderer)
{
    renderer.ReleaseParameterBlocks(m_pMap);
    return true;
}

} // namespace ZorRenderer
