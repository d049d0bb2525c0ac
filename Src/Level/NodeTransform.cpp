// NodeTransform compositions.
#include "Src/Level/NodeTransform.h"

#include <cmath>

namespace Gnar
{
NodeTransform NodeTransform::Place(const NodeTransform& local) const
{
    return {m_rotation.Multiply(local.m_rotation),
            m_position.Plus(m_rotation.RotateVector(local.m_position))};
}

NodeTransform NodeTransform::ContentOf(const Common::Quaternion& rotation,
                                       const Common::Vector3& position) const
{
    return {rotation.Multiply(m_rotation), m_position.Plus(position)};
}

NodeTransform MakeTransform(const Common::Quaternion& rotation, const Common::Vector3& position)
{
    return {rotation, position};
}

NodeTransform InverseTransform(const NodeTransform& transform)
{
    const Common::Quaternion conjugate = transform.m_rotation.Conjugate();
    return {conjugate, conjugate.RotateVector(transform.m_position.Scale(-1.0f))};
}
int32_t YawDegrees(const Common::Quaternion& q)
{
    // In double, so that a rotation made from a whole angle gives that angle back.
    const double x = q.x;
    const double y = q.y;
    const double z = q.z;
    const double w = q.w;
    double degrees = std::atan2(2.0 * (w * z + x * y), 1.0 - 2.0 * (y * y + z * z)) * 180.0 / M_PI;
    if (degrees < 0.0)
        degrees += 360.0;
    // A whole angle may come back a hair under itself.
    return int32_t(degrees + 1e-4);
}

int32_t QuarterTurnOf(int32_t yaw)
{
    if (yaw < 45 || yaw > 325)
        return 0;
    if (yaw < 135)
        return 90;
    if (yaw < 225)
        return 180;
    return 270;
}
} // namespace Gnar
