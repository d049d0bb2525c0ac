// ScreenPass: a full-screen quad draw with its own material (the quad offsets), the draw a
// context's step or the frame's end puts on the screen. CreateScreenQuad builds the quad every
// pass draws; ResizeScreenPass follows a new size.
#pragma once

#include <cstdint>
#include <vector>

namespace ZorRenderer
{
class Bucket;
class DrawGeometry;
class Geometry;
class Material;
class Property;
class PropertyModifier;
class Texture;
struct InputElementDesc;
} // namespace ZorRenderer

namespace Gnar::Gfx
{
class CRenderer;

struct ScreenPass
{
    ScreenPass(ZorRenderer::DrawGeometry* drawGeometry, ZorRenderer::Material* material);
    ~ScreenPass();
    ScreenPass(const ScreenPass&) = delete;
    ScreenPass& operator=(const ScreenPass&) = delete;

    // Both in the renderer's bucket; the pass holds one count of the material.
    ZorRenderer::DrawGeometry* m_pDrawGeometry;
    ZorRenderer::Material* m_pMaterial;
};

// Four vertices (POSITION, TEXCOORD0) from (-1, -1) to (1, 1), v running down, six 16-bit
// indices, uploaded through the render thread; radius 1.
ZorRenderer::Geometry* CreateScreenQuad(ZorRenderer::Bucket& bucket);

// A pass of the shader sheet over a new quad. A width or height of 0 is the back buffer's.
// An empty property slot gets a property laid out from the renderer's view globals; the
// modifiers, then a holder per texture, then the pass material go onto it (both lists end
// with null). A missing sheet draws without shader.
ScreenPass* CreateScreenPass(CRenderer& renderer, const char* shaderSheet, uint32_t width, uint32_t height,
                             ZorRenderer::Property*& property,
                             ZorRenderer::PropertyModifier* const* modifiers,
                             ZorRenderer::Texture* const* textures);

// QUADOFFSET (1 / width, 1 / height), VIEWPORTOFFSET half a pixel of the back buffer.
void ResizeScreenPass(const CRenderer& renderer, uint32_t width, uint32_t height, ScreenPass& pass);

// A property of the bucket laid out from the named view globals of the renderer (unknown
// names are skipped).
ZorRenderer::Property* CreatePassProperty(ZorRenderer::Bucket& bucket,
                                          const std::vector<ZorRenderer::InputElementDesc>& layout);
} // namespace Gnar::Gfx
