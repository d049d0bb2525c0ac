// Node: the draw geometry it holds and its clone.
#include "ZorRenderer/Node.h"

#include "Common/Assert.h"

namespace ZorRenderer
{
void Node::SetDrawGeometry(DrawGeometry* geometry)
{
    if (!geometry)
        Common::EngineAssert(LOG_POS, "Null DrawGeometry !");
    drawGeometry = geometry;
}

void Node::CloneInto(Node& target, Bucket*, int32_t) const
{
    target.position = position;
    target.rotation = rotation;
    target.name = name;
    target.nameId = nameId;
    target.offset = offset;
    target.flags = flags;
    // Draw geometries are shared until they can be cloned into a bucket.
    target.drawGeometry = drawGeometry;
}
} // namespace ZorRenderer
