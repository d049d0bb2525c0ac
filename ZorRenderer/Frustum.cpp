// Frustum: bounds, projection, planes and the box and sphere tests.
#include "ZorRenderer/Frustum.h"

#include <cmath>
#include <cstdint>

#include "Common/Assert.h"
#include "Common/Math/Scalar.h"

namespace ZorRenderer
{
namespace
{
// A plane of unit normal n and distance s: a point x is outside when n . x > s.
void SetPlane(FrustumPlanes::Plane& plane, const Common::Vector3& n, float s)
{
    const float normal[4] = {n.x, n.y, n.z, 0.0f};
    const float constant[4] = {n.x, n.y, n.z, -s};
    for (int i = 0; i < 4; ++i)
    {
        plane.normal[i] = normal[i];
        plane.plane[i] = constant[i];
        plane.distance[i] = s;
    }
}

// A perspective side through the camera: the axis plus k times the forward axis, scaled by
// 1 / sqrt(k^2 + 1).
void SetSide(FrustumPlanes::Plane& plane, const Common::Vector3& axis, const Common::Vector3& forward,
             float k)
{
    const float scale = Common::FastInverseSqrt(k * k + 1.0f);
    SetPlane(plane, axis.Plus(forward.Scale(k)).Scale(scale), 0.0f);
}
} // namespace

void Frustum::SetPerspective(float aspect, float fovDegrees, float nearDistance, float farDistance,
                             bool orthographic)
{
    const float pi = 4.0f * std::atan(1.0f);
    const float t = std::tan(fovDegrees * pi / 180.0f * 0.5f);
    m_top = nearDistance * t;
    m_bottom = -m_top;
    m_left = -m_top * aspect;
    m_right = m_top * aspect;
    m_near = nearDistance;
    m_far = farDistance;
    m_orthographic = orthographic ? 1 : 0;
}

void Frustum::SetOrthographic(float nearDistance, float extent)
{
    m_orthographic = 1;
    m_near = nearDistance;
    m_far = extent;
    m_top = extent;
    m_right = extent;
    m_left = -extent;
    m_bottom = -extent;
}

Common::Matrix4 Frustum::ComputeProjection() const
{
    const float l = m_left, r = m_right, t = m_top, b = m_bottom, n = m_near, f = m_far;
    Common::Matrix4 p;
    if (m_orthographic)
    {
        p(0, 0) = 2.0f / (r - l);
        p(1, 1) = 2.0f / (t - b);
        p(2, 2) = 1.0f / (n - f);
        p(2, 3) = n / (n - f);
        p(3, 3) = 1.0f;
        return p;
    }
    p(0, 0) = 2.0f * n / (r - l);
    p(1, 1) = 2.0f * n / (t - b);
    p(2, 2) = f / (n - f);
    p(2, 3) = n * f / (n - f);
    p(3, 2) = -1.0f;
    return p;
}

void Frustum::ComputePlanes(const Frustum& frustum, const Common::Matrix4& view,
                            const Common::FixedVector3& reference, FrustumPlanes& planes)
{
    if (reinterpret_cast<uintptr_t>(&planes) % 16 != 0)
        Common::EngineAssert(LOG_POS, "FrustumPlanes not 16 bytes aligned ! Check alloc func");
    planes.reference = reference;
    const Common::Vector3 x = view.Row3(0);
    const Common::Vector3 y = view.Row3(1);
    const Common::Vector3 z = view.Row3(2);
    const Common::Vector3 forward = z.Scale(-1.0f);
    SetPlane(planes.planes[0], z, -frustum.m_near);
    SetPlane(planes.planes[1], forward, frustum.m_far);
    if (frustum.m_orthographic)
    {
        SetPlane(planes.planes[2], x, -frustum.m_left);
        SetPlane(planes.planes[3], x.Scale(-1.0f), frustum.m_right);
        SetPlane(planes.planes[4], y.Scale(-1.0f), frustum.m_top);
        SetPlane(planes.planes[5], y, -frustum.m_bottom);
        return;
    }
    const float n = frustum.m_near;
    SetSide(planes.planes[2], x, forward, frustum.m_left / n);
    SetSide(planes.planes[3], x.Scale(-1.0f), forward, -frustum.m_right / n);
    SetSide(planes.planes[4], y.Scale(-1.0f), forward, -frustum.m_top / n);
    SetSide(planes.planes[5], y, forward, frustum.m_bottom / n);
}

int32_t Frustum::TestBox(const FrustumPlanes& planes, int plane, const Common::Vector3& centre,
                         float halfExtent)
{
    const FrustumPlanes::Plane& p = planes.planes[plane];
    float nearest = p.plane[3];
    float farthest = p.plane[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        const float n = p.normal[axis];
        const float c = centre[axis];
        nearest += n * (n >= 0.0f ? c - halfExtent : c + halfExtent);
        farthest += n * (n >= 0.0f ? c + halfExtent : c - halfExtent);
    }
    if (nearest > 0.0f)
        return BOX_OUTSIDE;
    return farthest > 0.0f ? BOX_INTERSECTING : BOX_INSIDE;
}

int32_t Frustum::TestBox(const FrustumPlanes& planes, const Common::Vector3& centre, float halfExtent,
                         uint32_t incoming, uint32_t& outgoing, uint32_t& remembered)
{
    outgoing = 0;
    int32_t result = BOX_INSIDE;
    const uint32_t first = remembered;
    if (first < uint32_t(FrustumPlanes::kPlaneCount) && (incoming & (1u << first)))
    {
        const int32_t test = TestBox(planes, int(first), centre, halfExtent);
        if (test == BOX_OUTSIDE)
            return BOX_OUTSIDE;
        if (test == BOX_INTERSECTING)
        {
            outgoing |= 1u << first;
            result = BOX_INTERSECTING;
        }
    }
    for (int i = 0; i < FrustumPlanes::kPlaneCount; ++i)
    {
        if (uint32_t(i) == first || !(incoming & (1u << i)))
            continue;
        const int32_t test = TestBox(planes, i, centre, halfExtent);
        if (test == BOX_OUTSIDE)
        {
            remembered = uint32_t(i);
            return BOX_OUTSIDE;
        }
        if (test == BOX_INTERSECTING)
        {
            outgoing |= 1u << i;
            result = BOX_INTERSECTING;
        }
    }
    return result;
}

bool Frustum::IntersectsSphere(const FrustumPlanes& planes, const Common::FixedVector3& reference,
                               const Common::FixedVector3& linkPosition,
                               const Common::Quaternion& linkRotation, const Common::Vector3& localCentre,
                               float radius)
{
    const Common::Vector3 centre =
        Relative(linkPosition, reference).Plus(linkRotation.RotateVector(localCentre));
    for (int i = 0; i < FrustumPlanes::kPlaneCount; ++i)
        if (planes.Normal(i).Dot(centre) + planes.Constant(i) > radius)
            return false;
    return true;
}

Common::Vector3 Frustum::Relative(const Common::FixedVector3& position, const Common::FixedVector3& reference)
{
    const Common::FixedVector3 difference = position.Subtract(reference);
    const double scale = Common::FixedVector3::kUnitsPerWorldUnit;
    return {float(double(difference.x) / scale), float(double(difference.y) / scale),
            float(double(difference.z) / scale)};
}
} // namespace ZorRenderer
