// Skeleton::Transform: a bone's placement, a translation and a rotation (no scale), with the
// composition and interpolation the kit samples, blends and builds clips with.
#pragma once

#include "Common/Math/Quaternion.h"
#include "Common/Math/Vector3.h"

namespace Skeleton
{
struct Transform
{
    Common::Vector3 m_translation;
    Common::Quaternion m_rotation;

    bool operator==(const Transform& other) const = default;
};

// a o b: b applied first, then a.
Transform Compose(const Transform& a, const Transform& b);
// Linear translation, normalised linear rotation along the shorter arc; t in [0, 1].
Transform Interpolate(const Transform& a, const Transform& b, float t);
// The quaternion as given, or negated to lie on the side of reference (dot product >= 0).
Common::Quaternion AlignedTo(const Common::Quaternion& q, const Common::Quaternion& reference);
} // namespace Skeleton
