// Render-thread works on resources that other threads ask for: the deletion of a property's
// device parameter blocks.
#pragma once

#include <cstdint>

#include "ZorRenderer/RenderThread.h"

namespace ZorRenderer
{
class InputLayoutMap;

// Deletes the parameter blocks recorded in a property's device map (the map stays).
class DeleteParameterBlocksWorker : public PooledWorker<DeleteParameterBlocksWorker, Renderer>
{
public:
    explicit DeleteParameterBlocksWorker(InputLayoutMap* map) : m_pMap(map) {}
    int GetQueue() const override { return QUEUE_RELEASE; }
    bool DoWork(Renderer& renderer) override;

private:
    InputLayoutMap* m_pMap;
};

} // namespace ZorRenderer
