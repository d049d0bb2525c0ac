// Camera: the scene's camera, as a property modifier: its fixed-point position, its rotation
// (looking along its +z, up its +y) and its perspective (vertical field of view, aspect, near
// and far). Culling builds its frustum from these; as a modifier it writes "CAMPOS", its
// position in world units. Shadow cascades and its other constants come with the scene's
// cameras.
#pragma once

#include <vector>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Quaternion.h"
#include "ZorRenderer/PropertyModifier.h"
#include "ZorRenderer/PropertyVisitor.h"

namespace ZorRenderer
{
class Camera : public PropertyModifier
{
public:
    VORLUND_OBJECT_CLASS_ID("ZorRenderer::Camera")

    Camera() = default;
    // The camera's values; the copy has its own count and commands.
    Camera(const Camera& other);

    bool Accept(PropertyVisitor& visitor) override { return visitor.VisitCamera(*this); }
    // "CAMPOS", four floats.
    void DeclareConstants(std::vector<InputElementDesc>& elements) override;
    bool Apply(Property* property, PropertyBufferBlock* block, DrawGeometry* drawGeometry,
               const RenderDrawItem* items) override;
    // True once DeclareConstants ran.
    bool HasDeclaredConstants() const { return m_declared; }

    void SetPosition(const Common::FixedVector3& position);
    void SetRotation(const Common::Quaternion& rotation);
    // Vertical field of view in radians, width over height, near and far distances.
    void SetPerspective(float fovY, float aspect, float nearDistance, float farDistance);
    const Common::FixedVector3& GetPosition() const { return m_position; }
    const Common::Quaternion& GetRotation() const { return m_rotation; }
    float GetFovY() const { return m_fovY; }
    float GetAspect() const { return m_aspect; }
    float GetNear() const { return m_near; }
    float GetFar() const { return m_far; }

private:
    Common::FixedVector3 m_position;
    Common::Quaternion m_rotation = Common::Quaternion::Identity();
    float m_fovY = 1.0471976f;
    float m_aspect = 4.0f / 3.0f;
    float m_near = 1.0f;
    float m_far = 10000.0f;
    bool m_declared = false;
};
} // namespace ZorRenderer
