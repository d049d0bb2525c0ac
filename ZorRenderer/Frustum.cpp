// Frustum: planes from the camera and the sphere test.
#include "ZorRenderer/Frustum.h"

#include <cmath>

#include "ZorRenderer/Camera.h"

namespace ZorRenderer
{
namespace
{
Common::Vector3 Normalised(Common::Vector3 v)
{
    v.Normalize();
    return v;
}
} // namespace

void Frustum::ComputePlanes(const Camera& camera)
{
    m_origin = camera.GetPosition();
    const Common::Quaternion& rotation = camera.GetRotation();
    const Common::Vector3 forward = rotation.RotateVector({0.0f, 0.0f, 1.0f});
    const Common::Vector3 up = rotation.RotateVector({0.0f, 1.0f, 0.0f});
    const Common::Vector3 right = rotation.RotateVector({1.0f, 0.0f, 0.0f});
    const float tanV = std::tan(camera.GetFovY() * 0.5f);
    const float tanH = tanV * camera.GetAspect();
    m_planes[0] = {forward, -camera.GetNear()};
    m_planes[1] = {forward.Scale(-1.0f), camera.GetFar()};
    m_planes[2] = {Normalised(forward.Scale(tanH).Plus(right)), 0.0f};
    m_planes[3] = {Normalised(forward.Scale(tanH).Minus(right)), 0.0f};
    m_planes[4] = {Normalised(forward.Scale(tanV).Minus(up)), 0.0f};
    m_planes[5] = {Normalised(forward.Scale(tanV).Plus(up)), 0.0f};
}

Common::Vector3 Frustum::Relative(const Common::FixedVector3& position) const
{
    const Common::FixedVector3 difference = position.Subtract(m_origin);
    const double scale = Common::FixedVector3::kUnitsPerWorldUnit;
    return {float(double(difference.x) / scale), float(double(difference.y) / scale),
            float(double(difference.z) / scale)};
}

bool Frustum::IntersectsSphere(const Common::Vector3& centre, float radius) const
{
    for (const Plane& plane : m_planes)
        if (plane.normal.Dot(centre) + plane.distance < -radius)
            return false;
    return true;
}
} // namespace ZorRenderer
