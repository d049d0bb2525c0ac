// Works that upload a block of new contents into a reference's device side, release one count
// of a reference, or free a reference's device object, on the render thread.
#pragma once

#include "ZorRenderer/Bucket.h"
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
// Without countOnly it frees the reference's device object instead, keeping the reference.
class DeleteBufferWorker : public PooledWorker<DeleteBufferWorker, Renderer>
{
public:
    explicit DeleteBufferWorker(BufferReference* reference, bool releaseCount = true)
        : m_pDeviceOnly(releaseCount ? nullptr : reference)
    {
        if (releaseCount)
            HoldReference(reference);
    }
    int GetQueue() const override { return QUEUE_RELEASE; }
    bool DoWork(Renderer& renderer) override;

private:
    BufferReference* m_pDeviceOnly;
};

// Sets the reference's status to the value with the changed bit.
class UpdateBufferStatusWorker : public PooledWorker<UpdateBufferStatusWorker, Renderer>
{
public:
    UpdateBufferStatusWorker(BufferReference* reference, uint32_t status)
        : m_pReference(reference), m_status(status)
    {
    }
    int GetQueue() const override { return QUEUE_UPDATE; }
    bool DoWork(Renderer& renderer) override;

private:
    BufferReference* m_pReference;
    uint32_t m_status;
};

// Frees the reference's device object when nothing counts the reference any more; the
// reference itself stays with its owner.
class ReleaseBufferReferenceHandleWorker : public PooledWorker<ReleaseBufferReferenceHandleWorker, Renderer>
{
public:
    // The bucket of the reference, when given, stays until the work is gone.
    explicit ReleaseBufferReferenceHandleWorker(BufferReference* reference, Bucket* bucket = nullptr)
        : m_pReference(reference), m_bucket(bucket)
    {
    }
    int GetQueue() const override { return QUEUE_RELEASE; }
    bool DoWork(Renderer& renderer) override;

private:
    BufferReference* m_pReference;
    BucketHold m_bucket;
};
} // namespace ZorRenderer
