// Camera: one view of the scene, as a property modifier: a fixed-point position, a view matrix
// that is a rotation only (drawing is camera-relative, so no translation), a frustum with its
// projection matrix, both inverses and a shadow camera's cascade index. The defaults: aspect
// 1.3333334, a 45 degree vertical field of view, near 50 and far 100000. As a modifier it
// feeds "CAMPOS" (its position in world units), "VIEW" and "PROJECTION" and "CSMINDEX".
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
class Node;
struct LinkState;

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

    // The constants a camera feeds, as command values.
    enum EConstant : uint32_t
    {
        CONSTANT_CAMPOS = 0,
        CONSTANT_VIEW,
        CONSTANT_PROJECTION,
        CONSTANT_VIEW_PROJECTION,
        CONSTANT_VIEWINV,
        CONSTANT_PROJINV,
        CONSTANT_CSMINDEX,
        CONSTANT_WORLD,
        CONSTANT_WORLDPOS,
    };

    bool Accept(PropertyVisitor& visitor) override { return visitor.VisitCamera(*this); }
    // The camera's own list: "CAMPOS" (10115), "VIEW" and "PROJECTION" (20002), "CSMINDEX" (114).
    void DeclareConstants(std::vector<InputElementDesc>& elements) override;
    static void DeclareViewConstants(std::vector<InputElementDesc>& elements);
    // The list of the node drawn: "WORLD" (20002) and "WORLDPOS" (10115).
    static void DeclareObjectConstants(std::vector<InputElementDesc>& elements);
    // Registers the camera's commands on the block's layout; false (the commands write).
    bool Apply(Property* property, PropertyBufferBlock* block, DrawGeometry* drawGeometry,
               const RenderDrawItem* items) override;
    // "VIEW" and "PROJECTION" back to back in the layout: one 128-byte command for both and
    // true. Otherwise no command and false, so that the caller binds them one by one.
    bool BindViewProjection(InputLayout* layout) { return BindViewProjection(*this, layout); }

    // The commands of every camera constant the layout holds, for a modifier T whose routine
    // Write takes the constant as its value.
    template <typename T> static void RegisterCommands(T& modifier, InputLayout* layout);
    template <typename T> static bool BindViewProjection(T& modifier, InputLayout* layout);
    // Writes one constant of the camera, at most size bytes; the world ones are those of the
    // context's link and node.
    static void WriteConstant(const Camera& camera, uint32_t constant, unsigned char* destination,
                              uint32_t size, const PropertyApplyContext& context);

    // The camera-relative position of a node drawn: the link's position less the camera's in
    // world units plus the node's position turned by the link's rotation; (0, 0, 0) without
    // a link or node.
    static Common::Vector3 WorldPosition(const LinkState* link, const Node* node,
                                         const Common::FixedVector3& cameraPosition);
    // Rows 0-2 the axes of link rotation x node rotation, each times its component of the
    // scale (the link's scale times its axis scale for a scaled node, else 1); row 3 the
    // world position with 1. The identity without a link or node.
    static Common::Matrix4 World(const LinkState* link, const Node* node,
                                 const Common::FixedVector3& cameraPosition);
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
    // The border point of the screen (0 to 1, y down) at which to mark a target seen from the
    // reference: (-1, -1) for a target on screen, (0, 0) when no border is crossed.
    void GetOffscreenPoint(const Common::FixedVector3& reference, const Common::FixedVector3& target,
                           float& u, float& v) const;
    // A placement given whole (a shadow cascade's): view, projection and its inverse, the
    // cascade index, the target and the eye offset.
    void TakeMatrices(const Common::Matrix4& view, const Common::Matrix4& projection, int32_t cascadeIndex,
                      const Common::FixedVector3& target, const Common::FixedVector3& eyeOffset);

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
    // The command routine: the constant of the value.
    void Write(unsigned char* destination, uint32_t size, PropertyApplyContext& context, uint32_t constant)
    {
        WriteConstant(*this, constant, destination, size, context);
    }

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

template <typename T> bool Camera::BindViewProjection(T& modifier, InputLayout* layout)
{
    const BufferCommandArray* before = modifier.FindCommands(layout);
    const uint32_t count = before ? before->GetCount() : 0;
    modifier.template CreateCommandLayout<T>(layout, &T::Write, 0, "VIEW|PROJECTION", 128,
                                             CONSTANT_VIEW_PROJECTION);
    const BufferCommandArray* after = modifier.FindCommands(layout);
    return after && after->GetCount() > count;
}

template <typename T> void Camera::RegisterCommands(T& modifier, InputLayout* layout)
{
    modifier.template CreateCommandLayout<T>(layout, &T::Write, 0, "CAMPOS", 12, CONSTANT_CAMPOS);
    if (!BindViewProjection(modifier, layout))
    {
        modifier.template CreateCommandLayout<T>(layout, &T::Write, 0, "VIEW", 64, CONSTANT_VIEW);
        modifier.template CreateCommandLayout<T>(layout, &T::Write, 0, "PROJECTION", 64, CONSTANT_PROJECTION);
    }
    modifier.template CreateCommandLayout<T>(layout, &T::Write, 0, "VIEWINV", 64, CONSTANT_VIEWINV);
    modifier.template CreateCommandLayout<T>(layout, &T::Write, 0, "PROJINV", 64, CONSTANT_PROJINV);
    modifier.template CreateCommandLayout<T>(layout, &T::Write, 0, "CSMINDEX", 4, CONSTANT_CSMINDEX);
    modifier.template CreateCommandLayout<T>(layout, &T::Write, 0, "WORLD", 64, CONSTANT_WORLD);
    modifier.template CreateCommandLayout<T>(layout, &T::Write, 0, "WORLDPOS", 12, CONSTANT_WORLDPOS);
}
} // namespace ZorRenderer
