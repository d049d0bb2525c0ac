// The shared shapes of the world.
#include "Src/Gfx/SharedGeometry.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "Common/Math/BoundingBox.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/RenderThread.h"

namespace Gnar::Gfx
{
namespace
{
using ZorRenderer::InputElementDesc;

constexpr int kMeridians = 32;
constexpr int kPoints = 17;

InputElementDesc Position()
{
    return InputElementDesc::Make("POSITION", ZorRenderer::FORMAT_FLOAT3);
}

InputElementDesc TexCoord()
{
    return InputElementDesc::Make("TEXCOORD", Platform::Gpu::FORMAT_G32R32F);
}

// The sphere's triangle list shared by both spheres.
std::vector<uint16_t> SphereIndices()
{
    std::vector<uint16_t> indices;
    for (int m = 0; m < kMeridians; ++m)
    {
        const int n = (m + 1) % kMeridians;
        for (int r = 0; r < kPoints - 1; ++r)
        {
            const int a = kPoints * m + r;
            const int b = kPoints * n + r;
            for (int index : {a, a + 1, b, b, a + 1, b + 1})
                indices.push_back(uint16_t(index));
        }
    }
    return indices;
}

// Point j of meridian i.
void SpherePoint(int i, int j, float (&point)[3])
{
    const float a = float(i) * 2.0f * std::numbers::pi_v<float> / kMeridians;
    const float b = float(j) * std::numbers::pi_v<float> / (kPoints - 1);
    point[0] = std::cos(a) * std::sin(b);
    point[1] = std::sin(b) * std::sin(a);
    point[2] = std::cos(b);
}
} // namespace

SSharedGeometryData BuildWireSphere()
{
    SSharedGeometryData data;
    data.layout = {Position()};
    for (int i = 0; i < kMeridians; ++i)
        for (int j = 0; j < kPoints; ++j)
        {
            float point[3];
            SpherePoint(i, j, point);
            data.vertices.insert(data.vertices.end(), point, point + 3);
        }
    data.vertexCount = kMeridians * kPoints;
    data.indices = SphereIndices();
    return data;
}

SSharedGeometryData BuildUnitCube()
{
    SSharedGeometryData data;
    data.layout = {Position()};
    const float corners[8][3] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
                                 {-0.5f, 0.5f, -0.5f},  {0.5f, -0.5f, 0.5f},  {-0.5f, -0.5f, 0.5f},
                                 {-0.5f, 0.5f, 0.5f},   {0.5f, 0.5f, 0.5f}};
    for (const auto& corner : corners)
        data.vertices.insert(data.vertices.end(), corner, corner + 3);
    data.vertexCount = 8;
    data.indices = {0, 3, 1, 1, 3, 2, 4, 7, 5, 5, 7, 6, 1, 2, 4, 4, 2, 7,
                    5, 6, 0, 0, 6, 3, 7, 2, 6, 6, 2, 3, 1, 4, 0, 0, 4, 5};
    data.hasBox = true;
    return data;
}

SSharedGeometryData BuildUnitQuad()
{
    SSharedGeometryData data;
    data.layout = {Position(), TexCoord()};
    data.vertices = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, 1, 1, 0, 1, 1, -1, 1, 0, 0, 1};
    data.vertexCount = 4;
    data.indices = {1, 2, 0, 0, 2, 3};
    data.radius = std::sqrt(2.0f);
    return data;
}

SSharedGeometryData BuildLitSphere()
{
    SSharedGeometryData data;
    data.layout = {Position(), TexCoord(), InputElementDesc::Make("NORMAL", ZorRenderer::FORMAT_FLOAT3),
                   InputElementDesc::Make("TANGENT", ZorRenderer::FORMAT_FLOAT3)};
    for (int i = 0; i < kMeridians; ++i)
        for (int j = 0; j < kPoints; ++j)
        {
            float p[3];
            SpherePoint(i, j, p);
            const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            const float n[3] = {p[0] / length, p[1] / length, p[2] / length};
            // The unit position crossed with +z.
            const float tangent[3] = {n[1], -n[0], 0.0f};
            const float vertex[11] = {p[0],
                                      p[1],
                                      p[2],
                                      float(i) / (kMeridians - 1),
                                      float(j) / (kPoints - 2),
                                      -n[0],
                                      -n[1],
                                      -n[2],
                                      tangent[0],
                                      tangent[1],
                                      tangent[2]};
            data.vertices.insert(data.vertices.end(), vertex, vertex + 11);
        }
    data.vertexCount = kMeridians * kPoints;
    data.indices = SphereIndices();
    return data;
}

void UploadGeometryStream(ZorRenderer::Geometry& geometry, uint32_t kind, const void* bytes, uint32_t size)
{
    ZorRenderer::RenderThread* thread = ZorRenderer::RenderThread::GetInstance();
    for (uint32_t stream = 0; thread && stream < geometry.GetStreamCount(); ++stream)
    {
        const ZorRenderer::BufferReference* reference = geometry.GetStream(stream);
        if (!reference || !(reference->m_flags & kind))
            continue;
        ZorRenderer::BufferUpdatePtr block =
            ZorRenderer::RenderThread::AllocGeometryStreamUpdate(&geometry, stream, 0, 0);
        if (!block || block->length < size)
            return;
        std::memcpy(block->data, bytes, size);
        thread->UpdateBuffer(std::move(block));
        return;
    }
}

ZorRenderer::Geometry* CreateSharedGeometry(ZorRenderer::Bucket& bucket, const SSharedGeometryData& data)
{
    ZorRenderer::Geometry* geometry =
        bucket.CreateGeometry(data.vertexCount, uint32_t(data.indices.size() / 3), data.layout.data(),
                              uint32_t(data.layout.size()), false, false);
    if (!geometry)
        return nullptr;
    UploadGeometryStream(*geometry, ZorRenderer::BBF_RESOURCE_VERTEXBUFFER, data.vertices.data(),
                         uint32_t(data.vertices.size() * sizeof(float)));
    UploadGeometryStream(*geometry, ZorRenderer::BBF_RESOURCE_INDEXBUFFER, data.indices.data(),
                         uint32_t(data.indices.size() * sizeof(uint16_t)));
    geometry->SetBoundingRadius(data.radius);
    if (data.hasBox)
        geometry->SetBoundingBox(
            Common::BoundingBox({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, Common::BoundingBox::Finite));
    return geometry;
}
} // namespace Gnar::Gfx
