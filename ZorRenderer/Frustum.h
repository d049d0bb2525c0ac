// Frustum: the projection part of a camera (near, far, left, right, top and bottom in camera
// space, and whether it is orthographic), its projection matrix, and the six planes of its
// view volume in the camera-relative record FrustumPlanes with the box and sphere tests that
// culling runs against them.
#pragma once

#include <cmath>
#include <cstdint>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Matrix4.h"
#include "Common/Math/Quaternion.h"
#include "Common/Math/Ray.h"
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
    // Four cubes of one half-extent against one plane at once (SSE where there is SSE2), each
    // lane computed as TestBox computes it, so the results are the same bit for bit.
    static void TestBoxes4(const FrustumPlanes& planes, int plane, const float (&x)[4], const float (&y)[4],
                           const float (&z)[4], float halfExtent, int32_t (&results)[4]);
    // The frustum decision of TestBox below from a result of every plane of the mask at hand.
    static int32_t Decide(const int32_t (&results)[FrustumPlanes::kPlaneCount], uint32_t incoming,
                          uint32_t& outgoing, uint32_t& remembered);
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
    // Corner order of the near and far rectangles.
    enum ECorner : int
    {
        CORNER_RIGHT_BOTTOM = 0,
        CORNER_LEFT_BOTTOM = 1,
        CORNER_RIGHT_TOP = 2,
        CORNER_LEFT_TOP = 3,
    };
    // Where the lines of the side planes (2 or 3 with 4 or 5) cross the near and the far plane.
    static void ComputeCorners(const FrustumPlanes& planes, Common::Vector3 (&nearCorners)[4],
                               Common::Vector3 (&farCorners)[4]);
    // The ray against the near rectangle as two triangles: (left-top, right-bottom,
    // left-bottom) gives (u, u + v); then (right-top, left-top and right-bottom pushed 10 %
    // away from right-top) gives (1 - 1.1 u, 1.1 v). False, (0, 0), when it misses both or
    // meets them only past reach (in lengths of the ray's direction).
    static bool HitNearRectangle(const Common::Ray& ray, const Common::Vector3 (&corners)[4], float& x,
                                 float& y, float reach = HUGE_VALF);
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
