// QuadBuffer: the renderer side of one batch group: a geometry with a dynamic vertex stream and
// a 16-bit index stream, drawn with the parameters "WORLD" and "PROJECTION" and a shader (the
// group's render context), with a texture holder and a transformer on its property. Its device
// objects go through the render thread, and Destroy gives them back there.
#pragma once

#include <cstdint>
#include <memory>

#include "ZorGui/Rect.h"

namespace ZorRenderer
{
class DrawGeometry;
class Geometry;
class RenderThread;
class Shader;
class TextureHolder;
class Transformer;
} // namespace ZorRenderer

namespace ZorGui
{
class QuadBuffer
{
public:
    QuadBuffer();
    // Destroy.
    ~QuadBuffer();
    QuadBuffer(const QuadBuffer&) = delete;
    QuadBuffer& operator=(const QuadBuffer&) = delete;

    // Streams for primitives of verticesPerPrimitive (never below 3) vertices, drawn with the
    // context (the GUI's "gui" shader when null). False, with nothing made, without the GUI
    // system's render thread.
    bool Create(uint32_t primitives, uint32_t verticesPerPrimitive, ZorRenderer::Shader* context);
    // New streams for the primitives when the capacity is below them; the old geometry goes.
    void Resize(uint32_t primitives);
    // The object matrix (row-major, translation in the fourth column) and the screen's
    // projection to the transformer, the clip rectangle truncated toward zero as the scissor,
    // then one draw of count primitives.
    void Draw(const float (&world)[16], const Rect& clip, uint32_t count);
    // Takes the modifiers off, gives the geometry back and clears every field.
    void Destroy();

    uint16_t GetCapacity() const { return m_uCapacity; }
    uint8_t GetVerticesPerPrimitive() const { return m_uVerticesPerPrimitive; }
    ZorRenderer::Shader* GetContext() const { return m_pContext; }
    ZorRenderer::Geometry* GetGeometry() const { return m_pGeometry; }
    ZorRenderer::TextureHolder* GetTextureHolder() const { return m_pTextureHolder; }
    ZorRenderer::Transformer* GetTransformer() const { return m_pTransformer; }
    ZorRenderer::RenderThread* GetRenderThread() const { return m_pThread; }

private:
    ZorRenderer::RenderThread* m_pThread = nullptr;
    ZorRenderer::Geometry* m_pGeometry = nullptr;
    std::unique_ptr<ZorRenderer::DrawGeometry> m_pDraw;
    ZorRenderer::Shader* m_pContext = nullptr;
    ZorRenderer::TextureHolder* m_pTextureHolder = nullptr;
    ZorRenderer::Transformer* m_pTransformer = nullptr;
    uint16_t m_uCapacity = 0;
    uint8_t m_uVerticesPerPrimitive = 0;
};
} // namespace ZorGui
