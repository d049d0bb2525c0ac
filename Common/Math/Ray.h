// Ray and the intersection tests against boxes, triangles and spheres.
#pragma once

#include "Common/Math/BoundingBox.h"
#include "Common/Math/Vector3.h"

namespace Common
{
struct Ray
{
    Vector3 origin;
    Vector3 direction;

    Ray() = default;
    Ray(const Vector3& origin_, const Vector3& direction_) : origin(origin_), direction(direction_) {}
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
