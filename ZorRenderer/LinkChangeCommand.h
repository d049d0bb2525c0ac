// LinkChangeCommand: one queued change of a scene link (placement, copy, visibility test and
// the like), as the octree keeps it until it applies its queue; the kinds and their
// application belong to the octree.
#pragma once

#include <cstdint>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Quaternion.h"
#include "Common/Math/Vector3.h"
#include "ZorRenderer/Worker.h"

namespace ZorRenderer
{
class Bucket;
class Link;

struct LinkChangeCommand
{
    int32_t kind = 0;
    Link* link = nullptr;
    // The source of a copy or the reference of a relative placement.
    Link* otherLink = nullptr;
    Common::FixedVector3 position;
    Common::Quaternion rotation;
    float scale = 1.0f;
    Common::Vector3 axisScale{1.0f, 1.0f, 1.0f};
    Bucket* owner = nullptr;
    uint32_t value = 0;
    // The caller's wait handle; holding it adds a reference.
    spQuery query;
    bool done = false;

    // Every field at its default: the zero position, the identity rotation, unit scales.
    LinkChangeCommand() = default;
    LinkChangeCommand(int32_t kind_, Link* link_) : kind(kind_), link(link_) {}
    LinkChangeCommand(int32_t kind_, Link* link_, Link* other, const Common::FixedVector3& position_,
                      const Common::Quaternion& rotation_, float scale_)
        : kind(kind_), link(link_), otherLink(other), position(position_), rotation(rotation_), scale(scale_)
    {
    }
    LinkChangeCommand(int32_t kind_, Link* link_, Link* other, const Common::FixedVector3& position_,
                      const Common::Quaternion& rotation_, const Common::Vector3& axisScale_)
        : kind(kind_), link(link_), otherLink(other), position(position_), rotation(rotation_),
          axisScale(axisScale_)
    {
    }
    LinkChangeCommand(int32_t kind_, Link* link_, Link* other, Bucket* owner_, uint32_t value_,
                      const spQuery& query_)
        : kind(kind_), link(link_), otherLink(other), owner(owner_), value(value_), query(query_)
    {
    }
};
} // namespace ZorRenderer
