// Frustum: bounds, projection, planes and the box and sphere tests.
#include "ZorRenderer/Frustum.h"

#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Common/Assert.h"
#include "Common/Math/Plane.h"
#include "Common/Math/Scalar.h"

namespace ZorRenderer
{
namespace
{
// A plane of unit normal n and distance s: a point x is outside when n . x > s.
void SetPlane(FrustumPlanes::Plane& plane, const Common::Vector3& n, float s)
{
    const float normal[4] = {n.x, n.y, n.z, 0.0f};
    // The fourth component is -s, so one dot product with (x, 1) gives the signed distance,
    // positive outside.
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
    // The axis and forward are perpendicular unit vectors, so their sum has length sqrt(1 + k^2)
    // and this scale makes the normal unit again.
    const float scale = Common::FastInverseSqrt(k * k + 1.0f);
    // Distance 0, because the side planes of a perspective view meet at the camera, the origin of
    // these coordinates.
    SetPlane(plane, axis.Plus(forward.Scale(k)).Scale(scale), 0.0f);
}
} // namespace

// The bounds are those of the rectangle on the near plane. With 90 degrees, near 0.5 and aspect 2,
// t is 1, top 0.5 and right 1. The orthographic flag changes none of these numbers; it only
// selects the branch in ComputeProjection and ComputePlanes.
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

// The extent is also the far distance: 100 gives a volume 200 wide and high that ends 100 ahead.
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

// There are no off-centre terms, so left must be -right and bottom -top, as both setters leave
// them. Near and far must differ and the bounds must not be empty, or the divisions are by zero.
Common::Matrix4 Frustum::ComputeProjection() const
{
    const float l = m_left, r = m_right, t = m_top, b = m_bottom, n = m_near, f = m_far;
    Common::Matrix4 p;
    if (m_orthographic)
    {
        p(0, 0) = 2.0f / (r - l);
        p(1, 1) = 2.0f / (t - b);
        // The camera looks along -z: z = -n gives (-n + n) / (n - f) = 0 and z = -f gives 1.
        p(2, 2) = 1.0f / (n - f);
        p(2, 3) = n / (n - f);
        p(3, 3) = 1.0f;
        return p;
    }
    p(0, 0) = 2.0f * n / (r - l);
    p(1, 1) = 2.0f * n / (t - b);
    p(2, 2) = f / (n - f);
    p(2, 3) = n * f / (n - f);
    // This puts -z, the distance ahead, in w. At z = -f the depth row gives f and w is f, so the
    // depth is 1; at z = -n it is 0.
    p(3, 2) = -1.0f;
    return p;
}

// Only the rotation rows of the view are used, so whatever is tested against the planes must be
// given relative to the same reference. A perspective frustum needs a near distance other than 0,
// since the side slopes divide by it.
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
    // Outside means z . x > -near, that is, less than near ahead of the camera.
    SetPlane(planes.planes[0], z, -frustum.m_near);
    SetPlane(planes.planes[1], forward, frustum.m_far);
    if (frustum.m_orthographic)
    {
        // The right plane takes -left and the left plane takes right; the two agree with their
        // sides because the bounds are symmetric.
        SetPlane(planes.planes[2], x, -frustum.m_left);
        SetPlane(planes.planes[3], x.Scale(-1.0f), frustum.m_right);
        SetPlane(planes.planes[4], y.Scale(-1.0f), frustum.m_top);
        SetPlane(planes.planes[5], y, -frustum.m_bottom);
        return;
    }
    const float n = frustum.m_near;
    // left / n is minus the right slope. With right 1 and near 0.5, k is -2: a point 3 to the
    // right and 1 ahead gives 3 - 2 > 0 before scaling and is outside.
    SetSide(planes.planes[2], x, forward, frustum.m_left / n);
    SetSide(planes.planes[3], x.Scale(-1.0f), forward, -frustum.m_right / n);
    SetSide(planes.planes[4], y.Scale(-1.0f), forward, -frustum.m_top / n);
    SetSide(planes.planes[5], y, forward, frustum.m_bottom / n);
}

// Only two corners matter: the one deepest on the inner side and the one farthest out along the
// normal. The centre is relative to the planes' reference.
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
        // The sign of each normal component picks the corner. For a far plane at 100 facing an
        // axis, centre 99 and half-extent 2 give nearest -3 and farthest 1: intersecting.
        nearest += n * (n >= 0.0f ? c - halfExtent : c + halfExtent);
        farthest += n * (n >= 0.0f ? c + halfExtent : c - halfExtent);
    }
    // A cube that only touches the plane from outside has nearest 0 and is not rejected.
    if (nearest > 0.0f)
        return BOX_OUTSIDE;
    return farthest > 0.0f ? BOX_INTERSECTING : BOX_INSIDE;
}

