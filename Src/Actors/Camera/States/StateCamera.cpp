// The camera modes' reach to their camera actor.
#include "Src/Actors/Camera/States/StateCamera.h"

#include "Src/Actors/Camera/ActorCamera.h"

namespace Gnar
{
CActorCamera* CStateCamera::Camera() const
{
    return dynamic_cast<CActorCamera*>(GetOwner());
}
} // namespace Gnar
