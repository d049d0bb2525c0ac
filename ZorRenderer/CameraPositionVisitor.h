// CameraPositionVisitor: carries a new placement from the game thread to a camera the render
// thread owns: a position, a target and an up vector to look along (or, with use-matrices,
// the view and projection matrices and the cascade index as they are), and a field of view
// that replaces the camera's when not 0. It also maps world points onto the viewport.
#pragma once

#include <cstdint>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Matrix4.h"
#include "Common/Math/Vector3.h"
#include "ZorRenderer/PropertyVisitor.h"

namespace ZorRenderer
{
class Frustum;

class CameraPositionVisitor : public PropertyVisitor
{
public:
    // Position; then use-matrices: the matrices, cascade index and target copied, the up
    // vector in fixed point as the eye offset; else LookAt(target, up, variant). A field of
    // view override rebuilds the perspective (orthographic cleared). The camera's change
    // count goes up; true.
    bool VisitCamera(Camera& camera) override;
    // The viewport point (x right, y down, 0 to 1) where the ray from the visitor's position
    // to the world position crosses the frustum's near rectangle turned by the view, through
    // two triangles: (u, u + v) on the first, (1 - 1.1 u, 1.1 v) on the second (its corners
    // pushed 10 % out); (0, 0) off both. The near corners are computed on the first call.
    void ProjectToViewport(const Frustum& frustum, const Common::FixedVector3& worldPosition, float& x,
                           float& y);

    Common::FixedVector3 m_position;
    Common::FixedVector3 m_target;
    Common::Vector3 m_up;
    uint8_t m_variant = 0;
    Common::Matrix4 m_view;
    Common::Matrix4 m_projection;
    float m_fovOverride = 0.0f;
    uint8_t m_useMatrices = 0;
    uint8_t m_spare = 0;
    int32_t m_cascadeIndex = 0;
    uint8_t m_cascadeData[48] = {};

private:
    // Near corners in camera space: right-bottom, left-bottom, right-top, left-top.
    Common::Vector3 m_corners[4];
    bool m_hasCorners = false;
};
} // namespace ZorRenderer
