// The render-thread works that bind and register render targets, resize textures and read
// device contents back.
#pragma once

#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/RenderThread.h"

namespace ZorRenderer
{
class Texture;

// What RenderThread::SetRenderTarget hands its work: the target (null: the back buffer), the
// clear that follows a binding to slot 0, the slot and the binding flags.
struct RenderTargetRequest
{
    Texture* texture = nullptr;
    RenderTargetClearDesc clear;
    bool fullTarget = false;
    uint32_t slot = 0;
    bool resolveOnLeave = false;
};

// Binds the target; slot 0 is then cleared as asked, other slots never.
class SetRenderTargetWorker : public PooledWorker<SetRenderTargetWorker, Renderer>
{
public:
    explicit SetRenderTargetWorker(const RenderTargetRequest& request) : m_request(request) {}
    int GetQueue() const override { return QUEUE_RENDER; }
    bool DoWork(Renderer& renderer) override;

private:
    RenderTargetRequest m_request;
};

class AddRenderTargetWorker : public PooledWorker<AddRenderTargetWorker, Renderer>
{
public:
    AddRenderTargetWorker(Texture* texture, bool bindDepth, bool ownDepth, bool showInOverlay)
        : m_pTexture(texture), m_bindDepth(bindDepth), m_ownDepth(ownDepth), m_showInOverlay(showInOverlay)
    {
    }
    int GetQueue() const override { return QUEUE_RENDER; }
    bool DoWork(Renderer& renderer) override;

private:
    Texture* m_pTexture;
    bool m_bindDepth;
    bool m_ownDepth;
    bool m_showInOverlay;
};

class ResizeTextureWorker : public PooledWorker<ResizeTextureWorker, Renderer>
{
public:
    ResizeTextureWorker(Texture* texture, uint32_t width, uint32_t height)
        : m_pTexture(texture), m_width(width), m_height(height)
    {
    }
    int GetQueue() const override { return QUEUE_RENDER; }
    bool DoWork(Renderer& renderer) override;

private:
    Texture* m_pTexture;
    uint32_t m_width;
    uint32_t m_height;
};

// Reads a reference's device contents into the caller's block; it ends a frame, so the
// producer's frame counter advances past it.
class RetrieveDeviceDataWorker : public PooledWorker<RetrieveDeviceDataWorker, Renderer>
{
public:
    explicit RetrieveDeviceDataWorker(BufferUpdate* block) : m_pBlock(block) {}
    bool IsCounted() const override { return true; }
    int GetQueue() const override { return QUEUE_UPDATE; }
    bool DoWork(Renderer& renderer) override;

private:
    BufferUpdate* m_pBlock;
};
} // namespace ZorRenderer
