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
// The part of the vector by the inverse of the view rotation (its transpose).
Common::Vector3 ToWorld(const Common::Matrix4& view, const Common::Vector3& v)
{
    // Weighting the rows by the components multiplies by the transpose without building it, so (1,
    // 0, 0) gives row 0. This equals the inverse only while the rows are orthonormal.
    return view.Row3(0).Scale(v.x).Plus(view.Row3(1).Scale(v.y)).Plus(view.Row3(2).Scale(v.z));
}
} // namespace

bool CameraPositionVisitor::VisitCamera(Camera& camera)
{
    // The position goes first because LookAt derives its direction from the target less the
    // camera's position.
    camera.SetPosition(m_position);
    if (m_useMatrices)
        camera.TakeMatrices(m_view, m_projection, m_cascadeIndex, m_target,
                            Common::FixedVector3::FromVector3(m_up));
    else
        camera.LookAt(m_target, m_up, m_variant != 0);
    // The override comes after the placement, so it also replaces a projection that TakeMatrices
    // has just set.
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
        // An identity view and a zero position leave the corners in camera space, so they can be
        // kept while each call turns them by the current m_view.
        FrustumPlanes planes;
        Frustum::ComputePlanes(frustum, Common::Matrix4::Identity(), Common::FixedVector3(), planes);
        Common::Vector3 farCorners[4];
        Frustum::ComputeCorners(planes, m_corners, farCorners);
        m_hasCorners = true;
    }
    Common::Vector3 corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = ToWorld(m_view, m_corners[i]);
    Frustum::HitNearRectangle(Common::Ray({}, direction), corners, x, y);
}
} // namespace ZorRenderer
