// Camera: its frustum and matrices, its orientation, the pick ray and its one constant.
#include "ZorRenderer/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/Gpu/GpuTypes.h"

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
    elements.push_back(InputElementDesc::Make("CAMPOS", Platform::Gpu::FORMAT_A32B32G32R32F));
    m_declared = true;
}

bool Camera::Apply(Property*, PropertyBufferBlock* block, DrawGeometry*, const RenderDrawItem*)
{
    if (!block || !block->layout || !block->data)
        return false;
    uint32_t offset = 0;
    uint32_t size = 0;
    block->layout->GetOffsetAndSize("CAMPOS", false, offset, size);
    if (size == 0 || offset >= block->size)
        return false;
    const Common::Vector3 position = m_position.ToVector3();
    const float value[4] = {position.x, position.y, position.z, 1.0f};
    std::memcpy(block->data + offset, value, std::min<uint32_t>({size, sizeof(value), block->size - offset}));
    return true;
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
