// LinkState: a snapshot of a link's head as culling and the property updates read it after
// the octree's lock is left: placement, scale, its nodes (copied), its ids and the node mask
// a culler chose, plus one word of the taker's.
#pragma once

#include <cstdint>
#include <vector>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Quaternion.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/LinkNode.h"

namespace ZorRenderer
{
struct LinkState
{
    LinkState() = default;
    explicit LinkState(const Link& link) { *this = link; }
    LinkState& operator=(const Link& link);

    const Link* link = nullptr; // not owning
    Common::FixedVector3 position;
    Common::Quaternion rotation = Common::Quaternion::Identity();
    float scale = 1.0f;
    Common::Vector3 axisScale{1.0f, 1.0f, 1.0f};
    std::vector<LinkNode> nodes;
    uint32_t recycleId = Link::kFreeRecycleId;
    InstanceHandle instance;
    uint32_t cullerValue = 0;
    uint32_t extra = 0;
};
} // namespace ZorRenderer
