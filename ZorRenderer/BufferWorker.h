// Works that upload a block of new contents into a reference's device side and that release
// one count of a reference, on the render thread.
#pragma once

#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/RenderWorker.h"

namespace ZorRenderer
{
// Uploads the block and frees it; a block that never runs is freed with the work.
class UpdateBufferWorker : public PooledWorker<UpdateBufferWorker, Renderer>
{
public:
    explicit UpdateBufferWorker(BufferUpdatePtr block) : m_block(std::move(block)) {}
    int GetQueue() const override { return QUEUE_UPDATE; }
    bool DoWork(Renderer& renderer) override;

private:
    BufferUpdatePtr m_block;
};

// Releases one count of the reference; the last count deletes it.
class DeleteBufferWorker : public PooledWorker<DeleteBufferWorker, Renderer>
{
public:
    explicit DeleteBufferWorker(BufferReference* reference) : m_pReference(reference) {}
    int GetQueue() const override { return QUEUE_RELEASE; }
    bool DoWork(Renderer& renderer) override;

private:
    BufferReference* m_pReference;
};
} // namespace ZorRenderer
