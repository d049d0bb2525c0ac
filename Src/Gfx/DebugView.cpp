// The debug views of the render targets.
#include "Src/Gfx/DebugView.h"

#include "Src/Game/Game.h"
#include "Src/Gfx/Camera.h"
#include "Src/Gfx/Renderer.h"
#include "Src/Gfx/SharedGeometry.h"
#include "ZorGui/Screen.h"
#include "ZorGui/System.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/TextureHolder.h"
#include "ZorRenderer/Transformer.h"
#include "ZorRenderer/TransformerVisitor.h"
#include "ZorRenderer/VisitorWorker.h"

namespace Gnar::Gfx
{
// Draws one texture as a quad at a chosen place on the screen. CreateDebugQuad builds the
// geometry, the property and its two modifiers once; after that PlaceDebugView only queues new
// matrices and a draw, so moving the quad never touches its vertices. The quad keeps its own count
// on the holder and on the transformer, which the destructor gives back; the draw geometry is not
// released here.
CDebugQuad::~CDebugQuad()
{
    if (m_pHolder)
        m_pHolder->Release();
    if (m_pTransformer)
        m_pTransformer->Release();
}

std::unique_ptr<CDebugQuad> CreateDebugQuad(CRenderer& renderer, const char* defines,
                                            ZorRenderer::Texture* texture)
{
    using ZorRenderer::InputElementDesc;
    ZorRenderer::Bucket& bucket = *renderer.GetBucket();
    const InputElementDesc layout[3] = {InputElementDesc::Make("POSITION", Platform::Gpu::FORMAT_G32R32F),
                                        InputElementDesc::Make("COLOR", 32),
                                        InputElementDesc::Make("TEXCOORD", Platform::Gpu::FORMAT_G32R32F)};
    ZorRenderer::Geometry* geometry = bucket.CreateGeometry(4, 2, layout, 3, false, false);
    // Goes to the buffer as raw bytes, so member order and sizes must follow the layout above: 8
    // bytes of position, 4 of colour and 8 of texture coordinates, 20 a vertex.
    struct Vertex
    {
        float x, y;
        uint32_t colour;
        float u, v;
    };
    // A unit square, so WORLD alone sets place and size: with size 200 at (10, 20) the corner (1,
    // 1) lands on (210, 220).
    const Vertex vertices[4] = {{0, 0, 0xFFFFFFFFu, 0, 0},
                                {1, 0, 0xFFFFFFFFu, 1, 0},
                                {1, 1, 0xFFFFFFFFu, 1, 1},
                                {0, 1, 0xFFFFFFFFu, 0, 1}};
    // Two triangles sharing the diagonal from corner 0 to corner 2; the 4 and 2 given to
    // CreateGeometry must agree with these arrays.
    const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
    UploadGeometryStream(*geometry, ZorRenderer::BBF_RESOURCE_VERTEXBUFFER, vertices, sizeof(vertices));
    UploadGeometryStream(*geometry, ZorRenderer::BBF_RESOURCE_INDEXBUFFER, indices, sizeof(indices));
    const InputElementDesc matrices[2] = {
        InputElementDesc::Make("WORLD", ZorRenderer::FORMAT_MATRIX4X4, 1),
        InputElementDesc::Make("PROJECTION", ZorRenderer::FORMAT_MATRIX4X4, 1)};
    ZorRenderer::Property* property = bucket.CreateProperty(matrices, 2, nullptr, 0, nullptr, 0);
    auto quad = std::make_unique<CDebugQuad>();
    quad->m_pHolder = new ZorRenderer::TextureHolder();
    // This count belongs to the quad and pairs with the Release in its destructor.
    quad->m_pHolder->AddRef();
    quad->m_pHolder->SetTexture(texture, false, false);
    quad->m_pTransformer = new ZorRenderer::Transformer();
    quad->m_pTransformer->AddRef();
    property->SetShader(bucket.GetShader("debug_render_target", defines, 1));
    property->AddModifier(quad->m_pHolder);
    property->AddModifier(quad->m_pTransformer);
    quad->m_pDrawGeometry = bucket.CreateDrawGeometry(geometry, property->GetShader(), property, 0, 2);
    return quad;
}

void PlaceDebugView(CRenderer& renderer, CDebugQuad& quad, float x, float y, float z, float size)
{
    ZorRenderer::RenderThread& thread = *renderer.GetRenderThread();
    thread.SetScissorTest(0, 0, renderer.GetWidth(), renderer.GetHeight());
    // The translation sits in the last row, so the matrix is laid out for row vectors.
    const float world[16] = {size, 0, 0, 0, 0, size, 0, 0, 0, 0, size, 0, x, y, z, 1};
    float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Without a GUI the projection stays the identity, and the position and size are then used
    // unprojected.
    if (ZorGui::System* gui = ZorGui::System::GetInstance())
    {
        const float(&screen)[4][4] = gui->GetScreen().GetProjection();
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                projection[row * 4 + column] = screen[row][column];
    }
    // Queued ahead of the draw below, which needs these matrices for its place.
    thread.AddVisitorWork(quad.m_pTransformer, ZorRenderer::TransformerVisitor(world, projection),
                          renderer.GetBucket());
    const CCamera* camera = CGame::GetInstance().GetMainCamera();
    if (camera)
        thread.AddRenderImmediateWork(camera->GetCamera(), quad.m_pDrawGeometry);
    else
        thread.AddRenderImmediateWork(quad.m_pDrawGeometry);
}
} // namespace Gnar::Gfx
