// Frustum: the projection part of a camera (near, far, left, right, top and bottom in camera
// space, and whether it is orthographic), its projection matrix, and the six planes of its
// view volume in the camera-relative record FrustumPlanes with the box and sphere tests that
// culling runs against them.
#pragma once

#include <cstdint>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Matrix4.h"
#include "Common/Math/Quaternion.h"
#include "Common/Math/Vector3.h"

namespace ZorRenderer
{
// Six planes (0 near, 1 far, 2 right, 3 left, 4 bottom, 5 top) in camera-relative world units,
// each as three four-float blocks: the outward normal with 0, the normal with the constant d
// (a point x is outside when normal . x + d > 0), and -d four times; then the position they
// were computed against.
struct alignas(16) FrustumPlanes
{
    static constexpr int kPlaneCount = 6;
    struct Plane
    {
        float normal[4];
        float plane[4];
        float distance[4];
    };

    Plane planes[kPlaneCount] = {};
    Common::FixedVector3 reference;

    Common::Vector3 Normal(int i) const
    {
        return {planes[i].normal[0], planes[i].normal[1], planes[i].normal[2]};
    }
    float Constant(int i) const { return planes[i].plane[3]; }
};

class Frustum
{
public:
    // Results of the box test against one plane.
    enum EBoxTest : int32_t
    {
        BOX_OUTSIDE = 0,
        BOX_INTERSECTING = 1,
        BOX_INSIDE = 2,
    };
    static constexpr uint32_t kAllPlanes = 63;

    // Vertical field of view in degrees: t = tan(fov x pi / 180 x 0.5) with pi as 4 atan 1;
    // top = near t, bottom = -top, left = -top aspect, right = top aspect.
    void SetPerspective(float aspect, float fovDegrees, float nearDistance, float farDistance,
                        bool orthographic);
    // Orthographic: near, far, top and right the extent, left and bottom -extent.
    void SetOrthographic(float nearDistance, float extent);
    // The right-handed projection with depth to [0, 1], perspective or orthographic.
    Common::Matrix4 ComputeProjection() const;

    // The planes of the frustum seen through the view rotation's rows, about reference.
    // "FrustumPlanes not 16 bytes aligned ! Check alloc func" for a misaligned record.
    static void ComputePlanes(const Frustum& frustum, const Common::Matrix4& view,
                              const Common::FixedVector3& reference, FrustumPlanes& planes);
    // One plane against a cube of the centre and half-extent: outside, intersecting, inside.
    static int32_t TestBox(const FrustumPlanes& planes, int plane, const Common::Vector3& centre,
                           float halfExtent);
    // The cube against the planes of the incoming mask, the remembered plane first: outside
    // (the rejecting plane remembered), else intersecting with the planes it straddles in the
    // outgoing mask, or inside.
    static int32_t TestBox(const FrustumPlanes& planes, const Common::Vector3& centre, float halfExtent,
                           uint32_t incoming, uint32_t& outgoing, uint32_t& remembered);
    // False when the sphere lies wholly outside a plane: its centre the link position less the
    // reference in world units plus the local centre turned by the link's rotation.
    static bool IntersectsSphere(const FrustumPlanes& planes, const Common::FixedVector3& reference,
                                 const Common::FixedVector3& linkPosition,
                                 const Common::Quaternion& linkRotation, const Common::Vector3& localCentre,
                                 float radius);
    // The position less the reference, in world units.
    static Common::Vector3 Relative(const Common::FixedVector3& position,
                                    const Common::FixedVector3& reference);

    float m_near = 0.0f;
    float m_far = 0.0f;
    float m_left = 0.0f;
    float m_right = 0.0f;
    float m_top = 0.0f;
    float m_bottom = 0.0f;
    uint8_t m_orthographic = 0;
};
} // namespace ZorRenderer
