// NodeTransform: a rigid transform of a rotation followed by a position, which places level
// nodes, dungeons and grounds; its two compositions and its inverse.
#pragma once

#include <cstdint>

#include "Common/Math/Quaternion.h"
#include "Common/Math/Vector3.h"

namespace Gnar
{
struct NodeTransform
{
    Common::Quaternion m_rotation;
    Common::Vector3 m_position;

    // A local transform placed under this one: rotation this × local, position this position
    // plus the local position turned by this rotation.
    NodeTransform Place(const NodeTransform& local) const;
    // The transform under which a group at (rotation, position) loads its own file: rotation
    // group × this, position this position plus the group position (not turned).
    NodeTransform ContentOf(const Common::Quaternion& rotation, const Common::Vector3& position) const;
};

NodeTransform MakeTransform(const Common::Quaternion& rotation, const Common::Vector3& position);
// The conjugate rotation and the negated position turned by it.
NodeTransform InverseTransform(const NodeTransform& transform);
// The yaw of a rotation in whole degrees 0..359, truncated toward zero (a rotation made from a
// whole angle gives that angle back).
int32_t YawDegrees(const Common::Quaternion& rotation);
// The quarter turn a yaw stands for: 0 below 45 or above 325, else 90 below 135, 180 below 225,
// else 270.
int32_t QuarterTurnOf(int32_t yaw);
} // namespace Gnar
