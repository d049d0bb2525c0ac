// Frustum: the six planes of a camera's view volume, about the camera's fixed-point position,
// and the sphere test culling runs against them.
#pragma once

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Vector3.h"

namespace ZorRenderer
{
class Camera;

class Frustum
{
public:
    static constexpr int kPlaneCount = 6;

    // Near, far, left, right, top and bottom planes of the camera, pointing inwards.
    void ComputePlanes(const Camera& camera);
    // The position relative to the origin, in world units (the fixed-point difference divided
    // by 671088.625 per axis).
    Common::Vector3 Relative(const Common::FixedVector3& position) const;
    // True when a sphere (centre relative to the origin) reaches inside every plane.
    bool IntersectsSphere(const Common::Vector3& centre, float radius) const;
    const Common::FixedVector3& GetOrigin() const { return m_origin; }

private:
    struct Plane
    {
        Common::Vector3 normal;
        float distance = 0.0f;
    };

    Common::FixedVector3 m_origin;
    Plane m_planes[kPlaneCount];
};
} // namespace ZorRenderer
