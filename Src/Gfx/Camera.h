// CCamera: the game camera: an engine camera and the position visitor that places it. Its
// projection follows the renderer's size (45 degrees, near 10, far 50000); it maps screen pixels
// to pick rays and world positions to screen pixels. SetCameraLookAt turns a position visitor
// towards a target with +Z up.
#pragma once

#include <cstdint>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Ray.h"
#include "ZorRenderer/Camera.h"
#include "ZorRenderer/CameraPositionVisitor.h"

namespace Gnar
{
class CActorCamera;
}

namespace Gnar::Gfx
{
class CRenderer;

// Stores the target and the up vector (0, 0, 1) in the visitor with its look-at flag, and its
// rotation rows from the visitor's position towards the target.
void SetCameraLookAt(const Common::FixedVector3& target, ZorRenderer::CameraPositionVisitor& visitor);

class CCamera
{
public:
    static constexpr float kFieldOfView = 45.0f;
    static constexpr float kNear = 10.0f;
    static constexpr float kFar = 50000.0f;

    // The size comes from the renderer; without one the camera keeps the engine's aspect and
    // a screen of one pixel.
    explicit CCamera(const CRenderer* renderer = nullptr);
    ~CCamera();
    CCamera(const CCamera&) = delete;
    CCamera& operator=(const CCamera&) = delete;

    // Field of view 45, the renderer's aspect, near 10, far 50000.
    void ResetProjection();
    // The camera's pick ray through the pixel, its origin in world units.
    Common::Ray GetPickRay(float x, float y) const;
    // The pixel a world position projects to by the position visitor.
    void ProjectToScreen(const Common::FixedVector3& position, float& x, float& y);
    // The visitor stands at the eye and looks at the target; the camera takes it.
    void Place(const Common::FixedVector3& eye, const Common::FixedVector3& target);
    // The visitor's placement given to the engine camera.
    void Apply();
    // Per frame: the eye and target of the running game's camera actor, when there is one.
    void UpdatePositionVisitor();
    // The eye and target of the camera actor.
    void Follow(const CActorCamera& actor);

    ZorRenderer::Camera* GetCamera() const { return m_pCamera; }
    ZorRenderer::CameraPositionVisitor& GetPositionVisitor() { return m_visitor; }

private:
    float GetWidth() const;
    float GetHeight() const;

    const CRenderer* m_pRenderer;
    // Counted once by the game camera for as long as it lives.
    ZorRenderer::Camera* m_pCamera;
    ZorRenderer::CameraPositionVisitor m_visitor;
};
} // namespace Gnar::Gfx