namespace
{
// The decision over the planes of the mask, the remembered one first, each plane's result
// asked of test as it comes; the first plane outside ends it.
template <typename Test>
int32_t DecidePlanes(Test&& test, uint32_t incoming, uint32_t& outgoing, uint32_t& remembered)
{
    // Cleared before any test; after an outside result it may hold only some of the straddled
    // planes and should not be used. Incoming is a copy, so both may be the same variable.
    outgoing = 0;
    int32_t result = Frustum::BOX_INSIDE;
    const uint32_t first = remembered;
    // A remembered value of 6 or more means no favourite plane; the range check also keeps the
    // shift valid. A favourite missing from the mask is not tested.
    if (first < uint32_t(FrustumPlanes::kPlaneCount) && (incoming & (1u << first)))
    {
        const int32_t outcome = test(int(first));
        if (outcome == Frustum::BOX_OUTSIDE)
            return Frustum::BOX_OUTSIDE;
        if (outcome == Frustum::BOX_INTERSECTING)
        {
            // Planes the box lies wholly inside stay out of the mask, so a box contained in this
            // one can skip them. Straddling planes 0 and 2 gives 1 + 4 = 5.
            outgoing |= 1u << first;
            result = Frustum::BOX_INTERSECTING;
        }
    }
    for (int i = 0; i < FrustumPlanes::kPlaneCount; ++i)
    {
        if (uint32_t(i) == first || !(incoming & (1u << i)))
            continue;
        const int32_t outcome = test(i);
        if (outcome == Frustum::BOX_OUTSIDE)
        {
            // Kept by the caller for its next test, where this plane is tried first and may reject
            // at once.
            remembered = uint32_t(i);
            return Frustum::BOX_OUTSIDE;
        }
        if (outcome == Frustum::BOX_INTERSECTING)
        {
            outgoing |= 1u << i;
            result = Frustum::BOX_INTERSECTING;
        }
    }
    return result;
}
} // namespace

// Planes are tested one at a time, so a rejection saves the rest.
int32_t Frustum::TestBox(const FrustumPlanes& planes, const Common::Vector3& centre, float halfExtent,
                         uint32_t incoming, uint32_t& outgoing, uint32_t& remembered)
{
    return DecidePlanes([&](int plane) { return TestBox(planes, plane, centre, halfExtent); }, incoming,
                        outgoing, remembered);
}

// Entries for planes outside the incoming mask are never read and may be left unset.
int32_t Frustum::Decide(const int32_t (&results)[FrustumPlanes::kPlaneCount], uint32_t incoming,
                        uint32_t& outgoing, uint32_t& remembered)
{
    return DecidePlanes([&](int plane) { return results[plane]; }, incoming, outgoing, remembered);
}

// The arithmetic and its order mirror the single-plane TestBox; a change to one has to be made to
// the other or their results may differ.
void Frustum::TestBoxes4(const FrustumPlanes& planes, int plane, const float (&x)[4], const float (&y)[4],
                         const float (&z)[4], float halfExtent, int32_t (&results)[4])
{
    const FrustumPlanes::Plane& p = planes.planes[plane];
#if defined(__SSE2__)
    const float* const axes[3] = {x, y, z};
    const __m128 half = _mm_set1_ps(halfExtent);
    __m128 nearest = _mm_set1_ps(p.plane[3]);
    __m128 farthest = nearest;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float n = p.normal[axis];
        const __m128 normal = _mm_set1_ps(n);
        const __m128 centre = _mm_loadu_ps(axes[axis]);
        const __m128 low = _mm_sub_ps(centre, half);
        const __m128 high = _mm_add_ps(centre, half);
        // All four lanes share the plane, so one scalar sign test picks the corner for all of
        // them.
        nearest = _mm_add_ps(nearest, _mm_mul_ps(normal, n >= 0.0f ? low : high));
        farthest = _mm_add_ps(farthest, _mm_mul_ps(normal, n >= 0.0f ? high : low));
    }
    const __m128 zero = _mm_setzero_ps();
    const int outside = _mm_movemask_ps(_mm_cmpgt_ps(nearest, zero));
    const int straddles = _mm_movemask_ps(_mm_cmpgt_ps(farthest, zero));
    // Outside is asked first because an outside cube sets both bits. Masks 0001 and 0011 make lane
    // 0 outside, lane 1 intersecting and lanes 2 and 3 inside.
    for (int lane = 0; lane < 4; ++lane)
        results[lane] = (outside >> lane & 1)     ? BOX_OUTSIDE
                        : (straddles >> lane & 1) ? BOX_INTERSECTING
                                                  : BOX_INSIDE;
