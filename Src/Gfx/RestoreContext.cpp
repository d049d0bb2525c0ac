// CRestoreContext: the device-state restore at the start of the frame.
#include "Src/Gfx/RestoreContext.h"

#include "Src/Gfx/Renderer.h"
#include "Src/Gfx/ScreenPass.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/RenderThread.h"

namespace Gnar::Gfx
{
CRestoreContext::CRestoreContext(CRenderer& renderer) : m_renderer(renderer) {}

bool CRestoreContext::Init()
{
    m_bNeedsInit = 0;
    if (m_pDrawGeometry)
        return true;
    ZorRenderer::Bucket* bucket = m_renderer.GetBucket();
    ZorRenderer::Shader* shader = m_renderer.GetShader(bucket, "Restore.shader");
    ZorRenderer::Property* property = bucket->CreateProperty(nullptr, 0, nullptr, 0, nullptr, 0);
    // The effect's pass restores the states; the screen quad it runs over writes no pixel.
    m_pDrawGeometry = bucket->CreateDrawGeometry(CreateScreenQuad(*bucket), shader, property, 0, 2);
    return true;
}

void CRestoreContext::Render(CRenderer& renderer, ZorRenderer::LOctreeRoot* const*)
{
    if (m_pDrawGeometry)
        renderer.GetRenderThread()->AddRenderImmediateWork(m_pDrawGeometry);
}
} // namespace Gnar::Gfx
