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

// A geometry of the bucket made from the data, both streams uploaded through the render thread.
ZorRenderer::Geometry* CreateSharedGeometry(ZorRenderer::Bucket& bucket, const SSharedGeometryData& data);
// Uploads the bytes into the geometry's first stream of the kind (vertices or indices).
void UploadGeometryStream(ZorRenderer::Geometry& geometry, uint32_t kind, const void* bytes, uint32_t size);
} // namespace Gnar::Gfx
