// DrawItem: its initialisation.
#include "ZorRenderer/DrawItem.h"

#include "ZorRenderer/RenderKey.h"

namespace ZorRenderer
{
// Keeps the addresses of snapshot, node and shader, so all three must outlive the item; the camera
// only goes into the key.
void DrawItem::Init(const Camera& camera, const LinkState& snapshot, const Node& itemNode, uint32_t itemValue,
                    Shader& itemShader)
{
    link = &snapshot;
    node = &itemNode;
    shader = &itemShader;
    value = itemValue;
    key = RenderKey::Compute(snapshot, itemNode, camera, itemShader);
}
} // namespace ZorRenderer
