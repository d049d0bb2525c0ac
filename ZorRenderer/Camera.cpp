// Camera: its frustum and matrices, its orientation, the pick ray and its one constant.
#include "ZorRenderer/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ZorRenderer/LinkState.h"
#include "ZorRenderer/Node.h"

namespace ZorRenderer
{
// Keeps a view and a projection with their inverses and derives shader constants, pick rays and
// screen points from them. Setters change the frustum, position or orientation, rebuild the
// matrices that depend on the change and call Touch. WriteConstant then copies the stored
// matrices, or builds an object's placement relative to the camera's position. The position stays
// out of the orientation code except in LookAt, which needs it set beforehand.
Camera::Camera()
{
    m_frustum.SetPerspective(m_aspect, m_fov, kDefaultNear, kDefaultFar, false);
    RebuildProjection();
}

// A member added to the class has to be added here as well, or copies start with its default. The
// PropertyModifier base is built fresh and takes nothing from the other camera.
Camera::Camera(const Camera& other)
    : PropertyModifier(), m_frustum(other.m_frustum), m_view(other.m_view), m_projection(other.m_projection),
      m_position(other.m_position), m_target(other.m_target), m_eyeOffset(other.m_eyeOffset),
      m_inverseView(other.m_inverseView), m_inverseProjection(other.m_inverseProjection),
      m_aspect(other.m_aspect), m_fov(other.m_fov), m_furtherValue(other.m_furtherValue),
      m_cascadeIndex(other.m_cascadeIndex), m_declared(other.m_declared)
{
    // Arrays cannot be copied whole in the initializer list, so they are copied here.
    std::copy(std::begin(other.m_corners), std::end(other.m_corners), m_corners);
    std::copy(std::begin(other.m_frustumValues), std::end(other.m_frustumValues), m_frustumValues);
    std::copy(std::begin(other.m_furtherVectors), std::end(other.m_furtherVectors), m_furtherVectors);
}

void Camera::DeclareConstants(std::vector<InputElementDesc>& elements)
{
    DeclareViewConstants(elements);
    // DeclareViewConstants adds the same constants but leaves this flag alone.
    m_declared = true;
}

void Camera::DeclareViewConstants(std::vector<InputElementDesc>& elements)
{
    elements.push_back(InputElementDesc::Make("CAMPOS", 10115, 1));
    elements.push_back(InputElementDesc::Make("VIEW", 20002, 1));
    elements.push_back(InputElementDesc::Make("PROJECTION", 20002, 1));
    elements.push_back(InputElementDesc::Make("CSMINDEX", 114, 1));
}

void Camera::DeclareObjectConstants(std::vector<InputElementDesc>& elements)
{
    elements.push_back(InputElementDesc::Make("WORLD", 20002, 1));
    elements.push_back(InputElementDesc::Make("WORLDPOS", 10115, 1));
}

// Writes no values itself: it registers the camera's commands for the block's layout and returns
// false either way.
bool Camera::Apply(Property*, PropertyBufferBlock* block, DrawGeometry*, const RenderDrawItem*)
{
    if (!block || !block->layout)
        return false;
    RegisterCommands(*this, block->layout);
    return false;
}

void Camera::WriteConstant(const Camera& camera, uint32_t constant, unsigned char* destination, uint32_t size,
                           const PropertyApplyContext& context)
{
    // Cuts a write to the room at the destination. With size 100, the view and projection pair
    // gets 64 bytes of view and 36 of projection; with size 64 the second copy is skipped.
    const auto copy = [&](const void* source, uint32_t bytes, uint32_t at = 0)
    {
        if (size > at)
            std::memcpy(destination + at, source, std::min(size - at, bytes));
    };
    switch (constant)
    {
    // This one is the absolute position, whereas WORLD and WORLDPOS are relative to the camera.
    case CONSTANT_CAMPOS:
    {
        const Common::Vector3 position = camera.m_position.ToVector3();
        const float value[3] = {position.x, position.y, position.z};
        copy(value, sizeof(value));
        return;
    }
    case CONSTANT_VIEW:
        copy(camera.m_view.m, 64);
        return;
    case CONSTANT_PROJECTION:
        copy(camera.m_projection.m, 64);
        return;
    // The two matrices are laid one after the other, not multiplied.
    case CONSTANT_VIEW_PROJECTION:
        copy(camera.m_view.m, 64);
        copy(camera.m_projection.m, 64, 64);
        return;
    case CONSTANT_VIEWINV:
        copy(camera.m_inverseView.m, 64);
        return;
    case CONSTANT_PROJINV:
        copy(camera.m_inverseProjection.m, 64);
        return;
    case CONSTANT_CSMINDEX:
    {
        const float index = float(camera.m_cascadeIndex);
        copy(&index, sizeof(index));
        return;
    }
    case CONSTANT_WORLD:
    {
        const Common::Matrix4 world = World(context.link, context.node, camera.m_position);
        copy(world.m, 64);
        return;
    }
    case CONSTANT_WORLDPOS:
    {
        const Common::Vector3 position = WorldPosition(context.link, context.node, camera.m_position);
        const float value[3] = {position.x, position.y, position.z};
        copy(value, sizeof(value));
        return;
    }
    // An unknown constant leaves the destination bytes untouched.
    default:
        return;
    }
}

// Gives the node's place as seen from the camera's position. With the camera at (1000, 0, 0), an
// unrotated link at (1010, 0, 0) and a node at (0, 2, 0), the result is (10, 2, 0). The link's
// rotation turns the node's offset, but its scale does not stretch it.
Common::Vector3 Camera::WorldPosition(const LinkState* link, const Node* node,
                                      const Common::FixedVector3& cameraPosition)
{
    if (!link || !node)
        return {};
    return Frustum::Relative(link->position, cameraPosition)
        .Plus(link->rotation.RotateVector(node->position));
}

// Builds a row-vector matrix: the first three rows are the turned and scaled axes, the fourth is
// the position relative to the camera.
Common::Matrix4 Camera::World(const LinkState* link, const Node* node,
                              const Common::FixedVector3& cameraPosition)
{
    if (!link || !node)
        return Common::Matrix4::Identity();
    // The node's rotation acts first and the link's after it.
    const Common::Quaternion q = link->rotation.Multiply(node->rotation);
    // A node that is not scaled ignores both scales of the link. Otherwise an axis scale of (1, 2,
    // 1) with scale 3 gives (3, 6, 3).
    const Common::Vector3 scale =
        node->IsScaled() ? link->axisScale.Scale(link->scale) : Common::Vector3{1.0f, 1.0f, 1.0f};
    const Common::Vector3 axes[3] = {q.RotateVector({1.0f, 0.0f, 0.0f}), q.RotateVector({0.0f, 1.0f, 0.0f}),
                                     q.RotateVector({0.0f, 0.0f, 1.0f})};
    Common::Matrix4 world;
    for (int row = 0; row < 3; ++row)
    {
        // Scaling a whole row stretches the object along its own axis, before the rotation takes
        // effect.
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

// Has to follow a change to m_frustum: GetPickRay and the constants read the matrices, while
// GetOffscreenPoint reads the frustum, and the two must agree.
void Camera::RebuildProjection()
{
    m_projection = m_frustum.ComputeProjection();
    m_inverseProjection = m_projection.Inverse();
    Touch();
}

void Camera::SetClipPlanes(float nearDistance, float farDistance, bool orthographic, bool rebuild)
{
    // Without rebuild the distances and the orthographic flag are ignored, and the projection is
    // recomputed from the frustum as it stands.
    if (rebuild)
        m_frustum.SetPerspective(m_aspect, m_fov, nearDistance, farDistance, orthographic);
    RebuildProjection();
}

void Camera::SetOrthographic(float nearDistance, float extent)
{
    // The extent is compared with the current far distance: 500.0005 against 500 counts as no
    // change. Negating the greater-than makes a NaN extent return too.
    if (!(std::fabs(m_frustum.m_far - extent) > 0.001f))
        return;
    m_frustum.SetOrthographic(nearDistance, extent);
    RebuildProjection();
}

void Camera::SetPerspective(float aspect, float fovDegrees, float nearDistance, float farDistance)
{
    // Stored first, because SetClipPlanes reads both members when it sets the frustum.
    m_aspect = aspect;
    m_fov = fovDegrees;
    SetClipPlanes(nearDistance, farDistance, false, true);
}

// The direction is taken from the current position, so the position must be set first. Moving the
// camera later does not turn it back to the target.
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

// Takes matrices computed elsewhere and refreshes both inverses. The frustum and the position stay
// as they were, so a later RebuildProjection replaces the projection given here with the frustum's
// own.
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

// Finds where on screen to point at a target out of view: the place where the line from the target
// to the reference enters the frustum, carried onto the near rectangle. A target on screen gives
// -1 for both values, and a line that misses the frustum gives 0.
void Camera::GetOffscreenPoint(const Common::FixedVector3& reference, const Common::FixedVector3& target,
                               float& u, float& v) const
{
    const Common::Vector3 t = Frustum::Relative(target, m_position);
    const Common::Vector3 r = Frustum::Relative(reference, m_position);
    FrustumPlanes planes;
    // The planes are built around a zero position because t and r are already relative to the
    // camera.
    Frustum::ComputePlanes(m_frustum, m_view, Common::FixedVector3(), planes);
    Common::Vector3 nearCorners[4];
    Common::Vector3 farCorners[4];
    Frustum::ComputeCorners(planes, nearCorners, farCorners);
    // Through the near rectangle on the way to the camera: on screen. (Only before the camera:
    // a target behind it would meet the rectangle past the camera.)
    if (Frustum::HitNearRectangle(Common::Ray(t, t.Scale(-1.0f)), nearCorners, u, v, 1.0f))
    {
        u = v = -1.0f;
        return;
    }
    u = v = 0.0f;
    Common::Vector3 direction = r.Minus(t);
    // Target and reference coincide, so there is no line to follow.
    if (direction.Normalize() == 0.0f)
        return;
    const Common::Ray toReference(t, direction);
    // The side faces, each two triangles between its near and far edge; then the caps.
    const int sides[4][2] = {{Frustum::CORNER_RIGHT_BOTTOM, Frustum::CORNER_RIGHT_TOP},
                             {Frustum::CORNER_LEFT_TOP, Frustum::CORNER_LEFT_BOTTOM},
                             {Frustum::CORNER_LEFT_BOTTOM, Frustum::CORNER_RIGHT_BOTTOM},
                             {Frustum::CORNER_RIGHT_TOP, Frustum::CORNER_LEFT_TOP}};
    // A negative value means no hit yet; after that the smallest distance wins, so hits at 40 and
    // 25 leave 25.
    float nearest = -1.0f;
    const auto test = [&](const Common::Vector3& a, const Common::Vector3& b, const Common::Vector3& c)
    {
        float s = 0.0f, bu = 0.0f, bv = 0.0f;
        if (toReference.IntersectTriangle(a, b, c, s, bu, bv) && (nearest < 0.0f || s < nearest))
            nearest = s;
    };
    for (const auto& side : sides)
    {
        test(nearCorners[side[0]], nearCorners[side[1]], farCorners[side[1]]);
        test(nearCorners[side[0]], farCorners[side[1]], farCorners[side[0]]);
    }
    const Common::Vector3* const caps[2] = {nearCorners, farCorners};
    // The near and far faces are tried only when the line crossed none of the sides.
    if (nearest < 0.0f)
        for (const Common::Vector3* cap : caps)
        {
            test(cap[Frustum::CORNER_LEFT_TOP], cap[Frustum::CORNER_RIGHT_BOTTOM],
                 cap[Frustum::CORNER_LEFT_BOTTOM]);
            test(cap[Frustum::CORNER_RIGHT_TOP], cap[Frustum::CORNER_LEFT_TOP],
                 cap[Frustum::CORNER_RIGHT_BOTTOM]);
        }
    if (nearest < 0.0f)
        return;
    // The direction has unit length, so a hit at 25 gives a point 35 units from the target. The
    // extra 10 carries it past the face, and the ray from there to the camera is then met with the
    // near rectangle.
    const Common::Vector3 inside = t.Plus(direction.Scale(nearest + 10.0f));
    Frustum::HitNearRectangle(Common::Ray(inside, inside.Scale(-1.0f)), nearCorners, u, v, 1.0f);
}

// Turns a screen point, with x and y from 0 to 1 and y running down, into a world-space ray that
// starts at the camera.
void Camera::GetPickRay(float x, float y, Common::FixedVector3& origin, Common::Vector3& direction) const
{
    // Dividing by the projection's scales undoes it at depth -1: x 0.75 and y 0.5 with a
    // horizontal scale of 1 give (0.5, 0, -1). The last component is 0 so that the inverse view
    // only turns the vector and adds no translation.
    const Common::Vector4 local((2.0f * x - 1.0f) / m_projection(0, 0),
                                -(2.0f * y - 1.0f) / m_projection(1, 1), -1.0f, 0.0f);
    const Common::Vector4 world = m_inverseView.Transform(local);
    direction = {world.x, world.y, world.z};
    direction.Normalize();
    origin = m_position;
}
} // namespace ZorRenderer
