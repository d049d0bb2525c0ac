// Submitting the cursor request.
#include "Src/Game/CursorRequest.h"

#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/Texture.h"

namespace Gnar
{
// Hands the wanted cursor to the render thread once its texture is ready. Until then it returns
// with m_bSent still false, so the caller can try again on a later frame.
void CursorRequest::Submit()
{
    if (!m_pTexture || !m_pTexture->IsReady() || !m_pRenderThread)
        return;
    ZorRenderer::RenderThread::CursorSettings settings;
    settings.texture = m_pTexture;
    settings.flag = m_bFlag;
    settings.first = m_iFirst;
    settings.second = m_iSecond;
    for (int i = 0; i < 6; ++i)
        settings.rectangle[i] = m_afRectangle[i];
    m_pRenderThread->SetCursor(settings);
    m_bSent = true;
}
} // namespace Gnar
