// The render thread a serialization run works with.
#include "ZorRenderer/StreamingContext.h"

#include "Common/Serialization/SerializationManager.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/RenderThread.h"

namespace ZorRenderer
{
RenderThread* FindStreamingRenderThread(const SerializationManager& manager)
{
    if (Bucket* bucket = manager.GetBucket())
        return &bucket->GetOwner();
    return RenderThread::GetInstance();
}
} // namespace ZorRenderer
