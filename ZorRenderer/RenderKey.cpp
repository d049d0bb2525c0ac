// RenderKey: the key's four fields.
#include "ZorRenderer/RenderKey.h"

#include <algorithm>

#include "Common/Assert.h"
#include "ZorRenderer/Camera.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/LinkState.h"
#include "ZorRenderer/Shader.h"

namespace ZorRenderer
{
namespace
{
// Packs shader, batch and ordering data into one integer, so that a plain comparison orders draw
// items by the topmost differing field. Compute fills the upper fields and calls Depth for the
// lowest one, except in sort mode 2.
uint32_t RotateLeft(uint32_t value, int bits)
{
    return (value << bits) | (value >> (32 - bits));
}
} // namespace

uint32_t RenderKey::Depth(const LinkState& snapshot, const Node& node, const Camera& camera)
{
    // Subtracted in fixed point before the conversion to float, so precision does not suffer far
    // from the world's origin.
    const Common::FixedVector3 difference = snapshot.position.Subtract(camera.GetPosition());
    const double scale = Common::FixedVector3::kUnitsPerWorldUnit;
    const Common::Vector3 link(float(double(difference.x) / scale), float(double(difference.y) / scale),
                               float(double(difference.z) / scale));
    const Common::Vector3 world = link.Plus(snapshot.rotation.RotateVector(node.offset));
    const DrawGeometry* drawGeometry = node.drawGeometry;
    const float radius = drawGeometry && drawGeometry->GetGeometry() ? drawGeometry->GetRadius() : 0.0f;
    const float depth = std::max(world.Length() - radius, 0.0f);
    // The limit is tested before the cast: 12.9 gives 12, 5000.0 gives 4095.
    return depth >= float(kMaxDepth) ? kMaxDepth : uint32_t(depth);
}

uint64_t RenderKey::Compute(const LinkState& snapshot, const Node& node, const Camera& camera,
                            const Shader& shader)
{
    const int32_t bias = shader.GetSortBias();
    if (bias > 15)
        ENGINE_ASSERT(false, "bias overflow!");
    const uint32_t id = shader.GetId();
    // Ids can share a fold: 0x00030005 and 0x00060000 both give 6.
    const uint64_t shaderBits = ((id >> 16) ^ id) & 0xFFFFu;
    uint32_t batch = 0xFFFFFFFFu;
    uint32_t propertyHigh = 0;
    if (const DrawGeometry* drawGeometry = node.drawGeometry)
    {
        batch = drawGeometry->m_batchKey;
        propertyHigh = uint32_t(drawGeometry->m_property.GetLastKey() >> 32);
    }
    const uint64_t batchBits = batch ^ RotateLeft(propertyHigh, 16);
    uint32_t low = 0;
    if (shader.GetSortMode() == 2)
    {
        const int32_t word = int32_t(snapshot.instance.owner);
        low = uint32_t(word ^ (word >> 12)) & 0xFFFu;
    }
    else
    {
        const uint32_t depth = Depth(snapshot, node, camera);
        // Ascending order puts near nodes first in mode 0; otherwise depth 100 becomes 3995 and
        // far nodes lead.
        low = shader.GetSortMode() == 0 ? depth : kMaxDepth - depth;
    }
    // The fields occupy bits 60-63, 44-59, 12-43 and 0-11, so no field spills into another.
    return uint64_t(uint32_t(bias) & 0xFu) << kBiasShift | shaderBits << kShaderShift |
           batchBits << kBatchShift | low;
}
} // namespace ZorRenderer
