// Plane: the points x with normal . x + d = 0 (normal . x + d > 0 on the side the normal points
// to), and the line where two planes meet.
#pragma once

#include "Common/Math/Vector3.h"

namespace Common
{
struct Ray;

struct Plane
{
    Vector3 normal;
    float d = 0.0f;

    // normal . point + d.
    float Distance(const Vector3& point) const { return normal.Dot(point) + d; }
    // The line of both planes: a point of it and the cross product of the normals as its
    // direction. When that cross product's squared length is below 1.1920929e-7 the planes
    // are parallel: the line is not a number and the answer false.
    static bool Intersect(const Plane& a, const Plane& b, Ray& line);
};
} // namespace Common
