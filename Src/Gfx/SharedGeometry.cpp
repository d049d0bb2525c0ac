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

// The highest vertex index is 32 * 17 - 1 = 543, which fits the 16-bit indices.
constexpr int kMeridians = 32;
// Both poles are counted, so a meridian has 16 steps between its 17 points.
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
        // The last meridian joins the first again, so no seam vertices are stored twice. For m =
        // 31 and r = 0, a is 527 and b is 0.
        const int n = (m + 1) % kMeridians;
        for (int r = 0; r < kPoints - 1; ++r)
        {
            const int a = kPoints * m + r;
            const int b = kPoints * n + r;
            // Each cell between two meridians becomes two triangles. At the poles, where the
            // points of all meridians meet, one of the two collapses to no area; it is kept so
            // that every cell has six indices.
            for (int index : {a, a + 1, b, b, a + 1, b + 1})
                indices.push_back(uint16_t(index));
        }
    }
    return indices;
}

// Point j of meridian i.
void SpherePoint(int i, int j, float (&point)[3])
{
    // The angle around z divides by the number of meridians, because the circle closes through the
    // indices. The angle from the pole divides by kPoints - 1 so that both ends are reached: j = 0
    // gives z = 1, j = 8 the equator and j = 16 gives z = -1.
    const float a = float(i) * 2.0f * std::numbers::pi_v<float> / kMeridians;
    const float b = float(j) * std::numbers::pi_v<float> / (kPoints - 1);
    point[0] = std::cos(a) * std::sin(b);
    point[1] = std::sin(b) * std::sin(a);
    point[2] = std::cos(b);
}
} // namespace

namespace
{
constexpr int kSegments = 32;

// One vertex: the point, then the colour's bits in a float's place.
void AddColoured(SSharedGeometryData& data, float x, float y, float z, uint32_t colour)
{
    // The bits are copied, not converted, because the vertex layout reads these four bytes as a
    // packed colour. A numeric conversion to float would change them. One vertex takes 16 bytes.
    float packed = 0.0f;
    std::memcpy(&packed, &colour, sizeof(packed));
    data.vertices.insert(data.vertices.end(), {x, y, z, packed});
    ++data.vertexCount;
}

// The box's corners between (x0, y0, z0) and (x1, y1, z1) and its triangles.
void AddBox(SSharedGeometryData& data, const float (&low)[3], const float (&high)[3], uint32_t colour)
{
    // Each flag picks the low or high bound of its axis. The index list depends on this order;
    // note that corners 0 to 3 come in pairs with low z first, and corners 4 to 7 with high z
    // first.
    const bool corners[8][3] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1},
                                {1, 1, 1}, {1, 1, 0}, {0, 1, 1}, {0, 1, 0}};
    for (const auto& corner : corners)
        AddColoured(data, corner[0] ? high[0] : low[0], corner[1] ? high[1] : low[1],
                    corner[2] ? high[2] : low[2], colour);
    // This assigns the list instead of appending, and it counts from vertex 0, so the box must be
    // the only shape in the data. Each run of six indices is one face: low y, high x, high y, low
    // x, high z, low z.
    data.indices = {0, 1, 2, 2, 1, 3, 3, 4, 2, 2, 4, 5, 4, 5, 6, 6, 5, 7,
                    7, 6, 0, 0, 6, 1, 1, 6, 3, 3, 6, 4, 7, 0, 5, 5, 0, 2};
}

