// Ray intersection tests against boxes, triangles, planes and spheres; the line of two planes.
#include "Common/Math/Ray.h"

#include <limits>

#include "Common/Math/Plane.h"
#include "Common/Math/Scalar.h"

namespace Common
{
namespace
{
// Finds where rays meet boxes, planes, triangles and spheres, and the line shared by two planes.
// Distances count in multiples of the ray's direction, which need not have unit length, so the hit
// point is origin + t x direction. The box test asks FaceDistance once per axis and keeps the
// nearest answer; RayTriangleIntersect wraps Ray::IntersectTriangle. Callers must look at hit
// before distance, since a missed box reports 0 and the other misses infinity.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

bool Inside(float value, float minimum, float maximum)
{
    // Both ends count as inside, and a NaN value is outside.
    return minimum <= value && value <= maximum;
}

// The distance to the face of the box on axis that the ray enters first, or -1 when the ray
// does not run towards one, or the crossing point misses the face.
float FaceDistance(const Ray& ray, const BoundingBox& box, int axis)
{
    const float origin = ray.origin[axis];
    const float direction = ray.direction[axis];
    float t = -1.0f;
    // At most one face per axis can be entered, chosen by the side the origin is on and the sign
    // of the direction. A zero component matches neither case, so it is never a divisor. From x =
    // -2 with direction 2 towards a minimum of 0, t is 1.
    if (box.GetMin()[axis] >= origin && direction > 0.0f)
        t = (box.GetMin()[axis] - origin) / direction;
    else if (box.GetMax()[axis] <= origin && direction < 0.0f)
        t = (box.GetMax()[axis] - origin) / direction;
    // Written as a negation so that a NaN is rejected too.
    if (!(t >= 0.0f))
        return -1.0f;
    const Vector3 point = ray.origin.Plus(ray.direction.Scale(t));
    // The axis itself is skipped because rounding may leave the point slightly off the face's
    // plane.
    for (int other = 0; other < 3; ++other)
        if (other != axis && !Inside(point[other], box.GetMin()[other], box.GetMax()[other]))
            return -1.0f;
    return t;
}
} // namespace

HitResult RayBoxIntersect(const Ray& ray, const BoundingBox& box)
{
    // The state is settled before the bounds are compared.
    if (box.GetState() == BoundingBox::Empty)
        return {false, 0.0f};
    if (box.GetState() == BoundingBox::Unbounded)
        return {true, 0.0f};
    const Vector3& o = ray.origin;
    if (Inside(o.x, box.GetMin().x, box.GetMax().x) && Inside(o.y, box.GetMin().y, box.GetMax().y) &&
        Inside(o.z, box.GetMin().z, box.GetMax().z))
        return {true, 0.0f};
    HitResult result;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float t = FaceDistance(ray, box, axis);
        // The hit flag is tested first because distance starts at 0, which no later t could
        // undercut.
        if (t < 0.0f || (result.hit && t >= result.distance))
            continue;
        result = {true, t};
    }
    return result;
}

bool Ray::IntersectPlane(const Plane& plane, Vector3& point) const
{
    const float along = plane.normal.Dot(direction);
    if (along >= -1e-6f && along <= 1e-6f)
        return false;
    // With normal (0, 1, 0), d = -2, origin (0, 5, 0) and direction (0, -1, 0), t is 3 and the
    // point (0, 2, 0).
    const float t = -(plane.normal.Dot(origin) + plane.d) / along;
    point = origin.Plus(direction.Scale(t));
    return true;
}

bool Ray::IntersectTriangle(const Vector3& a, const Vector3& b, const Vector3& c, float& t, float& u,
                            float& v) const
{
    constexpr float kEpsilon = 1e-6f;
    const Vector3 edge1 = b.Minus(a);
    const Vector3 edge2 = c.Minus(a);
    const Vector3 p = direction.Cross(edge2);
    const float determinant = edge1.Dot(p);
    if (determinant >= -kEpsilon && determinant <= kEpsilon)
        return false;
    const float inverse = 1.0f / determinant;
    const Vector3 s = origin.Minus(a);
    // u and v may be written even when the answer is false, so they are meaningful only after
    // true.
    u = s.Dot(p) * inverse;
    if (u < 0.0f || u > 1.0f)
        return false;
    const Vector3 q = s.Cross(edge1);
    v = direction.Dot(q) * inverse;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    t = edge2.Dot(q) * inverse;
    return t >= 0.0f;
}

HitResult RayTriangleIntersect(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Ray& ray)
{
    float t = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    if (!ray.IntersectTriangle(p0, p1, p2, t, u, v))
        return {false, kInfinity};
    return {true, t};
}

bool Plane::Intersect(const Plane& a, const Plane& b, Ray& line)
{
    const Vector3 direction = a.normal.Cross(b.normal);
    const float lengthSquared = direction.LengthSquared();
    // For unit normals the squared length is the squared sine of the angle between them, so this
    // limit is about 0.02 degrees.
    if (lengthSquared < 1.1920929e-7f)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        line = Ray({nan, nan, nan}, {nan, nan, nan});
        return false;
    }
    // The point of both planes nearest the origin.
    const Vector3 point = b.normal.Cross(direction)
                              .Scale(-a.d)
                              .Plus(direction.Cross(a.normal).Scale(-b.d))
                              .Scale(1.0f / lengthSquared);
    // The direction keeps its length and is not normalised. Planes x = 2 and y = 3 give the point
    // (2, 3, 0) and direction (0, 0, 1).
    line = Ray(point, direction);
    return true;
}

HitResult RaySphereIntersect(const Vector3& centre, const Ray& ray, float radius)
{
    const Vector3 e = centre.Minus(ray.origin);
    const float distanceSquared = e.Dot(e);
    const float lengthSquared = ray.direction.Dot(ray.direction);
    const float radiusSquared = radius * radius;
    // t is where the ray passes closest to the centre, and q is the squared half chord in the same
    // units. Centre (0, 0, 5), radius 1 and direction (0, 0, 2) from the origin give t = 2.5, q =
    // 0.25 and an entry at 2.
    const float t = e.Dot(ray.direction) / lengthSquared;
    const float q = (radiusSquared - distanceSquared) / lengthSquared + t * t;
    if (radiusSquared > distanceSquared)
        return {true, t + Sqrt(q)};
    // The centre must not lie behind the origin, and a ray that merely touches the sphere (q = 0)
    // counts as a miss.
    if (t >= 0.0f && q > 0.0f)
        return {true, t - Sqrt(q)};
    return {false, kInfinity};
}
} // namespace Common
