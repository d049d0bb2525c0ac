// QuadBuffer: its streams, its draw and its release on the render thread.
#include "ZorGui/Render/QuadBuffer.h"

#include <algorithm>

#include "ZorGui/Render/GuiVertex.h"
#include "ZorGui/Screen.h"
#include "ZorGui/System.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/InputLayoutMap.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/RenderWorker.h"
#include "ZorRenderer/TextureHolder.h"
#include "ZorRenderer/Transformer.h"
#include "ZorRenderer/TransformerVisitor.h"
#include "ZorRenderer/VisitorWorker.h"

namespace ZorGui
{
namespace
{
// Wraps the render-side objects that draw one group of primitives: a geometry, its draw item, a
// texture holder and a transformer. Create builds them and calls Resize for the streams, Draw
// queues the matrices, scissor and draw on the render thread, and Destroy queues the release.
// QuadBufferReleaseWorker carries the draw item and both references to that thread, so they are
// let go there and not by the caller. The identity matrix is the transformer's starting value and
// the fallback projection when there is no System.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// On the render thread, after the draws of its frame: the property's buffers and the
// references on both modifiers.
class QuadBufferReleaseWorker
    : public ZorRenderer::PooledWorker<QuadBufferReleaseWorker, ZorRenderer::Renderer>
{
public:
    // Takes ownership of the draw item and of the two references that Create added, so the caller
    // must not release them as well.
    QuadBufferReleaseWorker(std::unique_ptr<ZorRenderer::DrawGeometry> draw,
                            ZorRenderer::TextureHolder* holder, ZorRenderer::Transformer* transformer)
        : m_pDraw(std::move(draw)), m_pHolder(holder), m_pTransformer(transformer)
    {
    }
    int GetQueue() const override { return QUEUE_RELEASE; }
    bool DoWork(ZorRenderer::Renderer& renderer) override
    {
        // The property was given both modifiers, so it is released while the references held here
        // still keep them alive.
        if (m_pDraw)
            m_pDraw->m_property.Release(renderer);
        if (m_pHolder)
            m_pHolder->Release();
        if (m_pTransformer)
            m_pTransformer->Release();
        // Cleared so that the references cannot be dropped twice through this worker.
        m_pHolder = nullptr;
        m_pTransformer = nullptr;
        return true;
    }

private:
    std::unique_ptr<ZorRenderer::DrawGeometry> m_pDraw;
    ZorRenderer::TextureHolder* m_pHolder;
    ZorRenderer::Transformer* m_pTransformer;
};
} // namespace

QuadBuffer::QuadBuffer() = default;

QuadBuffer::~QuadBuffer()
{
    Destroy();
}

bool QuadBuffer::Create(uint32_t primitives, uint32_t verticesPerPrimitive, ZorRenderer::Shader* context)
{
    System* system = System::GetInstance();
    m_pThread = system ? system->GetRenderThread() : nullptr;
    if (!m_pThread || !m_pThread->GetDefaultBucket())
    {
        // Destroy takes a null thread to mean that nothing was made, so it queues no release after
        // this failure.
        m_pThread = nullptr;
        return false;
    }
    // Resize does nothing unless the capacity is below the request, so it has to start from 0
    // here.
    m_uCapacity = 0;
    m_uVerticesPerPrimitive = uint8_t(std::clamp<uint32_t>(verticesPerPrimitive, 3, 255));
    // system cannot be null at this point, since m_pThread was obtained through it.
    m_pContext = context ? context : system->GetGuiShader();
    m_pDraw = std::make_unique<ZorRenderer::DrawGeometry>();
    const ZorRenderer::InputElementDesc matrices[2] = {
        ZorRenderer::InputElementDesc::Make("WORLD", ZorRenderer::FORMAT_MATRIX4X4, 1),
        ZorRenderer::InputElementDesc::Make("PROJECTION", ZorRenderer::FORMAT_MATRIX4X4, 1)};
    ZorRenderer::Property& property = m_pDraw->m_property;
    property.SetDeviceMap(ZorRenderer::InputLayoutMap::Create());
    ZorRenderer::RenderThread::CreateProperty(&property, matrices, 2, nullptr, 0, nullptr, 0, 1);
    property.SetShader(m_pContext);
    m_pTextureHolder = new ZorRenderer::TextureHolder();
    // The buffer's own reference, like the transformer's below; the release worker drops both.
    m_pTextureHolder->AddRef();
    m_pTransformer = new ZorRenderer::Transformer();
    m_pTransformer->AddRef();
    m_pTransformer->SetWorld(kIdentity);
    m_pTransformer->SetProjection(kIdentity);
    property.AddModifier(m_pTextureHolder);
    property.AddModifier(m_pTransformer);
    // Comes last because it needs the thread, the draw item and the vertices per primitive. A
    // request for 0 primitives makes no geometry, and Draw then does nothing.
    Resize(primitives);
    return true;
}

void QuadBuffer::Resize(uint32_t primitives)
{
    if (!m_pThread || !m_pDraw || m_uCapacity >= primitives)
        return;
    // Capped at 65535 to fit the 16-bit field. The capacity only grows here; Destroy is what
    // brings it back to 0.
    m_uCapacity = uint16_t(std::min<uint32_t>(primitives, 0xFFFFu));
    const uint32_t k = m_uVerticesPerPrimitive;
    ZorRenderer::InputElementDesc elements[3];
    GuiVertex::GetElements(elements);
    ZorRenderer::Geometry* old = m_pGeometry;
    // Sized in vertices and triangles: 10 quads take 40 vertices and 10 * (4 - 2) = 20 triangles.
    m_pGeometry = m_pThread->GetDefaultBucket()->CreateGeometry(k * m_uCapacity, m_uCapacity * (k - 2),
                                                                elements, 3, true, true);
    // The draw item is pointed at the new geometry before the old one is given up, so it is never
    // left referring to a deleted geometry.
    m_pDraw->Init(m_pGeometry, nullptr, 0, m_uCapacity * (k - 2));
    if (old)
        m_pThread->DeleteGeometry(old);
}

void QuadBuffer::Draw(const float (&world)[16], const Rect& clip, uint32_t count)
{
    if (!m_pThread || !m_pDraw || !m_pGeometry || count == 0)
        return;
    float projection[16] = {};
    std::copy(kIdentity, kIdentity + 16, projection);
    if (System* system = System::GetInstance())
    {
        const float(&screen)[4][4] = system->GetScreen().GetProjection();
        // Flattens the screen's matrix row by row, so element [1][3] goes to index 7 and the
        // translation stays in the fourth column.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                projection[row * 4 + column] = screen[row][column];
    }
    // The matrices and the scissor are queued ahead of the draw that depends on them.
    m_pThread->AddVisitorWork(m_pTransformer, ZorRenderer::TransformerVisitor(world, projection),
                              uint64_t(0));
    m_pThread->SetScissorTest(int32_t(clip.left), int32_t(clip.top), int32_t(clip.right),
                              int32_t(clip.bottom));
    m_pDraw->m_index = 0;
    // Counted in triangles and held to the capacity, so 10 quads give 20 and a larger request
    // cannot read past the streams.
    m_pDraw->m_count = std::min<uint32_t>(count, m_uCapacity) * (m_uVerticesPerPrimitive - 2u);
    m_pThread->AddRenderImmediateWork(m_pDraw.get());
}

void QuadBuffer::Destroy()
{
    // Without a thread there is nothing to give back, which makes a second Destroy, or one after a
    // failed Create, harmless.
    if (m_pThread)
    {
        if (m_pGeometry)
            m_pThread->DeleteGeometry(m_pGeometry);
        // The worker now owns the draw item and both references, so the pointers below are just
        // cleared, not released.
        m_pThread->AddWork(new QuadBufferReleaseWorker(std::move(m_pDraw), m_pTextureHolder, m_pTransformer));
    }
    m_pDraw.reset();
    m_pThread = nullptr;
    m_pGeometry = nullptr;
    m_pContext = nullptr;
    m_pTextureHolder = nullptr;
    m_pTransformer = nullptr;
    m_uCapacity = 0;
    m_uVerticesPerPrimitive = 0;
}
} // namespace ZorGui