// Bottom centre, bottom ring, top centre, top ring; the caps and the side.
void AddCylinder(SSharedGeometryData& data, float r, uint32_t colour)
{
    constexpr float kHeight = 1.83f;
    // Each pass adds 33 vertices, the centre and then its ring: the bottom takes 0 to 32 and the
    // top 33 to 65.
    for (const float z : {0.0f, kHeight})
    {
        AddColoured(data, 0.0f, 0.0f, z, colour);
        for (int i = 0; i < kSegments; ++i)
        {
            const float a = float(i) * 2.0f * std::numbers::pi_v<float> / kSegments;
            AddColoured(data, r * std::cos(a), r * std::sin(a), z, colour);
        }
    }
    // Adding kTop to a bottom index gives the vertex straight above it, since both rings are laid
    // out alike.
    constexpr uint16_t kTop = kSegments + 1;
    for (uint16_t i = 0; i < kSegments; ++i)
    {
        const uint16_t a = uint16_t(1 + i);
        // The modulo closes the ring: for i = 31, a is 32 and b is 1, with 65 and 34 above them.
        const uint16_t b = uint16_t(1 + (i + 1) % kSegments);
        data.indices.insert(data.indices.end(), {0, b, a});
        data.indices.insert(data.indices.end(),
                            {a, b, uint16_t(kTop + a), uint16_t(kTop + a), b, uint16_t(kTop + b)});
        data.indices.insert(data.indices.end(), {kTop, uint16_t(kTop + a), uint16_t(kTop + b)});
    }
}
} // namespace

// The layout is set before the kind is known, then the matching case fills in the rest. A kind
// that sets no radius, such as 5, keeps the default of 1.
SSharedGeometryData BuildDebugShape(int32_t kind, float r, const float (&bounds)[6], uint32_t colour)
{
    SSharedGeometryData data;
    const InputElementDesc colourElement =
        InputElementDesc::Make(kind == 3 || kind == 5 ? "COLOR0" : "COLOR", Platform::Gpu::FORMAT_A8B8G8R8);
    data.layout = {Position(), colourElement};
    switch (kind)
    {
    case 1:
        // The box is centred in x and y but starts at z = 0: r = 0.5 gives z from 0 to 1.
        AddBox(data, {-r, -r, 0.0f}, {r, r, 2.0f * r}, colour);
        data.radius = 10.0f;
        break;
    case 2:
        AddCylinder(data, r, colour);
        data.radius = 10.0f;
        break;
    case 3:
        for (int i = 0; i < kSegments; ++i)
        {
            const float a = float(i) * 2.0f * std::numbers::pi_v<float> / kSegments;
            AddColoured(data, r * std::cos(a), r * std::sin(a), 0.0f, colour);
        }
        // The first point is repeated exactly as the 33rd, so drawing the points in order closes
        // the circle. With no indices, CreateSharedGeometry passes a triangle count of 0 and the
        // index upload returns at once.
        AddColoured(data, r, 0.0f, 0.0f, colour);
        data.radius = 5000.0f;
        break;
    case 4:
    {
        // The bounds hold the three minimum values, then the three maximum values.
        const float low[3] = {bounds[0], bounds[1], bounds[2]};
        const float high[3] = {bounds[3], bounds[4], bounds[5]};
        AddBox(data, low, high, colour);
        // The radius is the full diagonal, not half of it: a box of 3 by 4 by 12 gives 13.
        const float dx = high[0] - low[0], dy = high[1] - low[1], dz = high[2] - low[2];
        data.radius = std::sqrt(dx * dx + dy * dy + dz * dz);
        break;
    }
    case 5:
        // Meridians outside and points inside is the order SphereIndices counts in (17 * meridian
        // + point). The other two sphere builders loop the same way.
        for (int i = 0; i < kMeridians; ++i)
            for (int j = 0; j < kPoints; ++j)
            {
                float point[3];
                SpherePoint(i, j, point);
                AddColoured(data, point[0], point[1], point[2], colour);
            }
        data.indices = SphereIndices();
        break;
    default:
        // The layout was filled before the switch, so it is emptied again and an unknown kind
        // returns no layout, vertices or indices.
        data.layout.clear();
        break;
    }
    return data;
}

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
    // The floats are inserted directly here, without AddColoured, so the count has to be set by
    // hand.
    data.vertexCount = kMeridians * kPoints;
    data.indices = SphereIndices();
    return data;
}

