// CDebugQuad: one inspected render target laid on the screen: a quad of four vertices
// (POSITION two floats, COLOR, TEXCOORD two floats) drawn by "debug_render_target" with the
// defines that pick the sampler and its colour function, a holder of the texture and the
// transformer of its place.
#pragma once

#include <memory>

namespace ZorRenderer
{
class DrawGeometry;
class Texture;
class TextureHolder;
class Transformer;
} // namespace ZorRenderer

namespace Gnar::Gfx
{
class CRenderer;

struct CDebugQuad
{
    CDebugQuad() = default;
    ~CDebugQuad();
    CDebugQuad(const CDebugQuad&) = delete;
    CDebugQuad& operator=(const CDebugQuad&) = delete;

    ZorRenderer::DrawGeometry* m_pDrawGeometry = nullptr;
    // One count each held by the quad (the property holds its own).
    ZorRenderer::TextureHolder* m_pHolder = nullptr;
    ZorRenderer::Transformer* m_pTransformer = nullptr;
};

// The quad of the texture in the renderer's bucket.
std::unique_ptr<CDebugQuad> CreateDebugQuad(CRenderer& renderer, const char* defines,
                                            ZorRenderer::Texture* texture);
// The scissor opened to the screen, WORLD the size at (x, y, z), PROJECTION the GUI screen's,
// and the quad drawn at once with the main camera.
void PlaceDebugView(CRenderer& renderer, CDebugQuad& quad, float x, float y, float z, float size);
} // namespace Gnar::Gfx
