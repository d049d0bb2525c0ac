// The world's shared debug and light shapes as vertex and index data: the unit wire sphere
// (position), the unit cube, the unit quad (position, texture coordinate) and the lit unit
// sphere (position, texture coordinate, normal, tangent); and their upload into a geometry.
#pragma once

#include <cstdint>
#include <vector>

#include "ZorRenderer/InputLayout.h"

namespace ZorRenderer
{
class Bucket;
class Geometry;
} // namespace ZorRenderer

namespace Gnar::Gfx
{
struct SSharedGeometryData
{
    std::vector<ZorRenderer::InputElementDesc> layout;
    // The floats of one vertex after the other, layout order.
    std::vector<float> vertices;
    uint32_t vertexCount = 0;
    std::vector<uint16_t> indices;
    float radius = 1.0f;
    bool hasBox = false;
};

// 32 meridians of 17 points from the pole: 544 vertices, 1024 triangles, radius 1.
SSharedGeometryData BuildWireSphere();
// 8 corners at ±0.5, 12 triangles, radius 1 and the box of the corners.
SSharedGeometryData BuildUnitCube();
// 4 corners at ±1 with their texture coordinates, 2 triangles, radius √2.
SSharedGeometryData BuildUnitQuad();
// The wire sphere's points with texture coordinate, inward normal and tangent.
SSharedGeometryData BuildLitSphere();

// A render object's debug shape in a packed 32-bit vertex colour (the vertices' second element):
// 1 a box standing on the ground of half size r (8 corners, 12 triangles, radius 10), 2 a
// closed cylinder of radius r and height 1.83 (66, 128, radius 10), 3 a circle of radius r
// (33 points, no indices, radius 5000), 4 the box between the bounds (8, 12, radius |max -
// min|), 5 the unit wire sphere (544, 1024, radius 1). Other kinds give no vertices.
SSharedGeometryData BuildDebugShape(int32_t kind, float r, const float (&bounds)[6], uint32_t colour);

// A geometry of the bucket made from the data, both streams uploaded through the render thread.
ZorRenderer::Geometry* CreateSharedGeometry(ZorRenderer::Bucket& bucket, const SSharedGeometryData& data);
// Uploads the bytes into the geometry's first stream of the kind (vertices or indices).
void UploadGeometryStream(ZorRenderer::Geometry& geometry, uint32_t kind, const void* bytes, uint32_t size);
} // namespace Gnar::Gfx