SSharedGeometryData BuildUnitCube()
{
    SSharedGeometryData data;
    data.layout = {Position()};
    // These corners are ordered differently from those in AddBox, so the two index lists can't be
    // swapped.
    const float corners[8][3] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
                                 {-0.5f, 0.5f, -0.5f},  {0.5f, -0.5f, 0.5f},  {-0.5f, -0.5f, 0.5f},
                                 {-0.5f, 0.5f, 0.5f},   {0.5f, 0.5f, 0.5f}};
    for (const auto& corner : corners)
        data.vertices.insert(data.vertices.end(), corner, corner + 3);
    data.vertexCount = 8;
    data.indices = {0, 3, 1, 1, 3, 2, 4, 7, 5, 5, 7, 6, 1, 2, 4, 4, 2, 7,
                    5, 6, 0, 0, 6, 3, 7, 2, 6, 6, 2, 3, 1, 4, 0, 0, 4, 5};
    // The flag makes CreateSharedGeometry set a fixed box of ±0.5. It isn't measured from the
    // vertices, so it fits only a shape of exactly this size.
    data.hasBox = true;
    return data;
}

SSharedGeometryData BuildUnitQuad()
{
    SSharedGeometryData data;
    data.layout = {Position(), TexCoord()};
    // Each row of five floats is x, y, z, u, v. Here v rises with y, the reverse of
    // CreateScreenQuad.
    data.vertices = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, 1, 1, 0, 1, 1, -1, 1, 0, 0, 1};
    data.vertexCount = 4;
    data.indices = {1, 2, 0, 0, 2, 3};
    data.radius = std::sqrt(2.0f);
    return data;
}

SSharedGeometryData BuildLitSphere()
{
    SSharedGeometryData data;
    // The elements add up to 3 + 2 + 3 + 3 = 11 floats, the size of the vertex array below; change
    // both together.
    data.layout = {Position(), TexCoord(), InputElementDesc::Make("NORMAL", ZorRenderer::FORMAT_FLOAT3),
                   InputElementDesc::Make("TANGENT", ZorRenderer::FORMAT_FLOAT3)};
    for (int i = 0; i < kMeridians; ++i)
        for (int j = 0; j < kPoints; ++j)
        {
            float p[3];
            SpherePoint(i, j, p);
            // The points already lie on the unit sphere, so dividing by the length only removes
            // rounding error.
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

// Finds the first stream whose flags contain the kind, copies the bytes into an update block and
// queues that block on the render thread. Without a render thread, a matching stream or a large
// enough block, it returns without uploading or reporting.
void UploadGeometryStream(ZorRenderer::Geometry& geometry, uint32_t kind, const void* bytes, uint32_t size)
{
    if (size == 0)
        return;
    ZorRenderer::RenderThread* thread = ZorRenderer::RenderThread::GetInstance();
    for (uint32_t stream = 0; thread && stream < geometry.GetStreamCount(); ++stream)
    {
        const ZorRenderer::BufferReference* reference = geometry.GetStream(stream);
        if (!reference || !(reference->m_flags & kind))
            continue;
        ZorRenderer::BufferUpdatePtr block =
            ZorRenderer::RenderThread::AllocGeometryStreamUpdate(&geometry, stream, 0, 0);
        // The length is checked before the copy so that it can't run past the end of the block.
        if (!block || block->length < size)
            return;
        // The bytes are copied before returning, so the caller may pass arrays from its own stack,
        // as CreateScreenQuad does.
        std::memcpy(block->data, bytes, size);
        // The block is moved to the thread and must not be touched afterwards.
        thread->UpdateBuffer(std::move(block));
        return;
    }
}

ZorRenderer::Geometry* CreateSharedGeometry(ZorRenderer::Bucket& bucket, const SSharedGeometryData& data)
{
    // The geometry is sized in triangles, hence the division by 3: a sphere's 6144 indices make
    // 1024.
    ZorRenderer::Geometry* geometry =
        bucket.CreateGeometry(data.vertexCount, uint32_t(data.indices.size() / 3), data.layout.data(),
                              uint32_t(data.layout.size()), false, false);
    if (!geometry)
        return nullptr;
    // Sizes are in bytes: the wire sphere's 544 vertices of three floats take 6528, and its
    // indices below take 12288.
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
