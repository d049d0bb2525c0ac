// RenderKey: the 64-bit key render steps sort their draw items by. From the top: the shader's
// sort bias (4 bits), its id folded to 16 bits, the draw geometry's batch key mixed with its
// property's key (32 bits), then 12 bits by the shader's sort mode: the depth (mode 0), 4095 -
// depth (modes other than 0 and 2) or a hash of the link's motion instance (mode 2).
#pragma once

#include <cstdint>

namespace ZorRenderer
{
class Camera;
class Shader;
class Node;
struct LinkState;

struct RenderKey
{
    static constexpr uint32_t kMaxDepth = 4095;
    static constexpr int kBiasShift = 60;
    static constexpr int kShaderShift = 44;
    static constexpr int kBatchShift = 12;

    // A bias above 15 reports "bias overflow!" and only its low four bits enter the key.
    static uint64_t Compute(const LinkState& snapshot, const Node& node, const Camera& camera,
                            const Shader& shader);
    // The node's world distance from the camera (the node's offset turned by the link's
    // rotation) less its radius, at least 0, truncated and at most 4095.
    static uint32_t Depth(const LinkState& snapshot, const Node& node, const Camera& camera);
};
} // namespace ZorRenderer
