// Camera: its frustum and matrices, its orientation, the pick ray and its one constant.
#include "ZorRenderer/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ZorRenderer/LinkState.h"
#include "ZorRenderer/Node.h"

namespace ZorRenderer
{
Camera::Camera()
{
    m_frustum.SetPerspective(m_aspect, m_fov, kDefaultNear, kDefaultFar, false);
    RebuildProjection();
}

Camera::Camera(const Camera& other)
    : PropertyModifier(), m_frustum(other.m_frustum), m_view(other.m_view), m_projection(other.m_projection),
      m_position(other.m_position), m_target(other.m_target), m_eyeOffset(other.m_eyeOffset),
      m_inverseView(other.m_inverseView), m_inverseProjection(other.m_inverseProjection),
      m_aspect(other.m_aspect), m_fov(other.m_fov), m_furtherValue(other.m_furtherValue),
      m_cascadeIndex(other.m_cascadeIndex), m_declared(other.m_declared)
{
    std::copy(std::begin(other.m_corners), std::end(other.m_corners), m_corners);
    std::copy(std::begin(other.m_frustumValues), std::end(other.m_frustumValues), m_frustumValues);
    std::copy(std::begin(other.m_furtherVectors), std::end(other.m_furtherVectors), m_furtherVectors);
}

void Camera::DeclareConstants(std::vector<InputElementDesc>& elements)
{
    elements.push_back(InputElementDesc::Make("CAMPOS", 10115, 1));
    elements.push_back(InputElementDesc::Make("VIEW", 20002, 1));
    elements.push_back(InputElementDesc::Make("PROJECTION", 20002, 1));
    elements.push_back(InputElementDesc::Make("CSMINDEX", 114, 1));
    m_declared = true;
}

bool Camera::Apply(Property*, PropertyBufferBlock* block, DrawGeometry*, const RenderDrawItem*)
{
    if (!block || !block->layout)
        return false;
    CreateCommandLayout<Camera>(block->layout, &Camera::WritePosition, 0, "CAMPOS", 12, 0);
    if (!BindViewProjection(block->layout))
    {
        CreateCommandLayout<Camera>(block->layout, &Camera::WriteMatrices, 0, "VIEW", 64, 0);
        CreateCommandLayout<Camera>(block->layout, &Camera::WriteMatrices, 0, "PROJECTION", 64, 1);
    }
    CreateCommandLayout<Camera>(block->layout, &Camera::WriteCascade, 0, "CSMINDEX", 4, 0);
    return false;
}

bool Camera::BindViewProjection(InputLayout* layout)
{
    const BufferCommandArray* before = FindCommands(layout);
    const uint32_t count = before ? before->GetCount() : 0;
    CreateCommandLayout<Camera>(layout, &Camera::WriteMatrices, 0, "VIEW|PROJECTION", 128, 2);
    const BufferCommandArray* after = FindCommands(layout);
    return after && after->GetCount() > count;
}

void Camera::WritePosition(unsigned char* destination, uint32_t size, PropertyApplyContext&, uint32_t)
{
    const Common::Vector3 position = m_position.ToVector3();
    const float value[3] = {position.x, position.y, position.z};
    std::memcpy(destination, value, std::min<uint32_t>(size, sizeof(value)));
}

void Camera::WriteMatrices(unsigned char* destination, uint32_t size, PropertyApplyContext&, uint32_t which)
{
    const Common::Matrix4* first = which == 1 ? &m_projection : &m_view;
    const uint32_t one = std::min<uint32_t>(size, sizeof(first->m));
    std::memcpy(destination, first->m, one);
    if (which == 2 && size > one)
        std::memcpy(destination + one, m_projection.m,
                    std::min<uint32_t>(size - one, sizeof(m_projection.m)));
}

void Camera::WriteCascade(unsigned char* destination, uint32_t size, PropertyApplyContext&, uint32_t)
{
    const float index = float(m_cascadeIndex);
    std::memcpy(destination, &index, std::min<uint32_t>(size, sizeof(index)));
}

Common::Vector3 Camera::WorldPosition(const LinkState* link, const Node* node,
                                      const Common::FixedVector3& cameraPosition)
{
    if (!link || !node)
        return {};
    return Frustum::Relative(link->position, cameraPosition)
        .Plus(link->rotation.RotateVector(node->position));
}

Common::Matrix4 Camera::World(const LinkState* link, const Node* node,
                              const Common::FixedVector3& cameraPosition)
{
    if (!link || !node)
        return Common::Matrix4::Identity();
    const Common::Quaternion q = link->rotation.Multiply(node->rotation);
    const Common::Vector3 scale =
        node->IsScaled() ? link->axisScale.Scale(link->scale) : Common::Vector3{1.0f, 1.0f, 1.0f};
    const Common::Vector3 axes[3] = {q.RotateVector({1.0f, 0.0f, 0.0f}), q.RotateVector({0.0f, 1.0f, 0.0f}),
                                     q.RotateVector({0.0f, 0.0f, 1.0f})};
    Common::Matrix4 world;
    for (int row = 0; row < 3; ++row)
    {
        const Common::Vector3 axis = axes[row].Scale(scale[row]);
        world(row, 0) = axis.x;
        world(row, 1) = axis.y;
        world(row, 2) = axis.z;
    }
    const Common::Vector3 position = WorldPosition(link, node, cameraPosition);
    world(3, 0) = position.x;
    world(3, 1) = position.y;
    world(3, 2) = position.z;
    world(3, 3) = 1.0f;
    return world;
}

void Camera::RebuildProjection()
{
    m_projection = m_frustum.ComputeProjection();
    m_inverseProjection = m_projection.Inverse();
    Touch();
}

void Camera::SetClipPlanes(float nearDistance, float farDistance, bool orthographic, bool rebuild)
{
    if (rebuild)
        m_frustum.SetPerspective(m_aspect, m_fov, nearDistance, farDistance, orthographic);
    RebuildProjection();
}

void Camera::SetOrthographic(float nearDistance, float extent)
{
    if (!(std::fabs(m_frustum.m_far - extent) > 0.001f))
        return;
    m_frustum.SetOrthographic(nearDistance, extent);
    RebuildProjection();
}

void Camera::SetPerspective(float aspect, float fovDegrees, float nearDistance, float farDistance)
{
    m_aspect = aspect;
    m_fov = fovDegrees;
    SetClipPlanes(nearDistance, farDistance, false, true);
}

void Camera::LookAt(const Common::FixedVector3& target, const Common::Vector3& up, bool variant)
{
    SetOrientation(Frustum::Relative(target, m_position), up, variant);
    m_target = target;
}

void Camera::SetOrientation(const Common::Vector3& direction, const Common::Vector3& up, bool variant)
{
    m_view = Common::Matrix4::ViewFromDirection(direction, up, variant);
    m_inverseView = m_view.Inverse();
    Touch();
}

void Camera::TakeMatrices(const Common::Matrix4& view, const Common::Matrix4& projection,
                          int32_t cascadeIndex, const Common::FixedVector3& target,
                          const Common::FixedVector3& eyeOffset)
{
    m_view = view;
    m_inverseView = view.Inverse();
    m_projection = projection;
    m_inverseProjection = projection.Inverse();
    m_cascadeIndex = cascadeIndex;
    m_target = target;
    m_eyeOffset = eyeOffset;
    Touch();
}

void Camera::SetPosition(const Common::FixedVector3& position)
{
    m_position = position;
    Touch();
}

void Camera::GetPickRay(float x, float y, Common::FixedVector3& origin, Common::Vector3& direction) const
{
    const Common::Vector4 local((2.0f * x - 1.0f) / m_projection(0, 0),
                                -(2.0f * y - 1.0f) / m_projection(1, 1), -1.0f, 0.0f);
    const Common::Vector4 world = m_inverseView.Transform(local);
    direction = {world.x, world.y, world.z};
    direction.Normalize();
    origin = m_position;
}
} // namespace ZorRenderer
