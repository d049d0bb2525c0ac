// Works that upload a block of new contents into a reference's device side, release one count
// of a reference, or free a reference's device object, on the render thread.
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

// Releases one count of the reference, which it holds until then; the last count deletes it.
class DeleteBufferWorker : public PooledWorker<DeleteBufferWorker, Renderer>
{
public:
    explicit DeleteBufferWorker(BufferReference* reference) { HoldReference(reference); }
    int GetQueue() const override { return QUEUE_RELEASE; }
    bool DoWork(Renderer& renderer) override;
};

// Frees the reference's device object when nothing counts the reference any more; the
// reference itself stays with its owner.
class ReleaseBufferReferenceHandleWorker : public PooledWorker<ReleaseBufferReferenceHandleWorker, Renderer>
{
public:
    explicit ReleaseBufferReferenceHandleWorker(BufferReference* reference) : m_pReference(reference) {}
    int GetQueue() const override { return QUEUE_RELEASE; }
    bool DoWork(Renderer& renderer) override;

private:
    BufferReference* m_pReference;
};
} // namespace ZorRenderer
