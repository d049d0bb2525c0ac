// ZorRenderer::Renderer: state reset and release.
#include "ZorRenderer/DX9/DX9Renderer.h"

namespace ZorRenderer
{
void Renderer::ResetStates(bool geometry, bool textures)
{
    if (geometry)
        ++m_geometryResets;
    if (textures)
        ++m_textureResets;
}

void Renderer::Release()
{
    m_released = true;
}
} // namespace ZorRenderer
