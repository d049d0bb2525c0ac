// CursorRequest: the hardware cursor the GUI asks for, carried to the render thread once.
#pragma once

#include <cstdint>

namespace ZorRenderer
{
class RenderThread;
class Texture;
} // namespace ZorRenderer

namespace Gnar
{
struct CursorRequest
{
    ZorRenderer::Texture* m_pTexture = nullptr;
    ZorRenderer::RenderThread* m_pRenderThread = nullptr;
    bool m_bFlag = true;
    int32_t m_iFirst = 0;
    int32_t m_iSecond = 0;
    bool m_bSent = false;
    float m_afRectangle[6] = {};

    // When the texture is set and ready, queues the cursor on the render thread and marks the
    // request sent.
    void Submit();
};
} // namespace Gnar
