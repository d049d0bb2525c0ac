// CameraPositionVisitor: placing the camera and projecting onto the viewport.
#include "ZorRenderer/CameraPositionVisitor.h"

#include "Common/Math/Plane.h"
#include "Common/Math/Ray.h"
#include "ZorRenderer/Camera.h"
#include "ZorRenderer/Frustum.h"

namespace ZorRenderer
{
namespace
{
Common::Plane PlaneOf(const FrustumPlanes& planes, int i)
{
    return {planes.Normal(i), planes.Constant(i)};
}

// Where the side planes a and b meet the near plane.
Common::Vector3 NearCorner(const FrustumPlanes& planes, int a, int b)
{
    Common::Ray line;
    Common::Vector3 point;
    if (Common::Plane::Intersect(PlaneOf(planes, a), PlaneOf(planes, b), line))
        line.IntersectPlane(PlaneOf(planes, 0), point);
    return point;
}

// The part of the vector by the inverse of the view rotation (its transpose).
Common::Vector3 ToWorld(const Common::Matrix4& view, const Common::Vector3& v)
{
    return view.Row3(0).Scale(v.x).Plus(view.Row3(1).Scale(v.y)).Plus(view.Row3(2).Scale(v.z));
}
} // namespace

bool CameraPositionVisitor::VisitCamera(Camera& camera)
{
    camera.SetPosition(m_position);
    if (m_useMatrices)
        camera.TakeMatrices(m_view, m_projection, m_cascadeIndex, m_target,
                            Common::FixedVector3::FromVector3(m_up));
    else
        camera.LookAt(m_target, m_up, m_variant != 0);
    if (m_fovOverride != 0.0f)
        camera.SetPerspective(camera.GetAspect(), m_fovOverride, camera.GetNear(), camera.GetFar());
    camera.Touch();
    return true;
}

void CameraPositionVisitor::ProjectToViewport(const Frustum& frustum,
                                              const Common::FixedVector3& worldPosition, float& x, float& y)
{
    Common::Vector3 direction = Frustum::Relative(worldPosition, m_position);
    direction.Normalize();
    if (!m_hasCorners)
    {
        FrustumPlanes planes;
        Frustum::ComputePlanes(frustum, Common::Matrix4::Identity(), Common::FixedVector3(), planes);
        m_corners[0] = NearCorner(planes, 2, 4);
        m_corners[1] = NearCorner(planes, 3, 4);
        m_corners[2] = NearCorner(planes, 2, 5);
        m_corners[3] = NearCorner(planes, 3, 5);
        m_hasCorners = true;
    }
    const Common::Vector3 rightBottom = ToWorld(m_view, m_corners[0]);
    const Common::Vector3 leftBottom = ToWorld(m_view, m_corners[1]);
    const Common::Vector3 rightTop = ToWorld(m_view, m_corners[2]);
    const Common::Vector3 leftTop = ToWorld(m_view, m_corners[3]);
    const Common::Ray ray({}, direction);
    float t = 0.0f, u = 0.0f, v = 0.0f;
    if (ray.IntersectTriangle(leftTop, rightBottom, leftBottom, t, u, v))
    {
        x = u;
        y = u + v;
        return;
    }
    const Common::Vector3 pushedLeftTop = leftTop.Plus(leftTop.Minus(rightTop).Scale(0.1f));
    const Common::Vector3 pushedRightBottom = rightBottom.Plus(rightBottom.Minus(rightTop).Scale(0.1f));
    if (ray.IntersectTriangle(rightTop, pushedLeftTop, pushedRightBottom, t, u, v))
    {
        x = 1.0f - 1.1f * u;
        y = 1.1f * v;
        return;
    }
    x = 0.0f;
    y = 0.0f;
}
} // namespace ZorRenderer
