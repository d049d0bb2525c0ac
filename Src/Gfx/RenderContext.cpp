// CRenderContext: the common base of the frame's stages.
#include "Src/Gfx/RenderContext.h"

#include <cstring>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Src/Gfx/Camera.h"
#include "ZorRenderer/RenderThread.h"

namespace Gnar::Gfx
{
// Gives the frame's stages their shared defaults: drawing the scene roots through the main step,
// and a name with its hash. A stage that keeps the base Render but has no main step or no camera
// draws nothing.
CRenderContext::CRenderContext(CCamera* camera) : m_pCamera(camera) {}

CRenderContext::~CRenderContext() = default;

bool CRenderContext::Resize(ZorRenderer::RenderThread&, uint32_t, uint32_t)
{
    Common::ShowAssert("Implementation missing !");
    return true;
}

void CRenderContext::Render(CRenderer&, ZorRenderer::LOctreeRoot* const* roots)
{
    if (!m_bEnabled || !m_pMainStep || !m_pCamera)
        return;
    ZorRenderer::RenderThread* thread = ZorRenderer::RenderThread::GetInstance();
    if (!thread)
        return;
    thread->AddRenderTreeWork(roots, m_pCamera->GetCamera(), {}, *m_pMainStep, GetUpdateAnimations(), 1, {},
                              {}, 0xFFFFFFFFu);
}

void CRenderContext::SetName(const char* name)
{
    // strncpy writes no terminator when the name fills all 255 places, so the last byte is set by
    // hand.
    std::strncpy(m_szName, name ? name : "", kNameLength - 1);
    m_szName[kNameLength - 1] = 0;
    m_uNameKey = Common::Crc32String(m_szName, 0xFFFFFFFFu);
}
} // namespace Gnar::Gfx
