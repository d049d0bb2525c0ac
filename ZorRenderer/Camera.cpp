// Camera: its values and its one constant.
#include "ZorRenderer/Camera.h"

#include <algorithm>
#include <cstring>

#include "Platform/Gpu/GpuTypes.h"

namespace ZorRenderer
{
Camera::Camera(const Camera& other)
    : PropertyModifier(), m_position(other.m_position), m_rotation(other.m_rotation), m_fovY(other.m_fovY),
      m_aspect(other.m_aspect), m_near(other.m_near), m_far(other.m_far), m_declared(other.m_declared)
{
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

void Camera::SetPosition(const Common::FixedVector3& position)
{
    m_position = position;
    Touch();
}

void Camera::SetRotation(const Common::Quaternion& rotation)
{
    m_rotation = rotation;
    Touch();
}

void Camera::SetPerspective(float fovY, float aspect, float nearDistance, float farDistance)
{
    m_fovY = fovY;
    m_aspect = aspect;
    m_near = nearDistance;
    m_far = farDistance;
    Touch();
}
} // namespace ZorRenderer
