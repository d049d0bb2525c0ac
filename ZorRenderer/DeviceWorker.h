// The render-thread works that start the device, open and close frames, recover from device
// loss and set the viewport, the scissor and the cursor.
#pragma once

#include <atomic>

#include "ZorRenderer/RenderThread.h"

namespace ZorRenderer
{
class Texture;

// Creates the device; run once when the render thread starts. A failed creation leaves the
// renderer without a device and the thread running.
class InitRendererWorker : public PooledWorker<InitRendererWorker, Renderer>
{
public:
    explicit InitRendererWorker(const RendererInitDesc& desc) : m_desc(desc) {}
    bool DoWork(Renderer& renderer) override;
    const RendererInitDesc& GetDesc() const { return m_desc; }

private:
    RendererInitDesc m_desc;
};

// Presents the last frame and opens the next; on a lost device it waits, resets and retries.
class BeginSceneWorker : public PooledWorker<BeginSceneWorker, Renderer>
{
public:
    BeginSceneWorker(float frameDelta, float frameTime) : m_frameDelta(frameDelta), m_frameTime(frameTime) {}
    int GetQueue() const override { return QUEUE_RENDER; }
    bool DoWork(Renderer& renderer) override;

private:
    float m_frameDelta;
    float m_frameTime;
};

class EndSceneWorker : public PooledWorker<EndSceneWorker, Renderer>
{
public:
    bool IsCounted() const override { return true; }
    int GetQueue() const override { return QUEUE_RENDER; }
    bool DoWork(Renderer& renderer) override;
};

// Frame-closing works that do nothing, one per queue.
template <int Queue> class EmptyWork : public PooledWorker<EmptyWork<Queue>, Renderer>
{
public:
    bool IsCounted() const override { return true; }
    int GetQueue() const override { return Queue; }
    bool DoWork(Renderer&) override { return true; }
};
using EmptyUpdateWork = EmptyWork<RenderWorkerBase::QUEUE_UPDATE>;
using EmptyRenderWork = EmptyWork<RenderWorkerBase::QUEUE_RENDER>;
using EmptyReleaseWork = EmptyWork<RenderWorkerBase::QUEUE_RELEASE>;

// Resets the device with a new size and modes, waiting until it can.
class UpdateDeviceWorker : public PooledWorker<UpdateDeviceWorker, Renderer>
{
public:
    UpdateDeviceWorker(uint16_t width, uint16_t height, uint32_t windowMode, uint32_t presentMode)
        : m_width(width), m_height(height), m_windowMode(windowMode), m_presentMode(presentMode)
    {
    }
    int GetQueue() const override { return QUEUE_RENDER; }
    bool DoWork(Renderer& renderer) override;

private:
    uint16_t m_width;
    uint16_t m_height;
    uint32_t m_windowMode;
    uint32_t m_presentMode;
};

class SetViewportWorker : public PooledWorker<SetViewportWorker, Renderer>
{
public:
    SetViewportWorker(float left, float top, float right, float bottom, float minZ, float maxZ)
        : m_left(left), m_top(top), m_right(right), m_bottom(bottom), m_minZ(minZ), m_maxZ(maxZ)
    {
    }
    int GetQueue() const override { return QUEUE_RENDER; }
    bool DoWork(Renderer& renderer) override;

private:
    float m_left;
    float m_top;
    float m_right;
    float m_bottom;
    // Kept as given; the viewport uses the whole depth range.
    [[maybe_unused]] float m_minZ;
    [[maybe_unused]] float m_maxZ;
};

class SetScissorTestWorker : public PooledWorker<SetScissorTestWorker, Renderer>
{
public:
    SetScissorTestWorker(int32_t left, int32_t top, int32_t right, int32_t bottom)
        : m_left(left), m_top(top), m_right(right), m_bottom(bottom)
    {
    }
    int GetQueue() const override { return QUEUE_RENDER; }
    bool DoWork(Renderer& renderer) override;

private:
    int32_t m_left;
    int32_t m_top;
    int32_t m_right;
    int32_t m_bottom;
};

struct CursorDesc
{
    Texture* texture = nullptr;
    bool visible = false;
    int32_t hotSpotX = 0;
    int32_t hotSpotY = 0;
    float topV = 0.0f;
    float bottomV = 0.0f;
    float leftU = 0.0f;
    float rightU = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

class SetCursorWorker : public PooledWorker<SetCursorWorker, Renderer>
{
public:
    explicit SetCursorWorker(const CursorDesc& cursor) : m_cursor(cursor) {}
    bool DoWork(Renderer& renderer) override;

private:
    CursorDesc m_cursor;
};

class ResetFlagsWorker : public PooledWorker<ResetFlagsWorker, Renderer>
{
public:
    bool DoWork(Renderer& renderer) override;
};
} // namespace ZorRenderer