#else
    for (int lane = 0; lane < 4; ++lane)
        results[lane] = TestBox(planes, plane, {x[lane], y[lane], z[lane]}, halfExtent);
#endif
}

// The reference must be the one the planes were computed against; planes.reference is not
// consulted.
bool Frustum::IntersectsSphere(const FrustumPlanes& planes, const Common::FixedVector3& reference,
                               const Common::FixedVector3& linkPosition,
                               const Common::Quaternion& linkRotation, const Common::Vector3& localCentre,
                               float radius)
{
    const Common::Vector3 centre =
        Relative(linkPosition, reference).Plus(linkRotation.RotateVector(localCentre));
    // The normals are unit length, so this compares a true distance with the radius. The test is
    // conservative: a sphere beyond an edge or corner can pass although it misses the volume.
    for (int i = 0; i < FrustumPlanes::kPlaneCount; ++i)
        if (planes.Normal(i).Dot(centre) + planes.Constant(i) > radius)
            return false;
    return true;
}

void Frustum::ComputeCorners(const FrustumPlanes& planes, Common::Vector3 (&nearCorners)[4],
                             Common::Vector3 (&farCorners)[4])
{
    const auto plane = [&](int i) { return Common::Plane{planes.Normal(i), planes.Constant(i)}; };
    // Right-bottom, left-bottom, right-top, left-top.
    const int sides[4][2] = {{2, 4}, {3, 4}, {2, 5}, {3, 5}};
    for (int corner = 0; corner < 4; ++corner)
    {
        Common::Ray line;
        // Zeroed first, so a pair of side planes without a common line leaves both corners at
        // zero.
        nearCorners[corner] = {};
        farCorners[corner] = {};
        if (!Common::Plane::Intersect(plane(sides[corner][0]), plane(sides[corner][1]), line))
            continue;
        line.IntersectPlane(plane(0), nearCorners[corner]);
        line.IntersectPlane(plane(1), farCorners[corner]);
    }
}

// x runs from 0 at the left to 1 at the right, y from 0 at the top to 1 at the bottom.
bool Frustum::HitNearRectangle(const Common::Ray& ray, const Common::Vector3 (&corners)[4], float& x,
                               float& y, float reach)
{
    const Common::Vector3& rightTop = corners[CORNER_RIGHT_TOP];
    float t = 0.0f, u = 0.0f, v = 0.0f;
    if (ray.IntersectTriangle(corners[CORNER_LEFT_TOP], corners[CORNER_RIGHT_BOTTOM],
                              corners[CORNER_LEFT_BOTTOM], t, u, v) &&
        t <= reach)
    {
        x = u;
        y = u + v;
        return true;
    }
    // The push makes the second triangle overlap the first along their shared diagonal, so a ray
    // on the seam is not lost to rounding.
    const Common::Vector3 pushedLeftTop =
        corners[CORNER_LEFT_TOP].Plus(corners[CORNER_LEFT_TOP].Minus(rightTop).Scale(0.1f));
    const Common::Vector3 pushedRightBottom =
        corners[CORNER_RIGHT_BOTTOM].Plus(corners[CORNER_RIGHT_BOTTOM].Minus(rightTop).Scale(0.1f));
    if (ray.IntersectTriangle(rightTop, pushedLeftTop, pushedRightBottom, t, u, v) && t <= reach)
    {
        // The factor 1.1 undoes the push: the true left-top corner lies at u = 1 / 1.1 and gives x
        // = 0. Hits in the pushed margin can give x down to -0.1 and y up to 1.1.
        x = 1.0f - 1.1f * u;
        y = 1.1f * v;
        return true;
    }
    x = 0.0f;
    y = 0.0f;
    return false;
}

// Subtracting in fixed point before converting keeps small offsets between two far-off positions;
// converting each to float first would round them away.
Common::Vector3 Frustum::Relative(const Common::FixedVector3& position, const Common::FixedVector3& reference)
{
    const Common::FixedVector3 difference = position.Subtract(reference);
    const double scale = Common::FixedVector3::kUnitsPerWorldUnit;
    return {float(double(difference.x) / scale), float(double(difference.y) / scale),
            float(double(difference.z) / scale)};
}
} // namespace ZorRenderer
