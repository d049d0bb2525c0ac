// Ray and the intersection tests against boxes, triangles and spheres.
#pragma once

#include "Common/Math/BoundingBox.h"
#include "Common/Math/Vector3.h"

namespace Common
{
struct Plane;

struct Ray
{
    Vector3 origin;
    Vector3 direction;

    Ray() = default;
    Ray(const Vector3& origin_, const Vector3& direction_) : origin(origin_), direction(direction_) {}

    // False when |normal . direction| <= 1e-6; else the point at t = -(normal . origin + d) /
    // (normal . direction), behind the origin too.
    bool IntersectPlane(const Plane& plane, Vector3& point) const;
    // Two-sided: false when |determinant| <= 1e-6, u < 0, v < 0, u + v > 1 or t < 0; t, u and v
    // are divided by the determinant (the point is a + u (b - a) + v (c - a)).
    bool IntersectTriangle(const Vector3& a, const Vector3& b, const Vector3& c, float& t, float& u,
                           float& v) const;
};

// Outcome of an intersection test: whether it hit and how far along the ray (in units of the
// direction's length).
struct HitResult
{
    bool hit = false;
    float distance = 0.0f;
};

// Empty box: no hit at 0; unbounded box or an origin inside: hit at 0; else the nearest face
// crossed ahead of the origin. A finite box that is missed reports distance 0.
HitResult RayBoxIntersect(const Ray& ray, const BoundingBox& box);
// Moller-Trumbore with epsilon 1e-6; a miss reports +infinity.
HitResult RayTriangleIntersect(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Ray& ray);
// From outside: the entry point ahead of the origin; from inside: the exit point. A miss
// reports +infinity.
HitResult RaySphereIntersect(const Vector3& centre, const Ray& ray, float radius);
} // namespace Common
