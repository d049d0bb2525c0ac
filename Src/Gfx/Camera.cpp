// CCamera: projection, pick rays, screen projection and placement of the game camera.
#include "Src/Gfx/Camera.h"

#include "Src/Actors/Camera/ActorCamera.h"
#include "Src/Actors/Game/ActorGame.h"
#include "Src/Game/Game.h"
#include "Src/Gfx/Renderer.h"
#include "ZorRenderer/Frustum.h"

namespace Gnar::Gfx
{
// Places the game camera and converts between screen pixels and the world. Each frame
// UpdatePositionVisitor passes the camera actor's eye and target through Follow to Place, which
// fills the position visitor and applies it to the engine camera. The view is computed from the
// visitor's position, so the position must be set before SetCameraLookAt is called. Pixel
// conversions read the renderer's size on each call, while the aspect changes only when
// ResetProjection runs.
void SetCameraLookAt(const Common::FixedVector3& target, ZorRenderer::CameraPositionVisitor& visitor)
{
    const Common::Vector3 up{0.0f, 0.0f, 1.0f};
    visitor.m_target = target;
    visitor.m_up = up;
    visitor.m_variant = 1;
    // The back axis is minus the direction to the target.
    visitor.m_view = Common::Matrix4::ViewFromDirection(
        ZorRenderer::Frustum::Relative(target, visitor.m_position), up, true);
}

CCamera::CCamera(const CRenderer* renderer) : m_pRenderer(renderer), m_pCamera(new ZorRenderer::Camera())
{
    m_pCamera->AddRef();
    ResetProjection();
}

CCamera::~CCamera()
{
    m_pCamera->Release();
}

float CCamera::GetWidth() const
{
    // A missing renderer or a zero width gives 1, which keeps the division in GetPickRay defined.
    return m_pRenderer && m_pRenderer->GetWidth() ? float(m_pRenderer->GetWidth()) : 1.0f;
}

float CCamera::GetHeight() const
{
    return m_pRenderer && m_pRenderer->GetHeight() ? float(m_pRenderer->GetHeight()) : 1.0f;
}

void CCamera::ResetProjection()
{
    // At 1920 by 1080 the aspect is about 1.78. Without a height the engine camera keeps the
    // aspect it has.
    const float aspect =
        m_pRenderer && m_pRenderer->GetHeight() ? GetWidth() / GetHeight() : m_pCamera->GetAspect();
    m_pCamera->SetPerspective(aspect, kFieldOfView, kNear, kFar);
}

Common::Ray CCamera::GetPickRay(float x, float y) const
{
    Common::FixedVector3 origin;
    Common::Vector3 direction;
    // The engine takes fractions of the screen: pixel 960 of 1920 becomes 0.5.
    m_pCamera->GetPickRay(x / GetWidth(), y / GetHeight(), origin, direction);
    return Common::Ray(origin.ToVector3(), direction);
}

void CCamera::ProjectToScreen(const Common::FixedVector3& position, float& x, float& y)
{
    m_visitor.ProjectToViewport(m_pCamera->GetFrustum(), position, x, y);
    x *= GetWidth();
    y *= GetHeight();
}

void CCamera::Place(const Common::FixedVector3& eye, const Common::FixedVector3& target)
{
    m_visitor.m_position = eye;
    SetCameraLookAt(target, m_visitor);
    Apply();
}

void CCamera::Apply()
{
    m_visitor.VisitCamera(*m_pCamera);
}

void CCamera::UpdatePositionVisitor()
{
    // Without a game actor or camera actor the last placement stays.
    const CActorGame* game = CGame::GetInstance().GetGameActor();
    const CActorCamera* actor = game ? game->GetCamera() : nullptr;
    if (actor)
        Follow(*actor);
}

void CCamera::Follow(const CActorCamera& actor)
{
    Place(Common::FixedVector3::FromVector3(actor.m_eye), Common::FixedVector3::FromVector3(actor.m_target));
}
} // namespace Gnar::Gfx
