// Composing and interpolating bone placements.
#include "Platform/Skeleton/Transform.h"

#include <cmath>

namespace Skeleton
{
namespace
{
// Combines and blends bone placements made of a rotation and a translation. Interpolation first
// brings the second quaternion to the first one's side, then mixes the components and normalises,
// because a linear mix of unit quaternions can be shorter than unit length.
float Dot(const Common::Quaternion& a, const Common::Quaternion& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

Common::Quaternion Normalised(const Common::Quaternion& q)
{
    const float length = std::sqrt(Dot(q, q));
    // A zero quaternion has no direction to keep; identity avoids the division by zero.
    if (length <= 0.0f)
        return Common::Quaternion::Identity();
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}
} // namespace

Transform Compose(const Transform& a, const Transform& b)
{
    Transform result;
    result.m_rotation = a.m_rotation.Multiply(b.m_rotation);
    // The inner offset is turned by the outer rotation before the outer offset is added.
    result.m_translation = a.m_rotation.RotateVector(b.m_translation) + a.m_translation;
    return result;
}

Common::Quaternion AlignedTo(const Common::Quaternion& q, const Common::Quaternion& reference)
{
    // A quaternion and its negation are the same rotation, so flipping changes only the path a
    // blend takes.
    if (Dot(q, reference) >= 0.0f)
        return q;
    return {-q.x, -q.y, -q.z, -q.w};
}

Transform Interpolate(const Transform& a, const Transform& b, float t)
{
    Transform result;
    result.m_translation = a.m_translation + (b.m_translation - a.m_translation) * t;
    const Common::Quaternion to = AlignedTo(b.m_rotation, a.m_rotation);
    const float s = 1.0f - t;
    result.m_rotation = Normalised({a.m_rotation.x * s + to.x * t, a.m_rotation.y * s + to.y * t,
                                    a.m_rotation.z * s + to.z * t, a.m_rotation.w * s + to.w * t});
    return result;
}
} // namespace Skeleton
