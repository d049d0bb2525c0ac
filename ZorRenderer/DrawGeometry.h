// DrawGeometry: one drawable use of a geometry: a range of its primitives and the property
// that shades it; RenderDrawItem: an entry of a render step's sorted draw list.
#pragma once

#include <cstdint>

#include "ZorRenderer/Property.h"

namespace ZorRenderer
{
class Geometry;
class PropertyVisitor;
class Shader;

class DrawGeometry
{
public:
    DrawGeometry() = default;
    DrawGeometry(const DrawGeometry&) = delete;
    DrawGeometry& operator=(const DrawGeometry&) = delete;

    // Stores the geometry and the range; a count of 0 is the whole geometry by its topology
    // (an indexed one: indices ÷ 3). A shader given is set on the property.
    void Init(Geometry* geometry, Shader* shader, uint32_t index, uint32_t count);
    Property& GetProperty() { return m_property; }
    Geometry* GetGeometry() const { return m_pGeometry; }
    // The override when not 0, else the geometry's bounding radius ("Geometry is null", and
    // 0, without a geometry).
    float GetRadius() const;
    void SetRadius(float radius) { m_radiusOverride = radius; }
    // The property's Accept.
    bool Accept(PropertyVisitor& visitor) { return m_property.Accept(visitor); }

    uint32_t m_index = 0;
    uint32_t m_count = 0;
    uint32_t m_minindex = 0;
    uint32_t m_verticesused = 0;
    Property m_property;
    Geometry* m_pGeometry = nullptr;
    uint32_t m_batchKey = 0xFFFFFFFFu;
    float m_radiusOverride = 0.0f;
};

// A draw item: the 64-bit sort key (bits 44 and up the shader, 12 and up shader and material)
// and its owner, through which the draw geometry and its property are reached.
struct RenderDrawItem
{
    static constexpr int kShaderShift = 44;
    static constexpr int kMaterialShift = 12;

    uint64_t key = 0;
    DrawGeometry* owner = nullptr;
    uint32_t value = 0;
};
} // namespace ZorRenderer
