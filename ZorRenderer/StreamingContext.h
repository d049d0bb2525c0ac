// What a serialization run of engine files reaches through its reading bucket: the render
// thread (the bucket's owner, else the one instance).
#pragma once

namespace ZorRenderer
{
class RenderThread;
class SerializationManager;

// The render thread of the run's bucket, else the instance; null when there is none.
RenderThread* FindStreamingRenderThread(const SerializationManager& manager);
} // namespace ZorRenderer
