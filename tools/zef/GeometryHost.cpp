// GeometryHost: the null-device render thread, the box geometry and its draw.
#include "tools/zef/GeometryHost.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "Platform/Gpu/NullGpu.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/DeviceWorker.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/Material.h"
#include "ZorRenderer/Particles/ParticleSystemLayout.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/Shader.h"
#include "ZorRenderer/SharedCameraMod.h"
#include "tools/zef/ParticleSource.h"

namespace ZefTool
{
namespace
{
// Corner i has the sign of bit 0 on x, bit 1 on y, bit 2 on z; each face two triangles.
constexpr uint16_t kBoxIndices[GeometryHost::kBoxTriangles * 3] = {
    0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
    2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5,
};

// Copies size bytes into an update block for count elements of the stream and hands the block to
// the render thread. The two must agree, since the copy goes by size alone. Returns false if no
// block could be had.
bool Fill(ZorRenderer::RenderThread& thread, ZorRenderer::Geometry& geometry, uint32_t stream,
          const void* bytes, uint32_t count, size_t size)
{
    ZorRenderer::BufferUpdatePtr block =
        ZorRenderer::RenderThread::AllocGeometryStreamUpdate(&geometry, stream, 0, count);
    if (!block)
        return false;
    std::memcpy(block->data, bytes, size);
    thread.UpdateBuffer(std::move(block));
    return true;
}
} // namespace

// The null GPU system, the renderer and the init settings are all in place before Start, which
// sets the thread going. If Start fails no bucket is created, and MakeBox and MakeParticles then
// return null.
GeometryHost::GeometryHost() : m_pCamera(new ZorRenderer::SharedCameraMod())
{
    // The host's own reference, given back in the destructor.
    m_pCamera->AddRef();
    m_renderer.SetGpuSystem(std::make_unique<Platform::Gpu::NullGpuSystem>());
    m_pThread = std::make_unique<ZorRenderer::RenderThread>();
    m_pThread->SetRenderer(&m_renderer);
    ZorRenderer::RendererInitDesc desc;
    desc.nullDevice = 1;
    m_pThread->SetInitDesc(desc);
    if (m_pThread->Start())
        m_pBucket = m_pThread->CreateBucket("ZefTool");
}

GeometryHost::~GeometryHost()
{
    for (ZorRenderer::PropertyModifier* modifier : m_modifiers)
        modifier->Release();
    m_pCamera->Release();
    if (m_pBucket)
    {
        m_pThread->DeleteBucket(m_pBucket);
        // Gives the thread the chance to work off the deletion before the thread object goes.
        Flush();
    }
    m_pThread.reset();
}

// Queues an empty piece of work carrying a query and polls the query until the render thread has
// dealt with it. Returns true only for a query that is done; a cancelled one, a stopped thread or
// 30 seconds of waiting give false.
bool GeometryHost::Flush()
{
    ZorRenderer::spQuery query(ZorRenderer::QueryBase::Create(__FILE__, __LINE__));
    auto* work = new ZorRenderer::EmptyReleaseWork();
    work->SetQuery(query);
    m_pThread->AddWork(work);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (query->GetStatus() != ZorRenderer::QueryBase::STATUS_DONE &&
           query->GetStatus() != ZorRenderer::QueryBase::STATUS_CANCELLED)
    {
        // The thread is checked on each round, so one that has stopped ends the wait at once
        // instead of after the full 30 seconds.
        if (std::chrono::steady_clock::now() > deadline || !m_pThread->IsRunning())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return query->GetStatus() == ZorRenderer::QueryBase::STATUS_DONE;
}

// Builds the box's buffers, material and draw. Returns null without a bucket, if a stream cannot
// be filled or if the final Flush fails.
ZorRenderer::DrawGeometry* GeometryHost::MakeBox(const std::array<float, 3>& halfExtents,
                                                 const std::array<float, 4>& colour,
                                                 const std::string& effect)
{
    if (!m_pBucket)
        return nullptr;
    const ZorRenderer::InputElementDesc position =
        ZorRenderer::InputElementDesc::Make("POSITION", ZorRenderer::FORMAT_FLOAT3);
    ZorRenderer::Geometry* geometry =
        m_pBucket->CreateGeometry(kBoxVertices, kBoxTriangles, &position, 1, false, false);
    float corners[kBoxVertices][3];
    // Bit number axis of i picks the sign: corner 5, binary 101, is at +x, -y, +z. kBoxIndices
    // counts on this numbering.
    for (uint32_t i = 0; i < kBoxVertices; ++i)
        for (uint32_t axis = 0; axis < 3; ++axis)
            corners[i][axis] = (i >> axis) & 1 ? halfExtents[axis] : -halfExtents[axis];
    // Tells the index stream from the vertex stream by its flag, so the order of the streams does
    // not matter. The index count is three per triangle.
    for (uint32_t stream = 0; stream < geometry->GetStreamCount(); ++stream)
    {
        const bool index =
            (geometry->GetStream(stream)->m_flags & ZorRenderer::BBF_RESOURCE_INDEXBUFFER) != 0;
        const bool filled =
            index ? Fill(*m_pThread, *geometry, stream, kBoxIndices, kBoxTriangles * 3, sizeof(kBoxIndices))
                  : Fill(*m_pThread, *geometry, stream, corners, kBoxVertices, sizeof(corners));
        if (!filled)
            return nullptr;
    }
    // The distance from the centre to a corner: half extents 1, 2, 2 give the square root of 9, a
    // radius of 3.
    geometry->SetBoundingRadius(std::sqrt(halfExtents[0] * halfExtents[0] + halfExtents[1] * halfExtents[1] +
                                          halfExtents[2] * halfExtents[2]));
    auto* material = new ZorRenderer::Material();
    material->AddRef();
    // Keeps the material on the list whose entries the destructor releases, matching the AddRef
    // above.
    m_modifiers.push_back(material);
    const ZorRenderer::InputElementDesc element =
        ZorRenderer::InputElementDesc::Make("PROPCOLOR", Platform::Gpu::FORMAT_A32B32G32R32F);
    // Declares PROPCOLOR as four floats before SetVec4 fills it from the four values of colour.
    material->CreateStreamBuffer(&element, 1);
    material->SetVec4("PROPCOLOR", colour.data());
    ZorRenderer::Shader* shader = m_pBucket->GetShader(effect.c_str(), "", 0);
    ZorRenderer::DrawGeometry* draw = m_pBucket->CreateDrawGeometry(geometry, shader, nullptr, 0, 0);
    draw->m_property.AddModifier(material);
    // The drawing camera's matrices, whichever camera draws.
    draw->m_property.AddModifier(m_pCamera);
    // Comes after both modifiers have been added, the material and the shared camera.
    draw->m_property.Init();
    return Flush() ? draw : nullptr;
}
} // namespace ZefTool

namespace ZefTool
{
// Makes a draw from a particle payload, with no geometry or shader of its own: the layout is
// attached as a modifier. Returns null without a bucket, for a payload that cannot be read or if
// Flush fails.
ZorRenderer::DrawGeometry* GeometryHost::MakeParticles(const std::vector<uint8_t>& payload)
{
    if (!m_pBucket)
        return nullptr;
    auto* layout = new ZorRenderer::ParticleSystemLayout();
    layout->AddRef();
    // Listed before the payload is read, so that the destructor releases the layout even when
    // reading fails.
    m_modifiers.push_back(layout);
    if (!ReadParticlePayload(payload, *layout))
        return nullptr;
    ZorRenderer::DrawGeometry* draw = m_pBucket->CreateDrawGeometry(nullptr, nullptr, nullptr, 0, 0);
    // Until the layout's quad comes, the node is culled as a unit sphere.
    draw->SetRadius(1.0f);
    draw->m_property.AddModifier(layout);
    draw->m_property.Init();
    return Flush() ? draw : nullptr;
}
} // namespace ZefTool
