// DrawItem: an entry of a render step's sorted draw list: the link snapshot and node it draws,
// the node's shader, a value of the step's and the render key the list is sorted by.
#pragma once

#include <cstdint>

namespace ZorRenderer
{
class Camera;
class Shader;
class Node;
struct LinkState;

struct DrawItem
{
    // Stores the four inputs and the node's render key.
    void Init(const Camera& camera, const LinkState& snapshot, const Node& node, uint32_t itemValue,
              Shader& itemShader);

    const LinkState* link = nullptr;
    const Node* node = nullptr;
    Shader* shader = nullptr;
    uint32_t value = 0;
    uint64_t key = 0;
};
} // namespace ZorRenderer
