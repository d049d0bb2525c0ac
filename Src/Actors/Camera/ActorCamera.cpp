// The camera actor: its orientation from where it stands and what it looks at.
#include "Src/Actors/Camera/ActorCamera.h"

namespace Gnar
{
void CActorCamera::UpdateOrientation()
{
    Common::Vector3 direction = m_target - m_eye;
    if (direction.LengthSquared() <= 0.0f)
    {
        m_viewDirection = {0.0f, 0.0f, -1.0f};
        return;
    }
    direction.Normalize();
    m_viewDirection = direction;
}
} // namespace Gnar
