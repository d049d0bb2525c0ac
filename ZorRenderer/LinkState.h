// LinkState: the copyable head of a link as culling, the workers and the release path read it
// after the octree's lock is left: placement, scales, its nodes (copied element by element),
// the cull tag, its motion instance, plus the link and its serial and one word of the taker's.
#pragma once

#include <cstdint>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Quaternion.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/Node.h"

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
    Common::TArray<Node> nodes;
    uint32_t recycleId = Link::kFreeRecycleId;
    InstanceHandle instance;
    uint32_t cullerValue = 0;
    uint32_t extra = 0;
};
} // namespace ZorRenderer
