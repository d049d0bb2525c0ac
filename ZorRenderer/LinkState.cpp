// LinkState: taking a snapshot.
#include "ZorRenderer/LinkState.h"

namespace ZorRenderer
{
// Copies the link's current placement, nodes and tags by value, keeps only a plain pointer to the
// link itself, and resets the taker's word to zero.
LinkState& LinkState::operator=(const Link& source)
{
    link = &source;
    position = source.GetPosition();
    rotation = source.GetRotation();
    scale = source.GetScale();
    axisScale = source.GetAxisScale();
    nodes = source.GetNodes();
    recycleId = source.GetRecycleId();
    instance = source.GetInstanceHandle();
    cullerValue = source.GetCullerValue();
    extra = 0;
    return *this;
}
} // namespace ZorRenderer
