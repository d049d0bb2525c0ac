// Camera: one view of the scene, as a property modifier: a fixed-point position, a view matrix
// that is a rotation only (drawing is camera-relative, so no translation), a frustum with its
// projection matrix, both inverses and a shadow camera's cascade index. The defaults: aspect
// 1.3333334, a 45 degree vertical field of view, near 50 and far 100000. As a modifier it
// writes "CAMPOS", its position in world units.
#pragma once

#include <cstdint>
#include <vector>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Matrix4.h"
#include "Common/Math/Vector3.h"
#include "ZorRenderer/Frustum.h"
#include "ZorRenderer/PropertyModifier.h"
#include "ZorRenderer/PropertyVisitor.h"

namespace ZorRenderer
{
class alignas(16) Camera : public PropertyModifier
{
public:
    VORLUND_OBJECT_CLASS_ID("ZorRenderer::Camera")

    static constexpr float kDefaultAspect = 1.3333334f;
    static constexpr float kDefaultFov = 45.0f;
    static constexpr float kDefaultNear = 50.0f;
    static constexpr float kDefaultFar = 100000.0f;

    Camera();
    // Everything but the modifier's count and commands.
    Camera(const Camera& other);

    bool Accept(PropertyVisitor& visitor) override { return visitor.VisitCamera(*this); }
    // "CAMPOS", four floats.
    void DeclareConstants(std::vector<InputElementDesc>& elements) override;
    bool Apply(Property* property, PropertyBufferBlock* block, DrawGeometry* drawGeometry,
               const RenderDrawItem* items) override;
    // True once DeclareConstants ran.
    bool HasDeclaredConstants() const { return m_declared; }

    // With rebuild, the frustum in perspective from the stored aspect and field of view with
    // the new near and far (and the flag); then the projection and its inverse again.
    void SetClipPlanes(float nearDistance, float farDistance, bool orthographic, bool rebuild);
    // Only when |far - extent| > 0.001: an orthographic frustum, then the projection again.
    void SetOrthographic(float nearDistance, float extent);
    // The aspect and the vertical field of view in degrees stored, then SetClipPlanes.
    void SetPerspective(float aspect, float fovDegrees, float nearDistance, float farDistance);
    // Orientation along the target less the position in world units; the target is kept.
    void LookAt(const Common::FixedVector3& target, const Common::Vector3& up, bool variant);
    // The view rotation from the direction (Matrix4::ViewFromDirection) and its inverse.
    void SetOrientation(const Common::Vector3& direction, const Common::Vector3& up, bool variant);
    void SetPosition(const Common::FixedVector3& position);
    // The world ray through normalised screen coordinates (0 to 1, y down) from the camera's
    // position, its direction normalised.
    void GetPickRay(float x, float y, Common::FixedVector3& origin, Common::Vector3& direction) const;

    const Frustum& GetFrustum() const { return m_frustum; }
    const Common::Matrix4& GetView() const { return m_view; }
    const Common::Matrix4& GetProjection() const { return m_projection; }
    const Common::Matrix4& GetInverseView() const { return m_inverseView; }
    const Common::Matrix4& GetInverseProjection() const { return m_inverseProjection; }
    const Common::FixedVector3& GetPosition() const { return m_position; }
    const Common::FixedVector3& GetTarget() const { return m_target; }
    const Common::FixedVector3& GetEyeOffset() const { return m_eyeOffset; }
    float GetAspect() const { return m_aspect; }
    float GetFieldOfView() const { return m_fov; }
    float GetNear() const { return m_frustum.m_near; }
    float GetFar() const { return m_frustum.m_far; }
    int32_t GetCascadeIndex() const { return m_cascadeIndex; }

private:
    void RebuildProjection();

    Frustum m_frustum;
    Common::Vector3 m_corners[8];
    uint32_t m_frustumValues[3] = {};
    Common::Matrix4 m_view = Common::Matrix4::Identity();
    Common::Matrix4 m_projection;
    Common::FixedVector3 m_position;
    Common::FixedVector3 m_target;
    Common::FixedVector3 m_eyeOffset;
    Common::Matrix4 m_inverseView = Common::Matrix4::Identity();
    Common::Matrix4 m_inverseProjection;
    float m_aspect = kDefaultAspect;
    float m_fov = kDefaultFov;
    Common::Vector3 m_furtherVectors[4];
    uint32_t m_furtherValue = 0;
    int32_t m_cascadeIndex = 0;
    bool m_declared = false;
};
} // namespace ZorRenderer
